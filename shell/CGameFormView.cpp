/*
 * Filters pane resizes so that OnLayout runs only when the stored client size really changes, and
 * lets the skin library act on a window before it disappears.
 */
#include "shell/CGameFormView.h"

#include "shell/CGameApp.h"
#include "shell/CSkinLibrary.h"

#include <QResizeEvent>

CGameFormView::CGameFormView(QWidget *pParent) : QWidget(pParent), platform::MessageTarget(this)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CGameFormView::ShowPane(QWidget *pWindow, int nCmdShow)
{
    if (pWindow == nullptr)
        return;
    if (nCmdShow == SW_HIDE)
        CSkinLibrary::Instance().NotifyHiding(pWindow);
    pWindow->setVisible(nCmdShow != SW_HIDE);
}

void CGameFormView::Repaint()
{
    repaint();
}

CGameApp *CGameFormView::GetApp() const
{
    return CGameApp::GetApp();
}

bool CGameFormView::OnSize(int cx, int cy)
{
    // A zero side leaves the old size stored, so a pane that collapses and returns at the same
    // size gets no second layout.
    if (cx == 0 || cy == 0 || (cx == m_nClientWidth && cy == m_nClientHeight))
        return false;
    m_nClientWidth = cx;
    m_nClientHeight = cy;
    return true;
}

void CGameFormView::resizeEvent(QResizeEvent *pEvent)
{
    QWidget::resizeEvent(pEvent);
    if (OnSize(pEvent->size().width(), pEvent->size().height()))
        OnLayout();
}
