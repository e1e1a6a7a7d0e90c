/*
 * Answers the game object's questions and carries out its requests by looking up the frame, pane
 * or seat panel afresh on each call. Nothing is cached, so a call that finds its frame, pane or
 * panel missing does nothing or returns 0, false or an empty string. The game object, the rule
 * object and the connection are used without such a test and must exist by then. A settlement
 * makes a round trip: OpenSettlement hands this object to the frame as the dialog's game, and
 * OnSettlementClosed is the way back.
 */
#include "shell/CMainGameHost.h"

#include "shell/CMainApp.h"
#include "shell/CMainFrame.h"
#include "shell/CAdHistoryView.h"
#include "shell/CZQGameTableView.h"

#include "net/CGameConnection.h"
#include "platform/GbkText.h"
#include "platform/ProcessHeap.h"

#include <QApplication>
#include <cstring>

std::string CMainGameHost::GetGameIniPath() const { return m_app.GetGameIniPath(); }

bool CMainGameHost::GetEnteredAsPlayer() const { return m_app.GetEnteredAsPlayer() != 0; }

bool CMainGameHost::TestRoomOptionEx2() const { return m_app.TestRoomOptionEx2(); }

int32_t CMainGameHost::GetHallParam9() const { return m_app.GetHallParam9(); }

bool CMainGameHost::IsGameRunning() const { return m_app.IsGameRunning(); }

bool CMainGameHost::HasMainWindow() const { return m_app.GetFrame() != nullptr; }

// Only asks the event loop to end; the caller keeps running until control returns to the loop.
void CMainGameHost::QuitProgram() { QCoreApplication::quit(); }

void CMainGameHost::SetLeastTableWidth(int32_t nWidth)
{
    if (CMainFrame *pFrame = m_app.GetFrame())
        pFrame->SetLeastTableWidth(nWidth);
}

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

void CMainGameHost::CopyScoresToScorePane()
{
    constexpr size_t kChairs = CAdHistoryView::kChairCount;
    // offsetof counts bytes while the storage is indexed in 32-bit words, hence the division: a
    // byte offset of 40 would become index 10.
    constexpr size_t kFirst = offsetof(CMainGameRule::TableSnapshot, nReserved) / sizeof(int32_t);
    // Two words per chair must fill the field exactly. A change of the chair count or the snapshot
    // layout stops the build here instead of giving amounts to the wrong chairs.
    static_assert(sizeof(CMainGameRule::TableSnapshot::nReserved) == 2 * kChairs * sizeof(int32_t));
    CMainFrame *pFrame = m_app.GetFrame();
    CAdHistoryView *pPane = pFrame != nullptr ? pFrame->GetAdvertView() : nullptr;
    if (pPane == nullptr)
        return;
    const auto words = m_app.GetMainGameRule().GetSnapshotStorage().subspan<kFirst, 2 * kChairs>();
    std::array<int, kChairs> lastHand {};
    std::array<int, kChairs> totals {};
    // The two blocks lie one after the other. With four chairs, chair 2 takes its last hand from
    // word 2 and its total from word 6.
    for (size_t i = 0; i < kChairs; ++i) {
        lastHand[i] = words[i];
        totals[i] = words[kChairs + i];
    }
    pPane->SetScores(lastHand, totals);
}

// Returns 0 unless the timer is running, so the id of a stopped timer is not handed out and 0 can
// be read as no clock.
uint32_t CMainGameHost::GetClockTimerId() const
{
    CMainFrame *pFrame = m_app.GetFrame();
    CZQGameTableView *pTable = pFrame != nullptr ? pFrame->GetTableView() : nullptr;
    return pTable != nullptr && pTable->IsSecondTimerRunning() ? pTable->GetSecondTimerId() : 0;
}

void CMainGameHost::FlashMainWindow()
{
    CMainFrame *pFrame = m_app.GetFrame();
    // Skipped when the player is already in the window. Called without a duration, alert goes on
    // until the window is activated.
    if (pFrame != nullptr && !pFrame->isActiveWindow())
        QApplication::alert(pFrame);
}

CMJGameConnection *CMainGameHost::GetConnection() { return &m_app.GetMainConnection(); }

bool CMainGameHost::IsConnectionLost() const { return !m_app.GetMainConnection().IsConnected(); }

// The qualified name picks CGameApp's version directly and bypasses an override in CMainApp; the
// other qualified calls here work the same way.
uint32_t CMainGameHost::GetMyUserId() const { return static_cast<uint32_t>(m_app.CGameApp::GetMyUserId()); }

uint32_t CMainGameHost::GetRoomId() const { return static_cast<uint32_t>(m_app.CGameApp::GetRoomId()); }

int32_t CMainGameHost::GetTableNo() const { return m_app.CGameApp::GetTableNo(); }

std::string CMainGameHost::GetShortName() const { return m_app.GetShortName(); }

std::string CMainGameHost::GetProgramDir() const { return m_app.GetExeDir(); }

std::string CMainGameHost::GetSeatDisplayName(int32_t nChair) const { return m_app.CGameApp::GetSeatDisplayName(nChair); }

