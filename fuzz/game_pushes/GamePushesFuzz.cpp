// A run of table pushes through the dispatcher into this game's object (no
// screen attached): each step is a code byte, a length byte and that many
// payload bytes. Every push code the layers route is reachable, the game
// abort (211000) and the hand end among them. Every used record must keep a
// face the client can look up, and the clock must point at a position of
// the dial. The host is silent and the sound devices are fakes: a voice or
// effect must never reach the machine's audio device.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "mahjong/CMainGame.h"
#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/testing/FakeRuleHost.h"
#include "engine/sound/SoundPlayer.h"
#include "mahjong/testing/FakeMJGameHost.h"
#include "net/CMainNotifyHandler.h"
#include "net/GamePushReader.h"
#include "net/channel/ZelLog.h"
#include "net/testing/FakeNotifyApp.h"
#include "platform/testing/SoundFakes.h"

namespace {

constexpr uint32_t kCodes[] = {
    GamePush::kPlayerStarted, GamePush::kCallPlayer, GamePush::kChatText, GamePush::kGameAborted,
    GamePush::kPlayerLeave, GamePush::kPlayerEnter, GamePush::kLookerOnLeave, GamePush::kNotifyHall,
    GamePush::kTablePlayers, GamePush::kPlayersUpdate, GamePush::kHandStart, GamePush::kHandEnd,
    GamePush::kSilverShort, GamePush::kScoreShort, GamePush::kScoreOverLimit, GamePush::kPlayerRoundLimit,
    GamePush::kTableRoundLimit, GamePush::kOutsideOpenHours, GamePush::kTableNotice, GamePush::kServerMessage,
    GamePush::kWaitForTable, GamePush::kRankingText, GamePush::kGameOverChoice, GamePush::kLookAtTilesRequest,
    GamePush::kLookOnPermission, GamePush::kTileDiscarded, GamePush::kHandTiles, GamePush::kTileDrawn,
    GamePush::kServerTimeout, GamePush::kPengAnnounced, GamePush::kChiAnnounced, GamePush::kGangAnnounced,
    GamePush::kPengDone, GamePush::kChiDone, GamePush::kGangDone1, GamePush::kGangDone2,
    GamePush::kGangDone3, GamePush::kFlowerReplaced, GamePush::kConnectionLost, GamePush::kPlayerConnection,
    GamePush::kExitRequest, GamePush::kExitAnswer,
};
// A hand of pushes; the longest body read is the hand end's 1652 + 4 x 176.
constexpr size_t kMaxInputBytes = 32 * 1024;

bool IsLookupFace(int32_t nFace)
{
    return (nFace >= 0 && nFace < kFaceLimit) || nFace == kFaceHidden;
}

void CheckTable(CMainGame &game)
{
    for (int32_t nSeat = 0; nSeat < 4; ++nSeat) {
        for (int32_t nPos = 0; nPos < CMJGameBase::kHandRowTiles; ++nPos) {
            const MJTile &tile = *game.GetHandTile(nSeat, nPos);
            if (tile.bUsed != 0 && !IsLookupFace(tile.nFace))
                std::abort();
        }
        const MJTile &current = *game.GetCurrentTile(nSeat);
        if (current.bUsed != 0 && !IsLookupFace(current.nFace))
            std::abort();
    }
    const int32_t nPointTo = game.GetClock().nPointTo;
    if (nPointTo < -2 || nPointTo > 7)
        std::abort();
}

// Whatever asks for a sound anyway reaches recording fakes.
void SilenceSoundPlayer(CMainGame &game)
{
    auto *pPlayer = dynamic_cast<engine::SoundPlayer *>(&game.GetGameCore().GetSoundPlayer());
    if (pPlayer == nullptr)
        std::abort();
    pPlayer->SetSystemSound(std::make_unique<platform::FakeSystemSound>());
    pPlayer->SetMusicDevice(std::make_unique<platform::FakeMusicDevice>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    ZelLog::Init(nullptr, ZelLog::kFlagLineEnd);
    FakeRuleHost host;
    CMainGameRule rule(host);
    FakeMJGameHost gameHost;
    gameHost.m_bSilent = true;
    CMainGame game(host, &rule, &gameHost);
    SilenceSoundPlayer(game);
    NotifyCallLog log;
    FakeNotifyApp app(log);
    app.m_pRule = &rule;
    app.m_pGame = &game;
    CMainNotifyHandler handler(app);
    size_t nOffset = 0;
    while (nOffset + 2 <= size) {
        const uint32_t dwCode = kCodes[data[nOffset] % std::size(kCodes)];
        // Lengths above 255 come in units of 16 when the top bit is set.
        size_t nLength = data[nOffset + 1];
        if ((nLength & 0x80) != 0)
            nLength = (nLength & 0x7F) * 16;
        nOffset += 2;
        nLength = std::min(nLength, size - nOffset);
        handler.Dispatch(dwCode, std::span<const uint8_t>(data + nOffset, nLength));
        nOffset += nLength;
        CheckTable(game);
    }
    return 0;
}
