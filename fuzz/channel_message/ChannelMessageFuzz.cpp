// An assembled (composed) message through decomposition, the reverse
// transform without a cipher, so that the inner layers and the message block
// are reached, and the block reader.
#include <cstddef>
#include <cstdint>

#include "net/channel/ZelLog.h"
#include "net/channel/ZelMessageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    ZelLog::Init(nullptr, ZelLog::kFlagLineEnd);
    ZelChannelParams params;  // no key: only idle or compressed layers pass
    ZelMessage message;
    ZelDecodeMessage(params, {data, size}, message);
    return 0;
}
