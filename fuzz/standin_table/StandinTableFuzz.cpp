// The table file both stand-ins read (--table-file, scripts/play --table),
// loaded from disk as they load it, then seated as the game server seats it.
// A refused file must say why; an accepted one must hold chairs and counts
// the table can use.
#include "fuzz/common/ScratchFile.h"
#include "platform/TickClock.h"
#include "tools/server-standin/CStandinGame.h"
#include "tools/server-standin/StandinTableDesc.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// A table file is a few dozen short lines.
constexpr size_t kMaxInputBytes = 8 * 1024;

bool IsChair(int32_t nChair)
{
    return nChair >= 0 && nChair < 4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    const std::string strPath = fuzz::WriteScratchFile("standin-table.txt", data, size);
    StandinTableDesc desc = MakeDefaultTableDesc();
    std::string strError;
    if (!LoadTableDesc(strPath, desc, strError)) {
        if (strError.empty())
            std::abort();
        return 0;
    }
    if (!IsChair(desc.nClientChair) || !IsChair(desc.nFirstBanker) || desc.nFlowers < 0 || desc.nFlowers > 8)
        std::abort();
    platform::ManualClock clock;
    CStandinGame game(desc, clock);
    game.MakeSnapshot(0);
    game.Tick();
    game.TakePushes();
    return 0;
}
