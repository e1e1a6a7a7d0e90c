// Feeds one input to the stand-in's table as a table description and as a
// run of client requests with the clock moving between them; the table must
// answer each without harm and keep every face of the wall in one place.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/TickClock.h"
#include "tools/server-standin/CStandinGame.h"
#include "tools/server-standin/StandinTableDesc.h"

namespace {

constexpr size_t kMaxInputBytes = 16384;

// The codes a client sends; a request names one by its index.
constexpr uint32_t kCodes[] = {
    StandinCode::kEnter, StandinCode::kReady, StandinCode::kDraw, StandinCode::kDiscard, StandinCode::kPass,
    StandinCode::kPengAnnounce, StandinCode::kPeng, StandinCode::kChiAnnounce, StandinCode::kChi,
    StandinCode::kGangAnnounce, StandinCode::kGangOnDiscard, StandinCode::kConcealedGang, StandinCode::kAddedGang,
    StandinCode::kFlower, StandinCode::kHu, StandinCode::kSeeCards, StandinCode::kLookOnAnswer,
    StandinCode::kNetworkCheck, StandinCode::kCloseAsk, StandinCode::kConnection, StandinCode::kChat,
    StandinCode::kLeave, StandinCode::kVersion, StandinCode::kExitRequest,
};

void CheckTiles(const CStandinGame &game)
{
    // Runs after every request: one buffer for the whole process, as an
    // allocation a check costs more under the sanitizers than the request.
    static std::vector<int32_t> seen;
    seen.clear();
    for (int32_t nChair = 0; nChair < 4; ++nChair) {
        const StandinSeat &seat = game.GetSeat(nChair);
        seen.insert(seen.end(), seat.hand.begin(), seat.hand.end());
        seen.insert(seen.end(), seat.discards.begin(), seat.discards.end());
        seen.insert(seen.end(), seat.flowers.begin(), seat.flowers.end());
        for (const StandinMeld &meld : seat.melds) {
            seen.insert(seen.end(), meld.handFaces.begin(), meld.handFaces.end());
            for (int32_t nFace : {meld.nClaimed, meld.nAdded})
                if (nFace >= 0)
                    seen.push_back(nFace);
        }
    }
    std::sort(seen.begin(), seen.end());
    const bool bTwice = std::adjacent_find(seen.begin(), seen.end()) != seen.end();
    if (game.GetHandNumber() > 0 && (bTwice || int32_t(seen.size()) + game.GetWallLeft() != 136))
        __builtin_trap();
}

std::vector<uint8_t> EnterBody(const StandinTableDesc &desc, int32_t nChair, int32_t nLookOn)
{
    std::vector<uint8_t> body(108, 0);
    auto put = [&](size_t nWord, int32_t nValue) {
        for (size_t i = 0; i < 4; ++i)
            body[nWord * 4 + i] = uint8_t(uint32_t(nValue) >> (8 * i));
    };
    put(0, desc.seats[size_t(nChair & 3)].nUserId);
    put(5, nChair);
    put(14, nLookOn);
    return body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    StandinTableDesc parsed = MakeDefaultTableDesc();
    std::string strError;
    ParseTableDesc(std::string_view(reinterpret_cast<const char *>(data), size), parsed, strError);

    StandinTableDesc desc = MakeDefaultTableDesc();
    desc.dwThinkMs = 200;
    desc.dwDealMs = 1000;
    desc.nFlowers = size > 0 ? data[0] % 9 : 0;
    platform::ManualClock clock;
    CStandinGame game(desc, clock);
    game.OnRequest(1, StandinCode::kEnter, true, EnterBody(desc, 0, 0));
    game.OnRequest(2, StandinCode::kEnter, true, EnterBody(desc, 1, 1));
    clock.Advance(500);
    game.Tick();
    game.OnRequest(1, StandinCode::kReady, false, {});
    // Each request: [code index][flags: bit 0 waited, bit 1 from the
    // onlooker, bits 2-7 quarter seconds to wait after][word count][words].
    std::span<const uint8_t> rest(data, size);
    while (rest.size() >= 3) {
        const uint32_t dwCode = kCodes[rest[0] % std::size(kCodes)];
        const uint8_t flags = rest[1];
        const size_t nBytes = std::min<size_t>(size_t(rest[2]) * 4, rest.size() - 3);
        std::vector<uint8_t> body(rest.begin() + 3, rest.begin() + 3 + std::ptrdiff_t(nBytes));
        rest = rest.subspan(3 + nBytes);
        game.OnRequest((flags & 2) != 0 ? 2 : 1, dwCode, (flags & 1) != 0, body);
        clock.Advance(uint32_t(flags >> 2) * 250);
        game.Tick();
        game.TakePushes();
        CheckTiles(game);
    }
    return 0;
}
