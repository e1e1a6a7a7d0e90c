// Script source is untrusted resource text: loading (block extraction,
// comment removal, the compile step, header parsing) and the expression
// compiler on their own must stay inside the bytes they are given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/script/ScriptExpression.h"
#include "engine/script/ScriptHost.h"

namespace {

// Real scripts are a few KiB; larger inputs only slow the search down.
constexpr size_t kMaxInputBytes = 16 * 1024;

struct SilentLink : engine::ScriptHostLink {
    void ShowPopupText(const std::string &) override {}
    void QueueHostMessage(uint32_t, uint32_t) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    std::string_view text(reinterpret_cast<const char *>(data), size);
    SilentLink link;
    engine::ScriptHost host(link);
    host.LoadScripts(text);
    host.CompileScript(text);
    engine::ScriptExpressionCompiler expression;
    expression.CompileExpression(text);
    return 0;
}
