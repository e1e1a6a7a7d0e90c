// The advert host list over arbitrary bytes: one host at most per whole
// record, each within the record's 64 bytes, and the address filter over the
// hosts found, with an address taken from the input's own tail.
#include "controls/page/AdvertHostList.h"

#include <QUrl>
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
    const QUrl parsed = ParseAdvertUrl(url);
    // Whatever the list, an address passes only for the host it connects to:
    // a web address passes only with a host and without user information.
    if (IsUrlAllowedByHostList(parsed, [&] { return hosts; }) && parsed.scheme() != QLatin1String("javascript") &&
        (parsed.host().isEmpty() || !parsed.userInfo().isEmpty()))
        std::abort();
    // A list naming exactly the host an address reaches lets it pass.
    if (parsed.isValid() && parsed.scheme() == QLatin1String("http") && !parsed.host().isEmpty() &&
        !parsed.authority(QUrl::FullyEncoded).contains(u'@') && !parsed.host().contains(u':') && parsed.port() < 0 &&
        !IsUrlAllowedByHostList(parsed,
                                [&] { return std::vector<std::string>{parsed.host(QUrl::FullyEncoded).toStdString()}; }))
        std::abort();
    return 0;
}
