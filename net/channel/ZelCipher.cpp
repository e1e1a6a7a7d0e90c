#include "net/channel/ZelCipher.h"

#include "net/channel/ZelAes.h"
#include "net/channel/ZelLimits.h"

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
    ZelAes aes;
    if (!aes.SetKey(pKey, nKeyBits))
        return 0;
    if (dwFlags & kZelFlagForward)
        aes.EncryptEcb(in, pOut);
    else
        aes.DecryptEcb(in, pOut);
    return 1;
}
