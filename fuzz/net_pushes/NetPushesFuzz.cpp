// Server pushes through the whole notification chain: byte 0 picks the push
// code, the rest is the payload. The fake panes read the texts they are
// handed as C strings, so a text the layers failed to end shows up here.
#include <cstddef>
#include <cstdint>
#include <span>

#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/testing/FakeRuleHost.h"
#include "net/CMainNotifyHandler.h"
#include "net/channel/ZelLog.h"
#include "net/testing/FakeNotifyApp.h"
#include "net/testing/FakeNotifyFrame.h"
#include "net/testing/GamePushSpy.h"

namespace {

constexpr uint32_t kCodes[] = {
    201160, 201200, 201210, 211000, 211010, 211011, 211020, 211025, 211028, 211030, 211040, 211080,
    211110, 211130, 211132, 211134, 211136, 211137, 211138, 211200, 211300, 211400, 211410, 221050,
    221160, 221170, 221200, 229160, 229195, 229405, 229500, 400006, 400007,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The largest push read here is a snapshot of 64 + 8 * 136 + 932 bytes.
    if (size < 1 || size > 8192)
        return 0;
    ZelLog::Init(nullptr, ZelLog::kFlagLineEnd);
    NotifyCallLog log;
    FakeRuleHost host;
    CMainGameRule rule(host);
    FakeNotifyApp app(log);
    FakeNotifyFrame frame(log);
    FakeSeatPanel seats(log);
    GamePushSpy game(log);
    app.m_pRule = &rule;
    app.m_pGame = &game;
    app.m_pSeatPanel = &seats;
    app.m_pFrame = &frame;
    app.m_records[0] = {31, 3, 0, 0, 0, 0, "u31", "", false};
    app.m_records[8] = {70, 3, 0, 0, 0, 0, "u70", "", false};
    CMainNotifyHandler handler(app);
    const uint32_t dwCode = kCodes[data[0] % std::size(kCodes)];
    handler.Dispatch(dwCode, std::span<const uint8_t>(data + 1, size - 1));
    return 0;
}
