#include "shell/CTimedLinkMsgBox.h"

#include "shell/CGameApp.h"
#include "shell/CGameFrameWnd.h"
#include "shell/ShellMessages.h"

CTimedLinkMsgBox::CTimedLinkMsgBox(CGameApp &app, QWidget *pParent) : CTimedBoxBase(pParent), m_app(app)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
}

CTimedLinkMsgBox::~CTimedLinkMsgBox() = default;

void CTimedLinkMsgBox::SetLink(const std::string &strLink, bool bSigned)
{
    m_strLink = strLink;
    m_bSigned = bSigned;
}

void CTimedLinkMsgBox::ShowModeless()
{
    InitDialog();
    show();
}

void CTimedLinkMsgBox::OnOk()
{
    StopCountDown();
    if (!m_strLink.empty())
        m_app.OpenInBrowser(m_app.BuildSignedUrl(m_strLink, m_bSigned));
    Finish();
}

void CTimedLinkMsgBox::OnCancel()
{
    StopCountDown();
    Finish();
}

void CTimedLinkMsgBox::Finish()
{
    if (IsAnswered())
        return;
    SetAnswered();
    close();
    // Whichever way the notice went, the main window closes by its exit
    // order; posted, so that it runs after this box has left the stack.
    if (CGameFrameWnd *pFrame = m_app.GetMainFrame())
        platform::PostMessage(pFrame->GetHandle(), WM_FRAME_CLOSE, 0, 0);
}
