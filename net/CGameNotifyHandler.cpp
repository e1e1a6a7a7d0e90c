/*
 * Turns numbered server pushes into changes of user records, calls on the chat, player and table
 * views, and timed message boxes. Dispatch lets one push run at a time and queues those that
 * arrive meanwhile; each is checked for size and range before its handler is called. A handler
 * reads its fields from fixed offsets in the payload, updates the records through the application
 * object and then tells the views, which may be absent. The order inside a handler matters,
 * because views are handed records that must already be filled or not yet be cleared.
 */
#include "net/CGameNotifyHandler.h"

#include <cstdio>

#include "net/GameNotifyTexts.h"
#include "net/GamePushReader.h"
#include "net/IGameChatView.h"
#include "net/IGameNotifyFrame.h"
#include "net/IGamePlayerView.h"
#include "net/IGameTableView.h"
#include "net/channel/ZelLog.h"
#include "platform/GbkText.h"

namespace Text = GameNotifyText;
using platform::Gbk;

namespace {

// "%d点%02d分" of a time written as hours * 100 + minutes.
std::string FormatClockTime(uint32_t dwTime)
{
    // The minutes are padded to two digits and the hours are not: 905 gives 9 and 05, 1830 gives
    // 18 and 30. The remainder is below 100, so the buffer cannot overflow. Values are not checked
    // as clock times; 2400 gives 24 and 00.
    char szMinutes[16];
    std::snprintf(szMinutes, sizeof szMinutes, "%02u", dwTime % 100);
    return std::to_string(dwTime / 100) + Gbk(Text::kHour) + szMinutes + Gbk(Text::kMinute);
}

}  // namespace

// The application object is held by reference and must outlive the handler.
CGameNotifyHandler::CGameNotifyHandler(IGameNotifyApp &app) : m_app(app) {}

CGameNotifyHandler::~CGameNotifyHandler() = default;

// A call made while a handler is still running, for instance from a message loop under a box, only
// queues its push and returns; the outer call handles it later, in arrival order. So a return from
// here does not mean the push was handled. The flag and the queue have no lock, so all calls must
// come from one thread.
void CGameNotifyHandler::Dispatch(uint32_t dwCode, Payload payload, ZelBacklogTicket ticket)
{
    if (m_bDispatching) {
        // The payload is only a view of the caller's bytes, which may be gone when the queue is
        // worked off, so the bytes are copied. The ticket moves along and is held until this push
        // is done.
        m_deferred.push_back({dwCode, {payload.begin(), payload.end()}, std::move(ticket)});
        return;
    }
    m_bDispatching = true;
    DispatchChecked(dwCode, payload);
    while (!m_deferred.empty()) {
        // Taken out of the queue before it is handled, because the handler may cause further
        // pushes to be appended. The local object keeps the bytes valid during the call and
        // releases its ticket at the end of each round. Pushes added meanwhile are picked up by
        // this same loop.
        const DeferredPush push = std::move(m_deferred.front());
        m_deferred.pop_front();
        DispatchChecked(push.dwCode, push.payload);
    }
    m_bDispatching = false;
}

// A push that fails the check is logged and dropped whole, so no handler sees part of it and no
// record or view changes.
void CGameNotifyHandler::DispatchChecked(uint32_t dwCode, Payload payload)
{
    switch (GamePush::CheckPush(dwCode, payload)) {
    case GamePush::PushCheck::Sound:
        DispatchPush(dwCode, payload);
        return;
    case GamePush::PushCheck::Short:
        ZelLog::Log("Push %u ignored: %zu bytes, %zu needed", dwCode, payload.size(),
                    GamePush::GetMinimumBytes(dwCode));
        return;
    case GamePush::PushCheck::OutOfRange:
        ZelLog::Log("Push %u ignored: a count or chair out of range (%zu bytes)", dwCode, payload.size());
        return;
    }
}

