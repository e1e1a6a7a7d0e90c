/*
 * Routes the mahjong pushes to handlers that update the rule object, the chat, the seat panel, the
 * table view and the game, and leaves the other codes to the base class. Each handler looks up its
 * targets through the application when it needs them and skips those that are null. A hand can
 * start from its own push or from the tail of a table snapshot; both end in RunHandStart. Where
 * the rule object takes part it comes first, before the views and the game are told.
 */
#include "net/CMJGameNotifyHandler.h"

#include "mahjong/rules/CGameRule.h"
#include "mahjong/rules/CMainGameRule.h"
#include "net/GameNotifyTexts.h"
#include "net/GamePushReader.h"
#include "net/IGameChatView.h"
#include "net/IGameNotifyFrame.h"
#include "net/IGamePlayerView.h"
#include "net/IGameRankingView.h"
#include "net/IGameTableView.h"
#include "net/IMJGamePushTarget.h"
#include "net/IMainSeatPanel.h"
#include "net/channel/ZelLog.h"
#include "platform/GbkText.h"

namespace Text = GameNotifyText;
using platform::Gbk;

void CMJGameNotifyHandler::DispatchPush(uint32_t dwCode, Payload payload)
{
    switch (dwCode) {
    case GamePush::kPlayerStarted: OnPlayerStarted(payload); break;
    case GamePush::kHandStart: OnHandStart(payload); break;
    case GamePush::kHandEnd: OnHandEnd(payload); break;
    case GamePush::kWaitForTable: On211300(); break;
    case GamePush::kRankingText: On211400(payload); break;
    case GamePush::kLookAtTilesRequest: OnLookAtTilesRequest(payload); break;
    case GamePush::kLookOnPermission: OnLookOnPermission(payload); break;
    case GamePush::kTileDiscarded: OnTileDiscarded(payload); break;
    case GamePush::kHandTiles: OnHandTiles(payload); break;
    case GamePush::kTileDrawn: OnTileDrawn(payload); break;
    case GamePush::kServerTimeout: OnServerTimeout(payload); break;
    case GamePush::kPengAnnounced: OnPengAnnounced(payload); break;
    case GamePush::kChiAnnounced: OnChiAnnounced(payload); break;
    case GamePush::kGangAnnounced: OnGangAnnounced(payload); break;
    case GamePush::kPengDone: OnPengDone(payload); break;
    case GamePush::kChiDone: OnChiDone(payload); break;
    // Three codes share one handler, which gets the code as well so that the game can still tell
    // them apart.
    case GamePush::kGangDone1:
    case GamePush::kGangDone2:
    case GamePush::kGangDone3: OnGangDone(dwCode, payload); break;
    case GamePush::kFlowerReplaced: OnFlowerReplaced(payload); break;
    case GamePush::kConnectionLost: OnConnectionLost(payload); break;
    case GamePush::kPlayerConnection: OnPlayerConnection(payload); break;
    // Without this call the table pushes, such as chat and players entering or leaving, would be
    // lost.
    default: CGameNotifyHandler::DispatchPush(dwCode, payload); break;
    }
}

void CMJGameNotifyHandler::OnPlayersUpdate(Payload payload)
{
    CGameNotifyHandler::OnPlayersUpdate(payload);
}

void CMJGameNotifyHandler::AbortGame(Payload payload)
{
    // The qualified name matters: a plain OnGameAborted call would be virtual and come back
    // through this class's override into AbortGame without end.
    CGameNotifyHandler::OnGameAborted(payload);
    if (IGameNotifyFrame *pFrame = GetApp().GetMainFrame())
        pFrame->BringToForeground();
}

void CMJGameNotifyHandler::ShowGameAbortedBox(Payload payload)
{
    GamePush::GameAborted aborted;
    // A payload the reader refuses shows no box.
    if (!GamePush::ReadGameAborted(payload, aborted))
        return;
    std::string strText = GetApp().GetSeatDisplayName(aborted.nChair);
    // A silver change of -500 is shown as 500. Widening to 64 bits before negating lets even
    // -2147483648 be turned around without overflow.
    if (aborted.dwForced) {
        // The changes arrive as negative numbers; the box shows what was taken.
        strText += Gbk(Text::kForcedExit1) + std::to_string(-static_cast<int64_t>(aborted.nSilver)) +
                   Gbk(Text::kForcedExit2) + std::to_string(-static_cast<int64_t>(aborted.nScore)) +
                   Gbk(Text::kForcedExit3);
    } else {
        strText += Gbk(Text::kPlayerLeftGame);
    }
    ShowBox(strText, kLimitBoxSeconds);
}

// The base handling and the raising of the window come first, so the box appears when the frame
// has already been brought forward.
void CMJGameNotifyHandler::OnGameAborted(Payload payload)
{
    AbortGame(payload);
    ShowGameAbortedBox(payload);
}

