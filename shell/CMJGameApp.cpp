/*
 * Joins the generic application to the mahjong objects and to the interfaces the connection, the
 * notifications and the rule object call. Seat settings are passed on to the seat panel, the rule
 * object and the game as far as they exist; the getters return null in this layer, so each is
 * tested. Other methods convert ids, records and texts to the form the base class takes and call
 * its version by qualified name.
 */
#include "shell/CMJGameApp.h"

#include "mahjong/CMainGame.h"
#include "mahjong/rules/CGameRule.h"
#include "net/CGameConnection.h"
#include "net/channel/ZelLog.h"
#include "platform/GbkText.h"
#include "shell/BuiltinSound.h"
#include "shell/CGameFrameWnd.h"
#include "shell/CMainSeatPanel.h"
#include "shell/CPlayerDetailsDlg.h"
#include "shell/CPlayerView.h"
#include "shell/CZQGameTableView.h"
#include "shell/MachineUniqueId.h"
#include "shell/ShellDrawing.h"
#include "shell/ShellMessages.h"
#include "shell/ShellText.h"
#include "shell/ShellTexts.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstring>

CMJGameApp::CMJGameApp(std::string strShortName, int nDefaultPort, uint32_t dwVersionHigh, uint32_t dwVersionLow)
    : CGameApp(std::move(strShortName), nDefaultPort, dwVersionHigh, dwVersionLow)
{
    // Without a primary screen both sizes stay 0 until SetScreenSize is called.
    if (QScreen *pScreen = QGuiApplication::primaryScreen()) {
        m_nScreenWidth = pScreen->geometry().width();
        m_nScreenHeight = pScreen->geometry().height();
    }
}

bool CMJGameApp::InitInstance(const std::string &strCommandLine)
{
    // The mode is set ahead of the generic start so that the start already runs with the game's
    // mode and not with the default 1.
    if (CMJGameBase *pGame = GetClassicGame())
        SetViewMode(pGame->GetViewMode());
    if (!CGameApp::InitInstance(strCommandLine))
        return false;
    // The game object learns from the command line whether it watches: an
    // onlooker restores without telling the table it is back, offers the
    // see-cards button instead of the start button, and never moves for
    // the chair it watches.
    const bool bOnlooker = IsLookOn() != 0;
    if (CMJGameBase *pGame = GetGame())
        pGame->SetOnlooker(bOnlooker);
    // GetClassicGame returns GetGame unless a derived layer overrides it, so one object may get
    // the same flag twice; the second call matters where the two differ.
    if (CMJGameBase *pClassic = GetClassicGame())
        pClassic->SetOnlooker(bOnlooker);
    return true;
}

bool CMJGameApp::IsGameRunning() const
{
    // Mode 1 leaves the question to the base class. In other modes only flag value 1 counts as
    // running; a missing game or a flag of 2 gives false.
    if (m_nViewMode == 1)
        return CGameApp::IsGameRunning();
    auto *pGame = const_cast<CMJGameApp *>(this)->GetGame();
    return pGame != nullptr && pGame->GetRunningFlag() == 1;
}

void CMJGameApp::PlaySound(int32_t nSoundId, uint32_t dwFlags)
{
    if (!IsSilent())
        PlayBuiltinSoundFlags(uint32_t(nSoundId), dwFlags);
}

bool CMJGameApp::RecoverConnection()
{
    CGameConnection *pConnection = GetConnection();
    // Without a connection the result is false at once, with no tries, no box and no close.
    if (pConnection == nullptr)
        return false;
    bool bRecovered = false;
    for (uint32_t nTry = 0; nTry < kRecoverTries && !bRecovered; ++nTry) {
        bRecovered = pConnection->RequestGameData();
        // The pause also follows the last failed try: three failures add 3 x 3000 = 9000 ms of
        // pauses before the box appears.
        if (!bRecovered)
            Pause(kRecoverPauseMs);
    }
    CGameFrameWnd *pFrame = GetMainFrame();
    if (bRecovered) {
        if (pFrame != nullptr)
            pFrame->StopTableClock();
        if (CMainGame *pGame = GetGame()) {
            pGame->ResetScene();
            pGame->RefreshTable();
            pGame->RefreshRows(100);
        }
        return true;
    }
    ShowModalNotice(platform::Gbk(ShellTexts::kNetworkFailed), 10, 65);
    // The main window is asked for again after the box instead of reusing pFrame, which was read
    // before the box was shown.
    if (GetMainFrame() != nullptr) {
        CloseConnection();
        // Posted: the check runs inside a request whose caller still holds
        // the game object.
        platform::PostMessage(GetMainFrame()->GetHandle(), WM_FRAME_CLOSE, 0, 0);
    }
    return false;
}

