#include "shell/CMainGameHost.h"

#include "shell/CMainApp.h"
#include "shell/CMainFrame.h"
#include "shell/CZQGameTableView.h"

#include <QApplication>

std::string CMainGameHost::GetGameIniPath() const { return m_app.GetGameIniPath(); }

bool CMainGameHost::GetEnteredAsPlayer() const { return m_app.GetEnteredAsPlayer() != 0; }

bool CMainGameHost::TestRoomOptionEx2() const { return m_app.TestRoomOptionEx2(); }

int32_t CMainGameHost::GetHallParam9() const { return m_app.GetHallParam9(); }

bool CMainGameHost::IsGameRunning() const { return m_app.IsGameRunning(); }

bool CMainGameHost::HasMainWindow() const { return m_app.GetFrame() != nullptr; }

void CMainGameHost::QuitProgram() { QCoreApplication::quit(); }

void CMainGameHost::LoadSeats()
{
    if (CMainSeatPanel *pPanel = m_app.GetSeatPanel())
        pPanel->LoadSeats();
}

void CMainGameHost::RefreshSeatPanel()
{
    if (CMainSeatPanel *pPanel = m_app.GetSeatPanel())
        pPanel->Refresh();
}

uint32_t CMainGameHost::GetClockTimerId() const
{
    CMainFrame *pFrame = m_app.GetFrame();
    CZQGameTableView *pTable = pFrame != nullptr ? pFrame->GetTableView() : nullptr;
    return pTable != nullptr && pTable->IsSecondTimerRunning() ? pTable->GetSecondTimerId() : 0;
}

void CMainGameHost::FlashMainWindow()
{
    CMainFrame *pFrame = m_app.GetFrame();
    if (pFrame != nullptr && !pFrame->isActiveWindow())
        QApplication::alert(pFrame);
}

void CMainGameHost::AddChatText(const std::string &gbkText) { m_app.AddChatText(gbkText); }
