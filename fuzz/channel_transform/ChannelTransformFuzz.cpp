// A received message body through the reverse transform (decrypt, inflate).
#include <cstddef>
#include <cstdint>

#include "net/channel/ZelChannelKey.h"
#include "net/channel/ZelTransform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    ZelByteBuffer buffer;
    buffer.Assign({data, size});
    ZelTransform transform(kZelChannelKey.data(), kZelChannelKeyBits, kZelFlagCipher, 0);
    transform.Process(buffer, kZelModeReceive);
    return 0;
}
