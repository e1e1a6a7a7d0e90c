// Base64 text from a peer (proxy credentials travel the other way, but the
// decoder takes any bytes). What decodes must encode back to the same data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/channel/CBase64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    CBase64 base64;
    std::vector<uint8_t> decoded, again;
    if (!base64.DecodeText(std::string(reinterpret_cast<const char *>(data), size), decoded))
        return decoded.empty() ? 0 : (std::abort(), 0);
    std::string text;
    base64.Encode(decoded, text);
    if (!base64.DecodeText(text, again) || again != decoded)
        std::abort();
    return 0;
}
