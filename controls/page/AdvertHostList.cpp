#include "controls/page/AdvertHostList.h"

#include "controls/page/AdvertHostListKey.h"
#include "controls/ControlText.h"
#include "controls/page/WebUrl.h"
#include "net/channel/ZelCipher.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace {

// A real list names a few dozen advert hosts; the cap keeps a huge or
// hostile file from being deciphered and kept whole at every navigation.
constexpr size_t kMaxAdvertHosts = 4096;

constexpr uint32_t kDecipherFlags = kZelFlagCipher | kZelFlagReverse;
constexpr uint32_t kEncipherFlags = kZelFlagCipher | kZelFlagForward;

// The cipher's output always has room for one block more than the input.
constexpr size_t kCipherOutBytes = kAdvertHostRecordBytes + 16;

bool DecodeRecord(std::span<const uint8_t> record, std::string &strHost)
{
    std::array<uint8_t, kCipherOutBytes> plain{};
    uint32_t nOut = 0;
    if (!ZelCipher::Process(kAdvertHostListKey.data(), kAdvertHostListKeyBits, record, plain.data(), &nOut,
                            kDecipherFlags))
        return false;
    size_t n = 0;
    while (n < kAdvertHostRecordBytes && plain[n] != 0)
        ++n;
    strHost = LowerAscii(std::string_view(reinterpret_cast<const char *>(plain.data()), n));
    return true;
}

// The host the connection goes to, as the list writes it: lower case, an
// international name in its ASCII form, an IPv6 literal in its brackets.
std::string GetHostText(const QUrl &url)
{
    const std::string strHost = url.host(QUrl::FullyEncoded).toStdString();
    return strHost.find(':') != std::string::npos ? "[" + strHost + "]" : LowerAscii(strHost);
}

bool Contains(const std::vector<std::string> &list, std::string_view host)
{
    for (const std::string &entry : list) {
        if (entry == host)
            return true;
    }
    return false;
}

// The host's last two labels; the host itself when it has only one dot.
std::string_view GetLastTwoLabels(std::string_view host)
{
    size_t nLast = host.rfind('.');
    size_t nSecond = host.substr(0, nLast).rfind('.');
    return nSecond == std::string_view::npos ? host : host.substr(nSecond + 1);
}

}  // namespace

std::vector<std::string> DecodeAdvertHostList(std::span<const uint8_t> bytes)
{
    std::vector<std::string> hosts;
    size_t nRecords = std::min(bytes.size() / kAdvertHostRecordBytes, kMaxAdvertHosts);
    for (size_t i = 0; i < nRecords; ++i) {
        std::string strHost;
        if (DecodeRecord(bytes.subspan(i * kAdvertHostRecordBytes, kAdvertHostRecordBytes), strHost))
            hosts.push_back(std::move(strHost));
    }
    return hosts;
}

std::vector<std::string> ReadAdvertHostListFile(const std::string &strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    if (!in)
        return {};
    std::vector<uint8_t> bytes(kMaxAdvertHosts * kAdvertHostRecordBytes);
    in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return DecodeAdvertHostList(bytes);
}

std::vector<uint8_t> EncodeAdvertHostList(const std::vector<std::string> &hosts)
{
    std::vector<uint8_t> bytes;
    for (const std::string &strHost : hosts) {
        std::array<uint8_t, kAdvertHostRecordBytes> plain{};
        std::copy_n(strHost.begin(), std::min(strHost.size(), plain.size()), plain.begin());
        std::array<uint8_t, kCipherOutBytes> cipher{};
        uint32_t nOut = 0;
        ZelCipher::Process(kAdvertHostListKey.data(), kAdvertHostListKeyBits, plain, cipher.data(), &nOut,
                           kEncipherFlags);
        // ECB: the first four blocks are the record; the padding block the
        // cipher adds after a whole-block input is not part of the file.
        bytes.insert(bytes.end(), cipher.begin(), cipher.begin() + kAdvertHostRecordBytes);
    }
    return bytes;
}

bool WriteAdvertHostListFile(const std::string &strPath, const std::vector<std::string> &hosts)
{
    std::vector<uint8_t> bytes = EncodeAdvertHostList(hosts);
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

QUrl ParseAdvertUrl(std::string_view utf8Url)
{
    return QUrl(QString::fromUtf8(utf8Url.data(), static_cast<qsizetype>(utf8Url.size())), QUrl::TolerantMode);
}

bool IsUrlAllowedByHostList(const QUrl &url, const std::function<std::vector<std::string>()> &loadList)
{
    if (url.isValid() && url.scheme() == QLatin1String("javascript"))
        return true;
    if (!IsWebUrl(url) || url.authority(QUrl::FullyEncoded).contains(u'@'))
        return false;
    std::vector<std::string> list = loadList();
    if (list.empty())
        return false;
    const std::string strHost = GetHostText(url);
    const std::string strPort = url.port() >= 0 ? ":" + std::to_string(url.port()) : std::string();
    if (Contains(list, strHost + strPort))
        return true;
    // An address literal has no labels to drop.
    size_t nDot = strHost.find('.');
    if (nDot == std::string::npos || strHost.front() == '[')
        return false;
    if (Contains(list, strHost.substr(nDot + 1) + strPort))
        return true;
    return Contains(list, std::string(GetLastTwoLabels(strHost)) + strPort);
}
