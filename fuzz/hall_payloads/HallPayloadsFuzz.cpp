// The hall's payloads and the table's player push over arbitrary bytes, both
// as plain bytes and as what the cipher makes of them: every parser must stay
// inside the input, and what it keeps must respect the tables' bounds.
#include "shell/CGameApp.h"
#include "shell/HallPayloads.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

// The largest snapshot of a full table is some 24 KiB.
constexpr size_t kMaxInputBytes = 64 * 1024;

void ParseAll(std::span<const uint8_t> bytes, CGameApp &app)
{
    TableSnapshot snapshot;
    if (ParseTableSnapshot(bytes, snapshot) == HallParseResult::Ok) {
        if (snapshot.lookers.size() > kLookerRecordCount)
            std::abort();
        for (const UserRecord &record : snapshot.seated) {
            if (record.nChair < 0 || record.nChair >= int32_t(kSeatRecordCount))
                std::abort();
        }
        app.SetTableSnapshot(snapshot);
    }
    UserRecord record;
    ParseHallUserRecord(bytes, record);
    HallPlayerLeft left;
    ParsePlayerLeft(bytes, left);
    HallSignAnswer answer;
    ParseSignAnswer(bytes, answer);
    ParseLevelTitles(bytes);
    app.SetTablePlayers(bytes);
    if (app.GetSeatRecord(app.GetMyChair()) != nullptr)
        app.GetSeatDisplayName(app.GetMyChair());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    CGameApp app;
    std::span<const uint8_t> bytes(data, size);
    ParseAll(bytes, app);
    std::vector<uint8_t> plain = DecryptHallMessage(bytes);
    if (!plain.empty() && plain.size() != size)
        std::abort();
    ParseAll(plain, app);
    return 0;
}
