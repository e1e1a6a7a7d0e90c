// What the request operations take from a server reply: the version words,
// word 0, the result blocks and the table snapshot, which then reaches the
// rule object's accessors.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/testing/FakeRuleHost.h"
#include "net/CMainConnection.h"
#include "net/GameReplyReader.h"
#include "net/channel/ZelLog.h"
#include "net/testing/FakeConnectionApp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A snapshot is 4996 bytes; a little more shows the cut.
    if (size > 8192)
        return 0;
    ZelLog::Init(nullptr, ZelLog::kFlagLineEnd);
    std::span<const uint8_t> reply(data, size);
    uint32_t dwHigh = 0;
    uint32_t dwLow = 0;
    ReadVersionReply(reply, dwHigh, dwLow);
    ReadReplyWord0(reply, dwHigh);
    std::array<uint8_t, 32> result{};
    std::array<uint8_t, 48> gangResult{};
    CopyReplyResult(reply, result);
    CopyReplyResult(reply, gangResult);

    FakeRuleHost host;
    CMainGameRule rule(host);
    FakeConnectionApp app;
    app.m_tableState = rule.GetSnapshotStorage();
    CMainConnection connection(app);
    connection.StoreGameData(reply);
    std::array<int32_t, CGameRule::kHandWords> hand{};
    rule.GetOwnHandTiles(hand);
    for (int32_t nChair = -1; nChair <= 4; ++nChair)
        rule.GetHandTileCount(nChair);
    rule.FormatHandResultLine();
    return 0;
}