// The button pressed is not reported back, so this suits notices and not questions.
void CMainGameHost::ShowTimedBox(const std::string &gbkText, int nSeconds, uint32_t dwStyle)
{
    m_app.ShowTimedMessage(gbkText, platform::Gbk(u8"确定"), platform::Gbk(u8"取消"), nSeconds, dwStyle);
}

// Feeds the record to the notification handler under the ready code, so a start reported by the
// game is handled where that code is handled and needs no second path here.
void CMainGameHost::HandPlayerStarted(std::span<const uint8_t> record)
{
    m_app.GetNotifyHandler()->Dispatch(CGameConnection::kCodeReady, record);
}

// On false both output arguments keep what the caller put in them, so the return value must be
// checked first.
bool CMainGameHost::GetSeatCaption(int32_t nSeat, std::string &gbkCaption, bool &bHighlight) const
{
    const CMainSeatPanel *pPanel = m_app.GetSeatPanel();
    const CSeatPanel::SeatRecord *pSeat = pPanel != nullptr ? pPanel->GetSeat(nSeat) : nullptr;
    if (pSeat == nullptr)
        return false;
    // The length is bounded by the field, so a caption that fills it without a closing zero is
    // still read only to the field's end.
    gbkCaption.assign(pSeat->szCaption, strnlen(pSeat->szCaption, sizeof(pSeat->szCaption)));
    bHighlight = pSeat->bHighlight != 0;
    return true;
}

uint32_t CMainGameHost::GetSeatUserId(int32_t nChair) const
{
    // Chairs outside 0 to 3, such as -1 or 4, give 0 without asking the application.
    return nChair >= 0 && nChair < 4 ? static_cast<uint32_t>(m_app.GetSeatUserId(nChair)) : 0;
}

std::string CMainGameHost::GetMachineUniqueId() const { return m_app.GetMachineUniqueId(); }

bool CMainGameHost::IsSilent() const { return m_app.IsSilent(); }

// Takes a seat, not a chair. The folder is the one CMainSeatPanel::AssignVoiceFolders stored and
// ends in a slash, so a file name can be appended directly; without a panel or seat it is empty.
std::string CMainGameHost::GetSeatVoiceDir(int32_t nSeat) const
{
    const CMainSeatPanel *pPanel = const_cast<CMainApp &>(m_app).GetSeatPanel();
    const CSeatPanel::SeatRecord *pSeat = pPanel != nullptr ? pPanel->GetSeat(nSeat) : nullptr;
    return pSeat != nullptr ? pSeat->strVoiceDir : std::string();
}

void CMainGameHost::AddChatText(const std::string &strMarkup) { m_app.AddChatText(strMarkup); }

void CMainGameHost::AddHandScore(int32_t nChair, int32_t nAmount)
{
    CMainFrame *pFrame = m_app.GetFrame();
    if (CAdHistoryView *pScores = pFrame != nullptr ? pFrame->GetAdvertView() : nullptr) {
        pScores->AddHandScore(nChair, nAmount);
        // update only schedules a repaint, so several amounts booked in a row can share one.
        pScores->update();
    }
}

void CMainGameHost::RefillScoreNames(bool bResetTotals)
{
    CMainFrame *pFrame = m_app.GetFrame();
    if (CAdHistoryView *pScores = pFrame != nullptr ? pFrame->GetAdvertView() : nullptr)
        pScores->RefillScoreNames(bResetTotals ? 1 : 0);
}

void CMainGameHost::OpenSettlement(std::span<const int32_t> result, std::span<const uint8_t> seatRecords)
{
    // The words are viewed as bytes in place, not converted: 413 words become a span of 1652 bytes
    // in the machine's own byte order. The view is good only while the caller's data lives.
    if (CMainFrame *pFrame = m_app.GetFrame())
        pFrame->OpenSettlement(*this, {reinterpret_cast<const uint8_t *>(result.data()), result.size_bytes()}, seatRecords);
}

void CMainGameHost::ClearSeatMarks()
{
    if (CMainSeatPanel *pPanel = m_app.GetSeatPanel()) {
        pPanel->SetAllBanker(0);
        pPanel->SetAllHighlight(0);
    }
}

// The timer belongs to the table pane, so without a frame or table nothing starts. GetClockTimerId
// reads the same timer.
void CMainGameHost::StartClockTimer()
{
    CMainFrame *pFrame = m_app.GetFrame();
    if (CZQGameTableView *pTable = pFrame != nullptr ? pFrame->GetTableView() : nullptr)
        pTable->StartSecondTimer();
}

int32_t CMainGameHost::GetTableWidth() const { return const_cast<CMainApp &>(m_app).GetGame()->GetTableWidth(); }

int32_t CMainGameHost::GetTableHeight() const { return const_cast<CMainApp &>(m_app).GetGame()->GetTableHeight(); }

void CMainGameHost::OnSettlementClosed()
{
    // The game object goes first, so that what it frees on closing is already free when the heap
    // is handed back below.
    m_app.GetGame()->OnSettlementClosed();
    // The hand's scene, its messages and the settlement are gone; the player
    // reads the table until the next start.
    platform::ReturnFreedHeap();
}

uint32_t CMainGameHost::GetRoomOptions() const { return m_app.GetRoomOptions(); }