// A code without a case is dropped without a log line, so a new push needs its case here as well
// as its handler.
void CGameNotifyHandler::DispatchPush(uint32_t dwCode, Payload payload)
{
    switch (dwCode) {
    case GamePush::kCallPlayer: OnCallPlayer(payload); break;
    case GamePush::kChatText: OnChatText(payload); break;
    case GamePush::kGameAborted: OnGameAborted(payload); break;
    case GamePush::kPlayerLeave: OnPlayerLeave(payload); break;
    case GamePush::kPlayerEnter: OnPlayerEnter(payload); break;
    case GamePush::kLookerOnLeave: OnLookerOnLeave(payload); break;
    case GamePush::kNotifyHall: OnNotifyHall(payload); break;
    case GamePush::kTablePlayers: OnTablePlayers(payload); break;
    case GamePush::kPlayersUpdate: OnPlayersUpdate(payload); break;
    case GamePush::kSilverShort: OnSilverShort(payload); break;
    case GamePush::kScoreShort: OnScoreShort(payload); break;
    case GamePush::kScoreOverLimit: OnScoreOverLimit(payload); break;
    case GamePush::kPlayerRoundLimit: OnPlayerRoundLimit(payload); break;
    case GamePush::kTableRoundLimit: OnTableRoundLimit(payload); break;
    case GamePush::kOutsideOpenHours: OnOutsideOpenHours(payload); break;
    case GamePush::kTableNotice: OnTableNotice(payload); break;
    case GamePush::kServerMessage: OnServerMessage(payload); break;
    case GamePush::kGameOverChoice: OnGameOverChoice(payload); break;
    default: break;
    }
}

// This getter and the two below look the view up at each use instead of keeping a pointer, so no
// stale view is held here when the frame goes. Null is a normal result that each handler tests
// for.
IGameChatView *CGameNotifyHandler::GetChatView() const
{
    IGameNotifyFrame *pFrame = m_app.GetMainFrame();
    return pFrame ? pFrame->GetChatView() : nullptr;
}

IGamePlayerView *CGameNotifyHandler::GetPlayerView() const
{
    IGameNotifyFrame *pFrame = m_app.GetMainFrame();
    return pFrame ? pFrame->GetPlayerView() : nullptr;
}

IGameTableView *CGameNotifyHandler::GetTableView() const
{
    IGameNotifyFrame *pFrame = m_app.GetMainFrame();
    return pFrame ? pFrame->GetTableView() : nullptr;
}

// Without a main frame the text is dropped, not kept for later. nExtraHeight is passed on
// unchanged, so the caller scales it for the DPI first, as OnOutsideOpenHours does.
void CGameNotifyHandler::ShowBox(const std::string &strText, int nSeconds, int nExtraHeight)
{
    if (!m_app.GetMainFrame())
        return;
    m_app.ShowTimedMessage(strText, Gbk(Text::kOk), Gbk(Text::kCancel), nSeconds, kBoxStyle, nExtraHeight);
}

void CGameNotifyHandler::OnCallPlayer(Payload payload)
{
    if (IGameChatView *pChat = GetChatView())
        pChat->OnCallPlayer(payload);
    // The chat view is told about each call, but the sound plays only when the called id at byte
    // 16 is the own user.
    uint32_t dwCalledId = 0;
    if (GamePush::ReadWord(payload, 16, dwCalledId) && dwCalledId == m_app.GetMyUserId())
        m_app.PlaySound(kCallSound, 1);
}

void CGameNotifyHandler::OnChatText(Payload payload)
{
    if (IGameChatView *pChat = GetChatView()) {
        // The received text may fill its field with no terminator, and the payload is read-only,
        // so the view gets a copy with the text ended. The copy is gone after the call; a view
        // that needs it longer must make its own.
        const auto copy =
            GamePush::CopyWithTerminatedText(payload, GamePush::kChatTextOffset, GamePush::kChatTextBytes);
        pChat->OnChatText(copy);
    }
}

void CGameNotifyHandler::OnServerMessage(Payload payload)
{
    if (IGameChatView *pChat = GetChatView()) {
        const auto copy = GamePush::CopyWithTerminatedText(payload, GamePush::kServerMessageOffset,
                                                           GamePush::kMaxNoticeBytes);
        pChat->OnServerMessage(copy);
    }
}

// Reads nothing from the payload; the arrival of the push is the whole message. The connection is
// closed last, after the frame and the table view have been told.
void CGameNotifyHandler::OnGameAborted(Payload)
{
    if (IGameNotifyFrame *pFrame = m_app.GetMainFrame())
        pFrame->SetActive(false);
    if (IGameTableView *pTable = GetTableView())
        pTable->OnGameAborted();
    m_app.ShowWaitText(nullptr);
    m_app.CloseConnection();
}

void CGameNotifyHandler::OnPlayersUpdate(Payload payload)
{
    std::vector<PlayerUpdateItem> items;
    if (!GamePush::ReadPlayersUpdate(payload, items))
        return;
    // Items for users without a record are skipped. The rows are refreshed once, after the whole
    // list has been applied, so the view does not run between two record changes.
    for (const auto &item : items)
        if (UserRecord *pRecord = m_app.FindUserRecord(item.dwUserId))
            m_app.UpdateUserRecord(*pRecord, item);
    if (IGamePlayerView *pPlayers = GetPlayerView())
        pPlayers->RefreshSeatRows(payload);
}

