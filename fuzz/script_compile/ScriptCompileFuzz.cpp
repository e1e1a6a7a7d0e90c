// Script source is untrusted resource text: loading (block extraction,
// comment removal, the compile step, header parsing), the expression
// compiler on its own and running every loaded script (with its waits and
// parallel starts delivered) must stay inside the bytes they are given and
// come to an end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/script/ScriptExpression.h"
#include "engine/script/ScriptHost.h"

namespace {

// Real scripts are a few KiB; larger inputs only slow the search down.
constexpr size_t kMaxInputBytes = 16 * 1024;
// Enough statements to run loops and calls, few enough to keep runs fast:
// each delivered message may resume a script that loops to its limit, so
// the two bound an input's work together (a looping script resumed by 64
// messages of 20000 steps each took over 10 s).
constexpr uint32_t kStepLimit = 5000;
constexpr size_t kMaxDelivered = 16;

struct QueueLink : engine::ScriptHostLink {
    void ShowPopupText(const std::string &) override {}
    void QueueHostMessage(uint32_t nCommand, uint32_t nRunId) override { queue.emplace_back(nCommand, nRunId); }
    bool QueueHostMessageAfter(uint32_t, uint32_t nCommand, uint32_t nRunId) override
    {
        queue.emplace_back(nCommand, nRunId);
        return true;
    }
    std::vector<std::pair<uint32_t, uint32_t>> queue;
};

void RunLoadedScripts(engine::ScriptHost &host, QueueLink &link, std::string_view text)
{
    host.SetStepLimit(kStepLimit);
    for (const std::string &name : host.GetLoadedScriptNames())
        host.StartScript(name, text.substr(0, 64));
    for (size_t i = 0; i < link.queue.size() && i < kMaxDelivered; ++i)
        host.HandleMessage(link.queue[i].first, link.queue[i].second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    std::string_view text(reinterpret_cast<const char *>(data), size);
    QueueLink link;
    engine::ScriptHost host(link);
    host.LoadScripts(text);
    RunLoadedScripts(host, link, text);
    host.CompileScript(text);
    engine::ScriptExpressionCompiler expression;
    expression.CompileExpression(text);
    return 0;
}
