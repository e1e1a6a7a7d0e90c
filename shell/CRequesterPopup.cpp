/*
 * Builds a pop-up that shows who is asking and turns a click on one of two links into a message to
 * the owner. OnInitDialog creates the children from the layout given at construction, and both
 * links lead to OnAnswer, which differs only by the value it gets. The answer is posted, so the
 * owner handles it after the click handler has returned.
 */
#include "shell/CRequesterPopup.h"

#include "controls/CHyperLinkStatic.h"
#include "controls/PlainText.h"
#include "platform/GbkText.h"
#include "platform/qt/MessageLayer.h"
#include "shell/IPaneAppHost.h"
#include "shell/PortraitFile.h"

#include <QLabel>

#include <utility>

namespace {

constexpr int kDefaultPortraitBitmap = 162;
using platform::kWhite;

}  // namespace

CRequesterPopup::CRequesterPopup(IPaneAppHost &host, platform::HWND hOwner, uint32_t dwRequester,
                                 platform::UINT uAnswerMessage, Layout layout)
    : m_host(host), m_hOwner(hOwner), m_dwRequester(dwRequester), m_uAnswerMessage(uAnswerMessage),
      m_layout(std::move(layout))
{
}

QPixmap CRequesterPopup::LoadRequesterPortrait() const
{
    // The portrait is looked up by the requester's id when the pop-up is built, not when the
    // request is made; a null pixmap leads to the built-in picture.
    QPixmap portrait = LoadPortraitBitmap(m_host.GetPortraitDir(), m_host.GetUserPortraitId(int32_t(m_dwRequester)));
    return portrait.isNull() ? LoadDefaultPortrait(kDefaultPortraitBitmap) : portrait;
}

bool CRequesterPopup::OnInitDialog()
{
    QLabel *pTitle = NewPlainLabel(this, m_layout.strTitle);
    pTitle->setGeometry(m_layout.title);
    pTitle->setStyleSheet("color: white; background: transparent;");

    m_pPortrait = NewPlainLabel(this);
    m_pPortrait->setGeometry(m_layout.portrait);
    m_pPortrait->setPixmap(LoadRequesterPortrait());

    m_pName = new CHyperLinkStatic(this);
    m_pName->setGeometry(m_layout.name);
    m_pName->setText(QString::fromStdString(platform::GbkToUtf8(m_host.GetUserName(int32_t(m_dwRequester)))));
    m_pName->PreSubclassWindow();
    // The same white for all three colours and no link cursor make the name look like plain text,
    // although it is a link control.
    m_pName->SetColours(kWhite, kWhite, kWhite);
    m_pName->SetLinkCursor(nullptr);

    m_pAgree = new CHyperLinkStatic(this);
    m_pAgree->setGeometry(m_layout.agree);
    m_pAgree->setText(QString::fromUtf8(u8"同意"));
    m_pAgree->PreSubclassWindow();
    m_pAgree->SetColours(0, 0, kWhite);
    // The receiver gets this number as the message's second parameter: 1 here, 0 from the refuse
    // link.
    QObject::connect(m_pAgree, &CHyperLinkStatic::clicked, this, [this] { OnAnswer(1); });

    m_pRefuse = new CHyperLinkStatic(this);
    m_pRefuse->setGeometry(m_layout.refuse);
    m_pRefuse->setText(QString::fromUtf8(u8"拒绝"));
    m_pRefuse->PreSubclassWindow();
    m_pRefuse->SetColours(0, 0, kWhite);
    QObject::connect(m_pRefuse, &CHyperLinkStatic::clicked, this, [this] { OnAnswer(0); });
    return true;
}

void CRequesterPopup::OnAnswer(uint32_t dwAnswer)
{
    // One answer per request: a second press while the pop-up slides away
    // would send the answer again.
    if (m_bAnswered)
        return;
    // Set before anything else happens, so a click arriving during the steps below finds the
    // request already answered.
    m_bAnswered = true;
    // The link pressed may still hold the mouse; the pop-up is going away.
    if (QWidget *pGrabber = QWidget::mouseGrabber(); pGrabber != nullptr && isAncestorOf(pGrabber))
        pGrabber->releaseMouse();
    m_host.PlayBuiltinSound(kSoundButton);
    // Hiding comes before posting, yet the next line still reads members, so HideNow must not
    // destroy the object before it returns.
    HideNow();
    platform::PostMessage(m_hOwner, m_uAnswerMessage, platform::WPARAM(m_dwRequester), platform::LPARAM(dwAnswer));
}
