#include "net/channel/ZelCipher.h"

#include "net/channel/ZelAes.h"
#include "net/channel/ZelLimits.h"

#include <cstring>

namespace {

constexpr size_t kMaxKeyBytes = 32;

// A channel keeps one key for its whole run: each thread keeps the schedule
// of the key it used last rather than expanding it again for every message.
const ZelAes *FindKeySchedule(const uint8_t *pKey, uint32_t nKeyBits)
{
    struct Cached {
        bool bValid = false;
        uint32_t nKeyBits = 0;
        ZelCpuPath ePath = ZelCpuPath::Auto;
        uint8_t key[kMaxKeyBytes] = {};
        ZelAes aes;
    };
    thread_local Cached cached;
    const size_t nKeyBytes = nKeyBits / 8;
    if (pKey == nullptr || nKeyBytes > kMaxKeyBytes)
        return nullptr;
    const ZelCpuPath ePath = ZelAes::GetPath();
    if (cached.bValid && cached.nKeyBits == nKeyBits && cached.ePath == ePath &&
        std::memcmp(cached.key, pKey, nKeyBytes) == 0)
        return &cached.aes;
    cached.bValid = cached.aes.SetKey(pKey, nKeyBits);
    if (!cached.bValid)
        return nullptr;
    cached.nKeyBits = nKeyBits;
    cached.ePath = ePath;
    std::memcpy(cached.key, pKey, nKeyBytes);
    return &cached.aes;
}

}  // namespace

int ZelCipher::Process(const uint8_t *pKey, uint32_t nKeyBits, std::span<const uint8_t> in, uint8_t *pOut,
                       uint32_t *pnOutLength, uint32_t dwFlags)
{
    if (!(dwFlags & kZelFlagCipher) || !(dwFlags & kZelFlagsDirection))
        return 0;
    // Lengths travel as u32 words; nothing the channel handles comes near this.
    if (in.size() > UINT32_MAX - ZelAes::kBlockBytes)
        return 0;
    uint32_t nOut = static_cast<uint32_t>(ZelAes::GetEcbOutputSize(in.size()));
    if (pnOutLength != nullptr)
        *pnOutLength = nOut;
    if (pOut == nullptr)
        return 1;
    const ZelAes *pAes = FindKeySchedule(pKey, nKeyBits);
    if (pAes == nullptr)
        return 0;
    if (dwFlags & kZelFlagForward)
        pAes->EncryptEcb(in, pOut);
    else
        pAes->DecryptEcb(in, pOut);
    return 1;
}
