// The ini parser over arbitrary bytes: lookups and an edit must stay inside
// the buffer, and an edited value must read back as written.
#include "platform/IniDocument.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Ini files of the system are a few KiB; more only slows the search down.
constexpr size_t kMaxInputBytes = 64 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    std::string bytes(reinterpret_cast<const char *>(data), size);
    platform::IniDocument document(bytes);
    document.FindValue("GAMESET", "Music");
    document.FindValue("", "");
    // The first line of the input, used as a value, must read back trimmed.
    std::string value = bytes.substr(0, bytes.find_first_of("\r\n"));
    if (document.SetValue("Fuzz", "Key", value)) {
        auto stored = document.FindValue("fuzz", "KEY");
        size_t nStart = value.find_first_not_of(" \t\v\f\r");
        size_t nEnd = value.find_last_not_of(" \t\v\f\r");
        std::string trimmed = nStart == std::string::npos ? std::string() : value.substr(nStart, nEnd - nStart + 1);
        if (!stored || *stored != trimmed)
            std::abort();
    }
    return 0;
}
