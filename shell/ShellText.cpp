/*
 * Stateless text helpers for trimming, copying, hex output, colour parsing, address prefixes and
 * the title for an amount of silver. Some edit the caller's string in place, others return a new
 * one. Titles are kept as UTF-8 and converted to GBK on return.
 */
#include "shell/ShellText.h"

#include "platform/GbkText.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr std::string_view kHttpScheme = "http://";

struct WealthRank {
    int64_t nThreshold;
    const char8_t *pszTitle;
};

// 100 * 2^k for k = 18 down to 0: the first one the silver reaches wins.
constexpr std::array<WealthRank, 19> kWealthRanks = { {
    { 26214400, u8"世界首富" },
    { 13107200, u8"超级大富豪" },
    { 6553600, u8"超级富豪" },
    { 3276800, u8"大富豪" },
    { 1638400, u8"富豪" },
    { 819200, u8"董事长" },
    { 409600, u8"副董事长" },
    { 204800, u8"董事" },
    { 102400, u8"总裁" },
    { 51200, u8"副总裁" },
    { 25600, u8"总经理" },
    { 12800, u8"副总经理" },
    { 6400, u8"经理" },
    { 3200, u8"副经理" },
    { 1600, u8"主管" },
    { 800, u8"副主管" },
    { 400, u8"正式工" },
    { 200, u8"合同工" },
    { 100, u8"临时工" },
} };

}  // namespace

void TrimSpaces(std::string &strText)
{
    // Spaces alone are trimmed; tabs and line ends stay.
    size_t nStart = strText.find_first_not_of(' ');
    if (nStart == std::string::npos) {
        strText.clear();
        return;
    }
    size_t nEnd = strText.find_last_not_of(' ');
    strText = strText.substr(nStart, nEnd - nStart + 1);
}

// A count of -1 copies the whole source with its terminator, so the target must have room for it.
// A positive count writes exactly that many bytes, zero-filled behind a shorter source; a source
// that fills the count gets no terminator. Other counts do nothing.
void CopyBounded(char *pszDest, const char *pszSource, int nCount)
{
    if (pszDest == nullptr || pszSource == nullptr)
        return;
    if (nCount == -1)
        std::strcpy(pszDest, pszSource);
    else if (nCount > 0)
        std::strncpy(pszDest, pszSource, size_t(nCount));
}

std::string BytesToHex(std::span<const uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string strHex;
    strHex.reserve(bytes.size() * 2);
    for (uint8_t byte : bytes) {
        // High half first: 0x3A becomes "3a".
        strHex.push_back(kDigits[byte >> 4]);
        strHex.push_back(kDigits[byte & 0xF]);
    }
    return strHex;
}

uint32_t ParseRgbString(std::string_view text, uint32_t crDefault)
{
    if (text.empty())
        return crDefault;
    // strtol needs a terminated string, which a view does not promise.
    std::string strText(text);
    const char *p = strText.c_str();
    uint32_t channels[3] = { 0, 0, 0 };
    for (uint32_t &channel : channels) {
        char *pEnd = nullptr;
        long nValue = std::strtol(p, &pEnd, 10);
        // Channels not reached stay 0, so text without a leading number gives black, not the
        // default. Numbers are parted by white space: "10 20 30" gives 0x1E140A, red in the low
        // byte.
        if (pEnd == p)
            break;
        channel = uint32_t(nValue) & 0xFF;
        p = pEnd;
    }
    return channels[0] | channels[1] << 8 | channels[2] << 16;
}

std::string FormatInt(int nValue)
{
    return std::to_string(nValue);
}

void EnsureSchemePrefix(std::string &strAddress)
{
    if (strAddress.size() >= kHttpScheme.size()
        && strncasecmp(strAddress.c_str(), kHttpScheme.data(), kHttpScheme.size()) == 0)
        return;
    strAddress.insert(0, kHttpScheme);
}

std::string GetWealthTitle(int64_t nSilver)
{
    // The table must stay in descending order, as the first match wins: 900 silver passes over
    // 1600 and stops at 800. Amounts from 0 to 99 and negative ones match no row.
    for (const WealthRank &rank : kWealthRanks) {
        if (nSilver >= rank.nThreshold)
            return platform::Gbk(rank.pszTitle);
    }
    return platform::Gbk(nSilver >= 0 ? u8"待业" : u8"负债");
}