void CMJGameNotifyHandler::OnRankingAlias(Payload handStart)
{
    // RunHandStart has no size check of its own when there is no rule object, so a snapshot that
    // ends too early must be stopped here. A block of exactly kTableStateBodyBytes passes.
    if (handStart.size() < CMainGameRule::kTableStateBodyBytes) {
        ZelLog::Log("Table snapshot without a hand-start block (%zu bytes after the seats)", handStart.size());
        return;
    }
    RunHandStart(handStart);
}

void CMJGameNotifyHandler::OnHandStart(Payload handStart)
{
    RunHandStart(handStart);
}

void CMJGameNotifyHandler::RunHandStart(Payload handStart)
{
    // A body the rule object refuses starts no hand: the table, the player
    // list and the chat stay with the previous one.
    CGameRule *pRule = GetApp().GetGameRule();
    // This has to stay ahead of the calls below: they carry no payload, so the chat, the seat
    // panel and the game are told only that a hand started. A missing rule object does not stop
    // the start; the views and the game are still told.
    if (pRule != nullptr && !pRule->SetTableState(handStart)) {
        ZelLog::Log("Hand start ignored: %zu bytes refused", handStart.size());
        return;
    }
    if (IGameChatView *pChat = GetChatView())
        pChat->AddRoundSummaryLine();
    if (IMainSeatPanel *pSeats = GetApp().GetSeatPanel())
        pSeats->OnHandStart();
    if (IMJGamePushTarget *pGame = GetApp().GetGame())
        pGame->OnHandStart();
    RefreshRanking();
}

void CMJGameNotifyHandler::OnHandEnd(Payload result)
{
    // Unlike at a hand start, no outcome is tested here: the rest of the hand's end runs whatever
    // the rule object made of the result.
    if (CGameRule *pRule = GetApp().GetGameRule())
        pRule->SetHandResult(result);
    // The player list gets a copy with terminated titles, while the rule object and the game get
    // the bytes as they arrived.
    if (IGamePlayerView *pPlayers = GetPlayerView())
        pPlayers->OnHandScores(GamePush::CopyWithTerminatedTitles(result));
    if (IGameChatView *pChat = GetChatView())
        pChat->AddHandResultLine();
    // The table's OnGameAborted runs at a regular end of a hand too, before the game handles the
    // result; OnHandEnded follows after the game.
    if (IGameTableView *pTable = GetTableView())
        pTable->OnGameAborted();
    if (IMJGamePushTarget *pGame = GetApp().GetGame())
        pGame->OnHandEnd(result);
    // Fetched again rather than carried across the game's OnHandEnd, so a pane that disappeared
    // during that call is not used.
    if (IGameTableView *pTable = GetTableView())
        pTable->OnHandEnded();
    RefreshRanking();
}

void CMJGameNotifyHandler::RefreshRanking()
{
    IGameNotifyFrame *pFrame = GetApp().GetMainFrame();
    IGameRankingView *pRanking = pFrame ? pFrame->GetRankingView() : nullptr;
    // Until a ranking text has been stored there is nothing to refresh, and the pane is left
    // alone.
    if (pRanking && !GetApp().GetRankingText().empty())
        pRanking->RefreshRanking();
}

void CMJGameNotifyHandler::On211400(Payload payload)
{
    const std::string strText =
        GamePush::ReadText(payload, GamePush::kChoiceTextOffset, GamePush::kRankingTextBytes);
    // Stored even when there is no frame or pane, because RefreshRanking tests this text at each
    // hand start and end. An empty text switches those refreshes off again.
    GetApp().SetRankingText(strText);
    IGameNotifyFrame *pFrame = GetApp().GetMainFrame();
    if (IGameRankingView *pRanking = pFrame ? pFrame->GetRankingView() : nullptr)
        pRanking->SetRankingText(strText);
}

void CMJGameNotifyHandler::MarkPlayerStarted(Payload payload)
{
    int32_t nChair = 0;
    // If the chair cannot be read, neither the chat line nor the ready mark appears, so the two
    // stay in step.
    if (!GamePush::ReadPlayerStartedChair(payload, nChair))
        return;
    if (IGameChatView *pChat = GetChatView())
        pChat->AddGameStartedLine(payload);
    if (IMainSeatPanel *pSeats = GetApp().GetSeatPanel())
        pSeats->MarkReady(nChair);
}

void CMJGameNotifyHandler::OnPlayerStarted(Payload payload)
{
    MarkPlayerStarted(payload);
}

void CMJGameNotifyHandler::On211300()
{
    // This push carries nothing that is used; its code alone brings up the waiting screen.
    if (IMJGamePushTarget *pGame = GetApp().GetGame())
        pGame->ShowWaitingScreen();
}

