/*
 * Copies the request's raw reason bytes into a string at construction and, once the base class has
 * set up the dialog, adds a read-only box that shows it.
 */
#include "shell/CExitAnswerPopup.h"

#include "platform/GbkText.h"
#include "shell/ShellMessages.h"

#include <QLineEdit>

#include <algorithm>

namespace {

std::string ReadReason(std::span<const uint8_t> data)
{
    // Without a zero byte the search stops at the end and the whole field is taken; the bytes 41
    // 42 00 43 give "AB".
    auto end = std::find(data.begin(), data.end(), uint8_t(0));
    return std::string(data.begin(), end);
}

}  // namespace

CExitAnswerPopup::CExitAnswerPopup(IPaneAppHost &host, platform::HWND hOwner, uint32_t dwRequester,
                                   std::span<const uint8_t> requestData)
    : CRequesterPopup(host, hOwner, dwRequester, WM_PLAYER_EXITANSWER,
                      Layout {QString::fromUtf8(u8"请求\n退出"), QRect(8, 8, 40, 32), QRect(52, 8, 32, 32),
                              QRect(88, 8, 120, 32), QRect(60, 98, 40, 20), QRect(120, 98, 40, 20)}),
      m_strReason(ReadReason(requestData))
{
}

bool CExitAnswerPopup::OnInitDialog()
{
    // If the base fails, no box is made and GetReasonEdit stays null.
    if (!CRequesterPopup::OnInitDialog())
        return false;
    m_pReason = new QLineEdit(this);
    m_pReason->setGeometry(8, 48, 199, 44);
    m_pReason->setText(QString::fromStdString(platform::GbkToUtf8(m_strReason)));
    m_pReason->setReadOnly(true);
    // Shown, not editable: the reason is the requester's, not the player's.
    m_pReason->setEnabled(false);
    return true;
}
