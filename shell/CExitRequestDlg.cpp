#include "shell/CExitRequestDlg.h"

#include "controls/PlainText.h"
#include "mahjong/rules/CGameRule.h"
#include "platform/ChatText.h"
#include "platform/GbkText.h"
#include "shell/CMainApp.h"
#include "shell/DialogPlacement.h"
#include "shell/GbkLengthValidator.h"
#include "shell/ShellDrawing.h"
#include "shell/ShellTexts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace {

using ShellTexts::FromUtf8;

// The form in 96-dpi units.
constexpr int kExitButtonY = 123;
constexpr int kExitButtonHeight = 25;

}  // namespace

CExitRequestDlg::CExitRequestDlg(CMainApp &app, QWidget *pParent)
    : QDialog(pParent),
      m_app(app),
      m_pForce(new QPushButton(FromUtf8(ShellTexts::kForceExit), this)),
      m_pGoOn(new QPushButton(FromUtf8(ShellTexts::kGoOn), this)),
      m_pRequest(new QPushButton(this)),
      m_pReason(new QLineEdit(this))
{
    setWindowTitle(FromUtf8(ShellTexts::kExitRequestTitle));
    QLabel *pNote = NewPlainLabel(this, FromUtf8(ShellTexts::kExitRequestNote));
    pNote->setWordWrap(true);
    pNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    MoveWindowScaled(pNote, 18, 12, 280, 50, false);
    // The form's note box holds two lines of the system's font; a wider font
    // wraps the note into more, and everything below moves down with it.
    const int nGrow = std::max(0, pNote->heightForWidth(pNote->width()) - pNote->height());
    pNote->resize(pNote->width(), pNote->height() + nGrow);
    MoveWindowScaled(m_pReason, 18, 80, 280, 24, false);
    m_pReason->setValidator(new GbkLengthValidator(kReasonBytes, m_pReason));
    // No button takes Enter: it must never press "强行退出".
    for (QPushButton *pButton : { m_pForce, m_pGoOn, m_pRequest }) {
        pButton->setAutoDefault(false);
        pButton->setDefault(false);
    }
    const int nLeft = m_app.GetExitRequests().GetLeft(m_app.GetMyChair());
    m_pRequest->setText(QString::fromStdString(platform::GbkToUtf8(
        ShellTexts::FormatGbk(platform::Gbk(ShellTexts::kRequestExitCount).c_str(), nLeft))));
    m_pRequest->setEnabled(nLeft > 0);
    CGameRule *pRule = m_app.GetGameRule();
    m_bForceOffered = pRule == nullptr || pRule->GetStateWord22() == 0;
    if (!m_bForceOffered) {
        MoveWindowScaled(m_pRequest, 52, kExitButtonY, 82, kExitButtonHeight, false);
        m_pForce->hide();
        MoveWindowScaled(m_pGoOn, 177, kExitButtonY, 80, kExitButtonHeight, false);
    } else {
        MoveWindowScaled(m_pRequest, 18, kExitButtonY, 82, kExitButtonHeight, false);
        MoveWindowScaled(m_pForce, 121, kExitButtonY, 80, kExitButtonHeight, false);
        MoveWindowScaled(m_pGoOn, 217, kExitButtonY, 80, kExitButtonHeight, false);
    }
    for (QWidget *pBelow : { static_cast<QWidget *>(m_pReason), static_cast<QWidget *>(m_pRequest),
                             static_cast<QWidget *>(m_pForce), static_cast<QWidget *>(m_pGoOn) })
        pBelow->move(pBelow->x(), pBelow->y() + nGrow);
    // Sized only: a dialog moved to the form's origin would open at the
    // screen's corner, far from the table it belongs to.
    resize(ScaleByDpiX(316), ScaleByDpiY(160) + nGrow);
    CentreOver(this, pParent != nullptr ? pParent->window() : nullptr);
    connect(m_pForce, &QPushButton::clicked, this, [this] { OnForceExit(); });
    connect(m_pGoOn, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    connect(m_pRequest, &QPushButton::clicked, this, [this] { OnRequestExit(); });
    // A reason typed and ended with Return asks the others for leave, as the
    // button beside it does (and not while it is disabled); it never leaves by
    // force.
    connect(m_pReason, &QLineEdit::returnPressed, m_pRequest, &QPushButton::click);
}

void CExitRequestDlg::OnForceExit()
{
    if (m_bForceOffered)
        done(IDOK);
}

void CExitRequestDlg::OnRequestExit()
{
    const int nChair = m_app.GetMyChair();
    if (m_app.GetExitRequests().GetLeft(nChair) <= 0)
        return;
    std::string strReason = platform::Utf8ToGbk(m_pReason->text().toStdString());
    m_app.GetMainConnection().SendExitRequest(platform::GbkTruncate(strReason, kReasonBytes));
    m_app.GetExitRequests().Add(nChair);
    std::string strName = platform::EscapeChatText(m_app.GetUserName(int32_t(m_app.GetMyUserId())));
    m_app.AddChatText(
        ShellTexts::FormatGbk(platform::Gbk(ShellTexts::kExitRequestChat).c_str(), kChatColor, strName.c_str()));
    // Ends like "继续游戏": the window stays while the others decide.
    done(IDCANCEL);
}