void CMJGameApp::ShowPlayerDetails(const UserRecord &record)
{
    CGameFrameWnd *pFrame = GetMainFrame();
    IPaneAppHost *pHost = pFrame != nullptr ? pFrame->GetPaneAppHost() : nullptr;
    if (pHost == nullptr)
        return;
    // The watched player's name is filled into a copy, so the caller's record stays as it was.
    UserRecord shown = record;
    FillWatchedName(shown);
    // The QPointer turns null when the main window destroys its child dialog, so a later call
    // makes a new one instead of using a dead pointer.
    if (m_pDetails == nullptr)
        m_pDetails = new CPlayerDetailsDlg(*pHost, pFrame);
    QWidget *pPlayers = pFrame->GetPlayerView();
    QWidget *pTable = pFrame->GetTableView();
    // The left edge comes from the player list and the top from the table pane, both in screen
    // coordinates; a missing pane is replaced by the main window itself.
    const int nPlayersLeft = (pPlayers != nullptr ? pPlayers : pFrame)->mapToGlobal(QPoint(0, 0)).x();
    const int nTableTop = (pTable != nullptr ? pTable : pFrame)->mapToGlobal(QPoint(0, 0)).y();
    m_pDetails->ShowBeside(shown, nPlayersLeft, nTableTop);
}

CPlayerDetailsDlg *CMJGameApp::GetPlayerDetailsDlg() const
{
    return m_pDetails;
}

void CMJGameApp::SetSeatCount(int32_t n)
{
    if (CMainSeatPanel *pPanel = GetSeatPanel())
        pPanel->SetChairCount(n);
    if (CGameRule *pRule = GetGameRule())
        pRule->SetChairCount(n);
    if (CMainGame *pGame = GetGame())
        pGame->SetSeatCount(n);
}

void CMJGameApp::SetSeatCount2(int32_t n)
{
    if (CMainSeatPanel *pPanel = GetSeatPanel())
        pPanel->SetSeatCount2(n);
    if (CGameRule *pRule = GetGameRule())
        pRule->SetSeatCount2(n);
    if (CMainGame *pGame = GetGame())
        pGame->SetSeatCount2(n);
}

void CMJGameApp::SetSeatFlag(int32_t n)
{
    if (CMainSeatPanel *pPanel = GetSeatPanel())
        pPanel->SetSeatFlag(n);
    if (CGameRule *pRule = GetGameRule())
        pRule->SetSeatFlag(n);
    if (CMainGame *pGame = GetGame())
        pGame->SetSeatFlag(n);
}

void CMJGameApp::SetViewMode(int nMode)
{
    if (CMainSeatPanel *pPanel = GetSeatPanel())
        pPanel->SetViewMode(nMode);
    if (CGameRule *pRule = GetGameRule())
        pRule->SetViewMode(nMode);
    // The mode is kept even when there is no panel or rule object. The game is not told, since
    // InitInstance reads the mode from it.
    m_nViewMode = nMode;
}

int CMJGameApp::ShowModalNotice(const std::string &strText, int nSeconds, uint32_t dwStyle)
{
    return ShowTimedBox(strText, platform::Gbk(ShellTexts::kOk), platform::Gbk(ShellTexts::kCancel), nSeconds,
                        dwStyle);
}

const UserRecord *CMJGameApp::FindUserRecord(uint32_t dwUserId) const
{
    // The interface uses unsigned ids and the base signed ones; the cast keeps the bits, so
    // 4294967295 is looked up as -1.
    return CGameApp::FindUserRecord(int32_t(dwUserId));
}

void CMJGameApp::UserRecordToWire(std::span<uint8_t, kWireUserRecordBytes> wire, const UserRecord &record) const
{
    WireUserRecord out {};
    CGameApp::UserRecordToWire(out, record);
    static_assert(sizeof(WireUserRecord) == kWireUserRecordBytes);
    // Copying through a local struct avoids reading the byte span as a WireUserRecord, which its
    // alignment might not allow; the assertion keeps the copy within the span.
    std::memcpy(wire.data(), &out, sizeof(out));
}