void CMJGameNotifyHandler::OnLookAtTilesRequest(Payload payload)
{
    uint32_t dwAskerId = 0;
    if (!GamePush::ReadWord(payload, 0, dwAskerId))
        return;
    // A request turned away here is dropped silently: the player sees nothing and no answer is
    // sent from this handler.
    if (GetApp().IsRejectLookOnRequests() || GetApp().IsUnwelcomeUser(dwAskerId))
        return;
    if (IGamePlayerView *pPlayers = GetPlayerView())
        pPlayers->ShowLookOnRequest(dwAskerId);
}

void CMJGameNotifyHandler::OnLookOnPermission(Payload payload)
{
    if (IMJGamePushTarget *pGame = GetApp().GetGame())
        pGame->OnLookOnPermission(payload);
    if (IGameChatView *pChat = GetChatView())
        pChat->AddLookOnPermissionLine(payload);
}

void CMJGameNotifyHandler::OnTileDiscarded(Payload payload)
{
    if (IGameTableView *pTable = GetTableView()) {
        // Mode 1 selects the GDI call; any other value takes the second one. Neither gets the
        // payload, which goes only to the game below.
        if (GetApp().GetViewMode() == 1)
            pTable->OnDiscardGdi();
        else
            pTable->OnDiscard();
    }
    if (IMJGamePushTarget *pGame = GetApp().GetGame())
        pGame->OnTileDiscarded(payload);
}

void CMJGameNotifyHandler::OnConnectionLost(Payload)
{
    // The hall is told even when there is no frame; closing the connection and the message need
    // one.
    GetApp().ReportToHall();
    IGameNotifyFrame *pFrame = GetApp().GetMainFrame();
    if (!pFrame)
        return;
    // The box stays up until the user answers, and the program ends after
    // it: what the server sends meanwhile is left unread, not gathered.
    GetApp().CloseConnection();
    pFrame->ShowModalMessage(Gbk(Text::kConnectionLost));
    // Must stay last, since pFrame may not be used once the window is destroyed.
    pFrame->DestroyNow();
}

// Passes the payload on unchanged, as do the handlers below; without a game object the push is
// dropped. The bytes are valid only during the call, so the game has to copy what it wants to
// keep.
void CMJGameNotifyHandler::OnHandTiles(Payload payload)
{
    if (IMJGamePushTarget *pGame = GetApp().GetGame())
        pGame->OnHandTiles(payload);
}

// The player's own waited draw takes another route to the game: CMJGameConnection queues its
// request body under 229160.
void CMJGameNotifyHandler::OnTileDrawn(Payload payload)
{
    if (IMJGamePushTarget *pGame = GetApp().GetGame())
        pGame->OnTileDrawn(payload);
}

void CMJGameNotifyHandler::OnServerTimeout(Payload payload)
{
    if (IMJGamePushTarget *pGame = GetApp().GetGame())
        pGame->OnServerTimeout(payload);
}

void CMJGameNotifyHandler::OnPengAnnounced(Payload payload)
{
    if (IMJGamePushTarget *pGame = GetApp().GetGame())
        pGame->OnPengAnnounced(payload);
}

// The player's own peng meld is queued for the game by SendPengMeld, with the request body instead
// of a push payload.
void CMJGameNotifyHandler::OnPengDone(Payload payload)
{
    if (IMJGamePushTarget *pGame = GetApp().GetGame())
        pGame->OnPengDone(payload);
}

void CMJGameNotifyHandler::OnChiAnnounced(Payload payload)
{
    if (IMJGamePushTarget *pGame = GetApp().GetGame())
        pGame->OnChiAnnounced(payload);
}

void CMJGameNotifyHandler::OnChiDone(Payload payload)
{
    if (IMJGamePushTarget *pGame = GetApp().GetGame())
        pGame->OnChiDone(payload);
}

void CMJGameNotifyHandler::OnGangAnnounced(Payload payload)
{
    if (IMJGamePushTarget *pGame = GetApp().GetGame())
        pGame->OnGangAnnounced(payload);
}

// As with draws, the player's own replacement is queued by the connection, under 229210.
void CMJGameNotifyHandler::OnFlowerReplaced(Payload payload)
{
    if (IMJGamePushTarget *pGame = GetApp().GetGame())
        pGame->OnFlowerReplaced(payload);
}

// Unlike OnConnectionLost, this closes nothing and shows no box itself; the reaction is left to
// the game.
void CMJGameNotifyHandler::OnPlayerConnection(Payload payload)
{
    if (IMJGamePushTarget *pGame = GetApp().GetGame())
        pGame->OnPlayerConnection(payload);
}

// One of the forwarders that needs more than the payload: dropping dwCode would leave the game
// unable to see which of the three codes arrived.
void CMJGameNotifyHandler::OnGangDone(uint32_t dwCode, Payload payload)
{
    if (IMJGamePushTarget *pGame = GetApp().GetGame())
        pGame->OnGangDone(dwCode, payload);
}