void CGameNotifyHandler::OnNotifyHall(Payload payload)
{
    uint32_t dwValue = 0;
    if (GamePush::ReadWord(payload, 0, dwValue))
        m_app.NotifyHall(dwValue);
}

// Differs from OnPlayerLeave: it also acts during a running game, does not involve the table view
// and leaves the record uncleared.
void CGameNotifyHandler::OnLookerOnLeave(Payload payload)
{
    uint32_t dwUserId = 0;
    if (!GamePush::ReadWord(payload, 0, dwUserId))
        return;
    UserRecord *pRecord = m_app.FindUserRecord(dwUserId);
    if (!pRecord)
        return;
    if (IGameChatView *pChat = GetChatView())
        pChat->OnLookerLeave(*pRecord);
    if (IGamePlayerView *pPlayers = GetPlayerView())
        pPlayers->OnLookerLeave(*pRecord);
}

// The user id is word 0 in each push that comes through here. The text is joined straight onto the
// name, so it has to read as the rest of the sentence.
void CGameNotifyHandler::ShowPlayerLimitBox(Payload payload, std::u8string_view text)
{
    uint32_t dwUserId = 0;
    if (GamePush::ReadWord(payload, 0, dwUserId))
        ShowBox(m_app.GetUserName(dwUserId) + Gbk(text), kLimitBoxSeconds);
}

void CGameNotifyHandler::OnSilverShort(Payload payload)
{
    ShowPlayerLimitBox(payload, Text::kSilverShort);
}

void CGameNotifyHandler::OnScoreShort(Payload payload)
{
    ShowPlayerLimitBox(payload, Text::kScoreShort);
}

void CGameNotifyHandler::OnScoreOverLimit(Payload payload)
{
    ShowPlayerLimitBox(payload, Text::kScoreOverLimit);
}

// The number stands inside the sentence, so the text comes in two parts: with 20 rounds the box
// shows the name, part one, 20 and part two. The round count is at byte 12.
void CGameNotifyHandler::OnPlayerRoundLimit(Payload payload)
{
    uint32_t dwUserId = 0;
    uint32_t dwRounds = 0;
    if (!GamePush::ReadWord(payload, 0, dwUserId) || !GamePush::ReadWord(payload, 12, dwRounds))
        return;
    ShowBox(m_app.GetUserName(dwUserId) + Gbk(Text::kPlayerRoundLimit1) +
                std::to_string(static_cast<int32_t>(dwRounds)) + Gbk(Text::kPlayerRoundLimit2),
            kLimitBoxSeconds);
}

// Here the count is at byte 8, not 12 as in the player's round limit, and no player is named.
void CGameNotifyHandler::OnTableRoundLimit(Payload payload)
{
    uint32_t dwRounds = 0;
    if (!GamePush::ReadWord(payload, 8, dwRounds))
        return;
    ShowBox(Gbk(Text::kTableRoundLimit1) + std::to_string(static_cast<int32_t>(dwRounds)) +
                Gbk(Text::kTableRoundLimit2),
            kLimitBoxSeconds);
}

void CGameNotifyHandler::OnOutsideOpenHours(Payload payload)
{
    std::vector<GamePush::OpenPeriod> periods;
    if (!GamePush::ReadOpenHours(payload, periods))
        return;
    std::string strText = Gbk(Text::kOutsideOpenHours);
    if (!periods.empty())
        strText += Gbk(Text::kOpenPeriodsHeading);
    // One line per period, so 830 and 1200 give a line from 8:30 to 12:00 in the clock text. The
    // box grows by kOpenPeriodHeight for each line, scaled to the screen's DPI; without periods
    // there is neither heading nor extra height.
    for (const auto &period : periods)
        strText += FormatClockTime(period.dwStart) + " ~ " + FormatClockTime(period.dwEnd) + "\r\n";
    const int nExtra = m_app.ScaleByDpiY(static_cast<int>(periods.size()) * kOpenPeriodHeight);
    ShowBox(strText, kNoticeBoxSeconds, nExtra);
}

void CGameNotifyHandler::OnTableNotice(Payload payload)
{
    ShowBox(GamePush::ReadText(payload, GamePush::kNoticeTextOffset, GamePush::kMaxNoticeBytes),
            kNoticeBoxSeconds);
}

