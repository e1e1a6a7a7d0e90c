/*
 * Builds the machine identifier by trying sources in order: adapter addresses first, then the id
 * stored in the shared ini, then a new random one that is written back so that later runs find it.
 * The inputs come through a struct of callables and a path, so the logic runs without real
 * hardware.
 */
#include "shell/MachineUniqueId.h"

#include "platform/IniFile.h"
#include "platform/MachineIdentity.h"
#include "shell/ShellPaths.h"
#include "shell/ShellText.h"

#include <algorithm>
#include <cstring>

namespace {

// MakeRandomUniqueId draws more bytes than it keeps, as the identifier was
// always cut from a longer random text.
constexpr size_t kRandomIdBytes = 32;

}  // namespace

int CollectMacAddresses(const AdapterList &adapters, std::array<uint8_t, kMacBufferBytes> &buffer)
{
    buffer.fill(0);
    size_t nUsed = 0;
    for (const auto &address : adapters) {
        if (buffer.size() - nUsed < address.size())
            break;
        std::memcpy(buffer.data() + nUsed, address.data(), address.size());
        nUsed += address.size();
    }
    // Counts the whole list, also addresses that did not fit; the caller just tests it for more
    // than zero.
    return int(adapters.size());
}

bool RandomBytes(std::span<uint8_t> buffer)
{
    return platform::GetRandomBytes(buffer);
}

bool MakeRandomUniqueId(std::string &strText, const std::function<bool(std::span<uint8_t>)> &random)
{
    if (!strText.empty())
        return false;
    std::array<uint8_t, kRandomIdBytes> bytes {};
    if (!random(bytes))
        return false;
    strText = BytesToHex(bytes).substr(0, kRandomIdChars);
    return true;
}

MachineIdSources GetDefaultMachineIdSources()
{
    return { platform::GetAdapterAddresses, RandomBytes, GetSharedIniPath() };
}

std::string GetMachineUniqueId(const MachineIdSources &sources)
{
    std::array<uint8_t, kMacBufferBytes> buffer {};
    std::string strId;
    // 31 hex characters cover 15 and a half bytes: one adapter gives 12 digits and 19 zeros, while
    // three give two whole addresses and 7 digits of the third.
    if (CollectMacAddresses(sources.getAdapters(), buffer) > 0)
        strId = BytesToHex(buffer).substr(0, kMachineIdChars);
    else
        strId = platform::GetPrivateProfileString("SYSTEM", "UniqueID", "", sources.strSharedIniPath,
                                                  kMachineIdChars + 1);
    TrimSpaces(strId);
    // Without random bytes the identifier stays empty and nothing is stored.
    if (strId.empty() && MakeRandomUniqueId(strId, sources.getRandom))
        platform::WritePrivateProfileString("SYSTEM", "UniqueID", strId, sources.strSharedIniPath);
    return strId;
}
