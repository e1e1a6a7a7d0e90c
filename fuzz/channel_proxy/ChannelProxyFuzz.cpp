// A proxy's replies through the handshake machine. The first byte picks the
// proxy type, the operation and whether credentials are set; the rest is
// fed in the pieces the machine asks for, as the socket reads them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net/channel/CProxyHandshake.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 16384)
        return 0;
    auto eType = static_cast<CProxyType>(1 + data[0] % 4);
    auto eOperation = (data[0] & 0x10) != 0 ? CProxyOperation::Bind : CProxyOperation::Connect;
    CProxyCredentials credentials{(data[0] & 0x20) != 0, "user", "pwd"};
    CProxyTarget target{"target.invalid", (data[0] & 0x40) != 0 ? 0x0100007Fu : 0u, 5000};
    CProxyHandshake handshake(eType, eOperation, target, credentials);
    handshake.Start();
    std::span<const uint8_t> bytes(data + 1, size - 1);
    std::vector<uint8_t> toSend;
    while (!bytes.empty()) {
        size_t nWanted = handshake.GetWanted();
        if (nWanted == 0)
            break;
        size_t n = std::min(nWanted, bytes.size());
        auto eResult = handshake.Feed(bytes.first(n), toSend);
        bytes = bytes.subspan(n);
        if (eResult == CProxyHandshake::Result::Done || eResult == CProxyHandshake::Result::Failed)
            break;
    }
    return 0;
}