void CGameNotifyHandler::OnGameOverChoice(Payload payload)
{
    // Closed before anything is shown, so the link does not stay open while the box waits for the
    // user, and it is closed even when there is no frame to show a box.
    m_app.CloseConnection();
    const std::string strText =
        GamePush::ReadText(payload, GamePush::kChoiceTextOffset, GamePush::kMaxNoticeBytes);
    // The text is a message and a link with a bar between them. "Round over|page|2" gives the
    // message "Round over" and the link "page|2", as only the first bar splits. Without a bar the
    // whole text is the link and the message is empty.
    const size_t nBar = strText.find('|');
    const std::string strMessage = nBar == std::string::npos ? std::string() : strText.substr(0, nBar);
    const std::string strLink = nBar == std::string::npos ? strText : strText.substr(nBar + 1);
    if (!m_app.GetMainFrame())
        return;
    m_app.ShowTimedLinkMessage(strMessage, Gbk(Text::kViewResults), Gbk(Text::kExit), strLink, kNoticeBoxSeconds,
                               kBoxStyle);
}

void CGameNotifyHandler::OnPlayerEnter(Payload payload)
{
    int32_t nChair = 0;
    // While a game runs the push is ignored completely, so the record of a seat in play is not
    // replaced here.
    if (m_app.IsGameRunning() || !GamePush::ReadPlayerEnterChair(payload, nChair))
        return;
    UserRecord *pRecord = m_app.GetSeatRecord(nChair);
    if (!pRecord)
        return;
    // The seat's record object is reused, so it is cleared first to keep nothing of its former
    // user. The portrait is loaded before the views are told, since they are handed the finished
    // record.
    m_app.ClearUserRecord(*pRecord);
    // first<>() does not test the length itself; the payload must already be known to hold a whole
    // wire record when this line is reached.
    m_app.UserRecordFromWire(*pRecord, payload.first<kWireUserRecordBytes>());
    m_app.LoadPortrait(*pRecord);
    if (IGameChatView *pChat = GetChatView())
        pChat->OnPlayerEnter(*pRecord);
    if (IGamePlayerView *pPlayers = GetPlayerView())
        pPlayers->AddUserRow(*pRecord);
    if (IGameTableView *pTable = GetTableView())
        pTable->OnPlayerEnter(*pRecord);
}

void CGameNotifyHandler::OnPlayerLeave(Payload payload)
{
    GamePush::PlayerLeave leave;
    if (m_app.IsGameRunning() || !GamePush::ReadPlayerLeave(payload, leave))
        return;
    UserRecord *pRecord = m_app.FindUserRecord(leave.dwUserId);
    // The record must still be at the table and chair the push names. If the push says chair 1 and
    // the record now says chair 3, the push is out of date and nobody is removed.
    if (!pRecord || m_app.GetRecordTableNo(*pRecord) != leave.nTableNo ||
        m_app.GetRecordChair(*pRecord) != leave.nChair)
        return;
    if (IGameChatView *pChat = GetChatView())
        pChat->OnPlayerLeave(*pRecord);
    if (IGamePlayerView *pPlayers = GetPlayerView())
        pPlayers->RemoveUserRow(*pRecord);
    if (IGameTableView *pTable = GetTableView())
        pTable->OnPlayerLeave(*pRecord);
    // For someone looking on, the own chair number is the seat being watched, so this tells them
    // that the watched player has left.
    if (m_app.IsLookOn() && leave.nChair == m_app.GetMyChair())
        ShowBox(m_app.GetSeatDisplayName(leave.nChair) + Gbk(Text::kWatchedLeft), kLimitBoxSeconds);
    // Cleared last, because the views and the name in the box still need the record. Pushes that
    // arrive while the box is open are queued by Dispatch, so a new player for this chair cannot
    // be written first and then wiped here.
    m_app.ClearUserRecord(*pRecord);
}

void CGameNotifyHandler::OnTablePlayers(Payload payload)
{
    GamePush::TablePlayers players;
    if (!GamePush::ReadTablePlayers(payload, players))
        return;
    // The payload is stored only after ReadTablePlayers has accepted it, so a bad one leaves the
    // old seating whole. Records come first, then portraits, then the views, which are called
    // without the payload and so depend on what the application now holds.
    m_app.SetTablePlayers(payload);
    m_app.LoadSeatPortraits();
    if (IGameChatView *pChat = GetChatView())
        pChat->OnRandomSeat();
    if (IGamePlayerView *pPlayers = GetPlayerView())
        pPlayers->RefillSeatRows();
    if (IGameTableView *pTable = GetTableView())
        pTable->OnTablePlayers();
    OnRankingAlias(players.handStart);
}

// Does nothing with the data; OnTablePlayers still calls it last, with the hand start, once
// records and views are up to date.
void CGameNotifyHandler::OnRankingAlias(Payload) {}
