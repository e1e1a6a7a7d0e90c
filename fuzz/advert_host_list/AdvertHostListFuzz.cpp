// The advert host list over arbitrary bytes: one host at most per whole
// record, each within the record's 64 bytes, and the address filter over the
// hosts found, with an address taken from the input's own tail.
#include "controls/AdvertHostList.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// A real list is a few KiB; the reader caps itself at 4096 records.
constexpr size_t kMaxInputBytes = 300 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    std::vector<std::string> hosts = DecodeAdvertHostList(std::span<const uint8_t>(data, size));
    if (hosts.size() > size / kAdvertHostRecordBytes)
        std::abort();
    for (const std::string &strHost : hosts) {
        if (strHost.size() > kAdvertHostRecordBytes)
            std::abort();
    }
    std::string url(reinterpret_cast<const char *>(data), size % kAdvertHostRecordBytes);
    IsUrlAllowedByHostList(url, [&] { return hosts; });
    // Whatever a list holds, "http://" and a listed host pass.
    if (!hosts.empty() && !hosts.front().empty() && hosts.front().find('/') == std::string::npos &&
        !IsUrlAllowedByHostList("http://" + hosts.front() + "/", [&] { return hosts; }))
        std::abort();
    return 0;
}
