/*
 * Serves the seat panel from the application's records, rule object, game object and skin library.
 * Each call looks its source up anew. Only the repaint checks for a missing frame or table; the
 * seat rectangle and seat text calls need an existing game object.
 */
#include "shell/CMainSeatPanelHost.h"

#include "shell/CMainApp.h"
#include "shell/CMainFrame.h"
#include "shell/CSkinLibrary.h"
#include "shell/CZQGameTableView.h"

const UserRecord *CMainSeatPanelHost::GetSeatRecord(int nChair) const
{
    const UserRecord *pRecord = m_app.CGameApp::GetSeatRecord(nChair);
    // A record with user id 0 is an empty chair and is reported as null, so the panel has one case
    // to test.
    return pRecord != nullptr && pRecord->nUserId != 0 ? pRecord : nullptr;
}

const CGameRule *CMainSeatPanelHost::GetGameRule() const
{
    return &m_app.GetMainGameRule();
}

engine::Rect CMainSeatPanelHost::GetSeatRect(int32_t nSeat) const
{
    return m_app.GetGame()->GetSeatRect(nSeat);
}

void CMainSeatPanelHost::ShowSeatText(int32_t nSeat)
{
    m_app.GetGame()->ShowSeatText(nSeat);
}

void CMainSeatPanelHost::RedrawTableRect(const engine::Rect &rect)
{
    CMainFrame *pFrame = m_app.GetFrame();
    // Without a table view the request is dropped.
    if (CZQGameTableView *pTable = pFrame != nullptr ? pFrame->GetTableView() : nullptr)
        pTable->InvalidateRect(rect);
}

const QPixmap *CMainSeatPanelHost::GetBitmapRes(const std::string &strName)
{
    return CSkinLibrary::Instance().GetBitmapRes(strName);
}

std::string CMainSeatPanelHost::GetProgramDir() const
{
    return m_app.GetExeDir();
}

std::string CMainSeatPanelHost::GetGameIniPath() const
{
    return m_app.GetGameIniPath();
}
