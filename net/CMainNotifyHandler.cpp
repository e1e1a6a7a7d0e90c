/*
 * Picks the exit request and exit answer out of the incoming pushes and leaves every other code to
 * the mahjong layer's dispatch, which comes back here through the virtual handlers. For players
 * entering or leaving and for table snapshots the base work runs first, then the game gets the
 * same payload. The handlers for a started player, an aborted game and 211300 replace the mahjong
 * layer's versions instead of calling them. A missing game or player view only drops its own step.
 */
#include "net/CMainNotifyHandler.h"

#include "net/GameNotifyTexts.h"
#include "net/GamePushReader.h"
#include "net/IGamePlayerView.h"
#include "net/IMJGamePushTarget.h"
#include "platform/ChatText.h"
#include "platform/GbkText.h"

namespace Text = GameNotifyText;
using platform::Gbk;

namespace {

std::string ExitLinePrefix()
{
    // The colour goes out in decimal: 0x2C5858 becomes " <c=2906200>".
    return " <c=" + std::to_string(CMainNotifyHandler::kExitLineColour) + ">";
}

}  // namespace

void CMainNotifyHandler::DispatchPush(uint32_t dwCode, Payload payload)
{
    switch (dwCode) {
    case GamePush::kExitRequest: OnExitRequest(payload); break;
    case GamePush::kExitAnswer: OnExitAnswer(payload); break;
    default: CMJGameNotifyHandler::DispatchPush(dwCode, payload); break;
    }
}

void CMainNotifyHandler::OnGameAborted(Payload payload)
{
    // The order matters: base work, then the game, then the box, as AbortGame leaves the last two
    // to its caller.
    AbortGame(payload);
    if (IMJGamePushTarget *pGame = GetApp().GetGame())
        pGame->OnGameAborted();
    ShowGameAbortedBox(payload);
}

void CMainNotifyHandler::OnPlayerEnter(Payload payload)
{
    CGameNotifyHandler::OnPlayerEnter(payload);
    // The game is fetched after the base call, so the pointer is not one held across that work.
    if (IMJGamePushTarget *pGame = GetApp().GetGame())
        pGame->OnNotify211011(payload);
}

void CMainNotifyHandler::OnPlayerLeave(Payload payload)
{
    CGameNotifyHandler::OnPlayerLeave(payload);
    if (IMJGamePushTarget *pGame = GetApp().GetGame())
        pGame->OnNotify211010(payload);
}

void CMainNotifyHandler::OnTablePlayers(Payload payload)
{
    CGameNotifyHandler::OnTablePlayers(payload);
    if (IMJGamePushTarget *pGame = GetApp().GetGame())
        pGame->OnNotify211028(payload);
}

void CMainNotifyHandler::OnPlayerStarted(Payload payload)
{
    int32_t nChair = 0;
    // A short payload or a chair outside the player chairs ends here, because MarkPlayerStarted
    // relies on a checked chair.
    if (!GamePush::ReadPlayerStartedChair(payload, nChair))
        return;
    MarkPlayerStarted(payload);
    if (IMJGamePushTarget *pGame = GetApp().GetGame())
        pGame->OnPlayerReady(nChair);
}

void CMainNotifyHandler::On211300()
{
    if (IMJGamePushTarget *pGame = GetApp().GetGame())
        pGame->OnNotify211300();
}

void CMainNotifyHandler::OnExitRequest(Payload payload)
{
    uint32_t dwAskerId = 0;
    if (!GamePush::ReadWord(payload, 0, dwAskerId))
        return;
    if (IGamePlayerView *pPlayers = GetPlayerView()) {
        // The popup gets the field from a copy in which the text is ended by a NUL; the payload
        // itself is not changed.
        const auto copy = GamePush::CopyWithTerminatedText(payload, GamePush::kExitReasonOffset,
                                                           GamePush::kExitReasonBytes);
        pPlayers->ShowExitRequestPopup(
            dwAskerId, std::span<const uint8_t>(copy).subspan(GamePush::kExitReasonOffset, GamePush::kExitReasonBytes));
    }
    // The name is escaped so that it cannot act as markup like the colour prefix; the fixed text
    // is joined unescaped.
    GetApp().AddChatText(ExitLinePrefix() + platform::EscapeChatText(GetApp().GetUserName(dwAskerId)) +
                         Gbk(Text::kAsksToLeave));
}

void CMainNotifyHandler::OnExitAnswer(Payload payload)
{
    GamePush::ExitAnswer answer;
    if (!GamePush::ReadExitAnswer(payload, answer))
        return;
    // Any nonzero answer counts as agreement. The line reads answerer, verdict, asker, closing
    // text.
    GetApp().AddChatText(ExitLinePrefix() + platform::EscapeChatText(GetApp().GetUserName(answer.dwAnswererId)) +
                         Gbk(answer.dwAnswer ? Text::kAgreed : Text::kRefused) +
                         platform::EscapeChatText(GetApp().GetUserName(answer.dwAskerId)) +
                         Gbk(Text::kLeaveRequestOf));
}