int32_t CMJGameApp::GetUserChair(uint32_t dwUserId) const
{
    return CGameApp::GetUserChair(int32_t(dwUserId));
}

std::string CMJGameApp::GetMachineUniqueId() const
{
    // The leading :: picks the free function; without it the method would call itself endlessly.
    return ::GetMachineUniqueId();
}

int32_t CMJGameApp::GetScreenWidth() const
{
    return m_nScreenWidth;
}

int32_t CMJGameApp::GetScreenHeight() const
{
    return m_nScreenHeight;
}

int32_t CMJGameApp::GetTablePaneWidth() const
{
    // Callers get 0 while there is no main window, so 0 means the width is not known yet.
    return GetMainFrame() != nullptr ? GetMainFrame()->GetTableWidth() : 0;
}

int32_t CMJGameApp::GetTablePaneHeight() const
{
    return GetMainFrame() != nullptr ? GetMainFrame()->GetTableHeight() : 0;
}

void CMJGameApp::WriteLog(std::string_view line)
{
    // A string_view need not end in a zero byte, so the line is copied into a string before its C
    // pointer is passed on.
    ZelLog::Write(std::string(line).c_str());
}

void CMJGameApp::SetScreenSize(int32_t nWidth, int32_t nHeight)
{
    m_nScreenWidth = nWidth;
    m_nScreenHeight = nHeight;
    // The height alone decides: 600 is still a small screen, 601 is not.
    SetSmallScreen(nHeight <= 600);
}

UserRecord *CMJGameApp::GetSeatRecord(int32_t nChair)
{
    return const_cast<UserRecord *>(CGameApp::GetSeatRecord(nChair));
}

void CMJGameApp::UserRecordFromWire(UserRecord &record, std::span<const uint8_t, kWireUserRecordBytes> wire)
{
    WireUserRecord in {};
    std::memcpy(&in, wire.data(), sizeof(in));
    CGameApp::UserRecordFromWire(record, in);
}

void CMJGameApp::UpdateUserRecord(UserRecord &record, const PlayerUpdateItem &item)
{
    // Only these four fields change; the chair, the portrait and the rest of the record keep their
    // values.
    record.nScore = item.nScore;
    record.nSilver = item.nSilver;
    record.nLevelId = item.nLevelId;
    WriteTextField(record.szLevelTitle, item.strLevelTitle);
}

void CMJGameApp::ShowTimedMessage(const std::string &strText, const std::string &strButton1,
                                  const std::string &strButton2, int nSeconds, uint32_t dwStyle, int nExtraHeight)
{
    CGameApp::ShowTimedMessage(strText, strButton1, strButton2, nSeconds, dwStyle, nExtraHeight);
}

void CMJGameApp::ShowTimedLinkMessage(const std::string &strText, const std::string &strButton1,
                                      const std::string &strButton2, const std::string &strLink, int nSeconds,
                                      uint32_t dwStyle)
{
    CGameApp::ShowTimedLinkMessage(strText, strButton1, strButton2, strLink, false, nSeconds, dwStyle);
}

int CMJGameApp::ScaleByDpiY(int n) const
{
    return ::ScaleByDpiY(n);
}

void CMJGameApp::ShowWaitText(const char *pszText)
{
    // Null and empty differ here: null reaches the base as no text with false, while an empty
    // string is still passed as a text with true.
    if (pszText == nullptr) {
        CGameApp::ShowWaitText(nullptr, false);
        return;
    }
    std::string strText(pszText);
    CGameApp::ShowWaitText(&strText, true);
}

void CMJGameApp::NotifyHall(uint32_t dwValue)
{
    CGameFrameWnd *pFrame = CGameApp::GetMainFrame();
    // Without a main window the base gets handle 0 and is still called.
    CGameApp::NotifyHall(pFrame != nullptr ? pFrame->GetHandle() : 0, dwValue);
}

void CMJGameApp::ReportToHall()
{
    CGameFrameWnd *pFrame = CGameApp::GetMainFrame();
    CGameApp::ReportToHall(pFrame != nullptr ? pFrame->GetHandle() : 0);
}
