#include "shell/CLookOnRequestPopup.h"

#include "controls/CHyperLinkStatic.h"
#include "platform/GbkText.h"
#include "shell/IPaneAppHost.h"
#include "shell/PortraitFile.h"
#include "shell/ShellMessages.h"

#include <QLabel>

namespace {

constexpr int kDefaultPortraitBitmap = 162;
constexpr platform::COLORREF kWhite = 0xFFFFFF;

}  // namespace

CLookOnRequestPopup::CLookOnRequestPopup(IPaneAppHost &host, platform::HWND hOwner, uint32_t dwRequester)
    : m_host(host), m_hOwner(hOwner), m_dwRequester(dwRequester)
{
}

QPixmap CLookOnRequestPopup::LoadRequesterPortrait() const
{
    QPixmap portrait = LoadPortraitBitmap(m_host.GetPortraitDir(), m_host.GetUserPortraitId(int32_t(m_dwRequester)));
    return portrait.isNull() ? LoadDefaultPortrait(kDefaultPortraitBitmap) : portrait;
}

bool CLookOnRequestPopup::OnInitDialog()
{
    auto *pTitle = new QLabel(QString::fromUtf8(u8"请求\n看牌"), this);
    pTitle->setGeometry(8, 8, 40, 32);
    pTitle->setStyleSheet("color: white; background: transparent;");

    m_pPortrait = new QLabel(this);
    m_pPortrait->setGeometry(52, 8, 32, 32);
    m_pPortrait->setPixmap(LoadRequesterPortrait());

    m_pName = new CHyperLinkStatic(this);
    m_pName->setGeometry(88, 8, 70, 32);
    m_pName->setText(QString::fromStdString(platform::GbkToUtf8(m_host.GetUserName(int32_t(m_dwRequester)))));
    m_pName->PreSubclassWindow();
    m_pName->SetColours(kWhite, kWhite, kWhite);
    m_pName->SetLinkCursor(nullptr);

    m_pAgree = new CHyperLinkStatic(this);
    m_pAgree->setGeometry(30, 52, 40, 20);
    m_pAgree->setText(QString::fromUtf8(u8"同意"));
    m_pAgree->PreSubclassWindow();
    m_pAgree->SetColours(0, 0, kWhite);
    QObject::connect(m_pAgree, &CHyperLinkStatic::clicked, this, [this] { OnAnswer(1); });

    m_pRefuse = new CHyperLinkStatic(this);
    m_pRefuse->setGeometry(90, 52, 40, 20);
    m_pRefuse->setText(QString::fromUtf8(u8"拒绝"));
    m_pRefuse->PreSubclassWindow();
    m_pRefuse->SetColours(0, 0, kWhite);
    QObject::connect(m_pRefuse, &CHyperLinkStatic::clicked, this, [this] { OnAnswer(0); });
    return true;
}

void CLookOnRequestPopup::OnAnswer(uint32_t dwAllow)
{
    // One answer per request: a second press while the pop-up slides away
    // would send the permission again.
    if (m_bAnswered)
        return;
    m_bAnswered = true;
    m_host.PlayBuiltinSound(kSoundButton);
    HideNow();
    platform::PostMessage(m_hOwner, WM_PLAYER_LOOKONPERMIT, platform::WPARAM(m_dwRequester),
                          platform::LPARAM(dwAllow));
}
