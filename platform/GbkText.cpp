#include "platform/GbkText.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";  // U+FFFD
constexpr char kUnmappableGbk = '?';

// iconv descriptors carry shift state and are not thread-safe; opening one is
// costly (glibc loads the gconv module), so each thread keeps its own pair.
class IconvHandle {
public:
    IconvHandle(const char *pszTo, const char *pszFrom) : m_cd(iconv_open(pszTo, pszFrom)) {}
    ~IconvHandle()
    {
        if (IsValid())
            iconv_close(m_cd);
    }
    IconvHandle(const IconvHandle &) = delete;
    IconvHandle &operator=(const IconvHandle &) = delete;

    bool IsValid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

iconv_t GbkToUtf8Handle()
{
    thread_local IconvHandle handle("UTF-8", "GBK");
    return handle.IsValid() ? handle.Get() : reinterpret_cast<iconv_t>(-1);
}

iconv_t Utf8ToGbkHandle()
{
    thread_local IconvHandle handle("GBK", "UTF-8");
    return handle.IsValid() ? handle.Get() : reinterpret_cast<iconv_t>(-1);
}

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

bool IsGbkTrailByte(uint8_t byte)
{
    return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

// Bytes of the UTF-8 sequence at the start of text, 0 when it is malformed
// or cut. Overlong forms and surrogates are left to iconv to refuse.
size_t MeasureUtf8Sequence(std::string_view text)
{
    uint8_t lead = static_cast<uint8_t>(text[0]);
    size_t nLength = lead < 0x80 ? 1 : lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (nLength == 0 || nLength > text.size())
        return 0;
    for (size_t i = 1; i < nLength; ++i) {
        if ((static_cast<uint8_t>(text[i]) & 0xC0) != 0x80)
            return 0;
    }
    return nLength;
}

// Skips the unconvertible input at `in` and returns how many bytes it spans.
using SkipFunction = size_t (*)(std::string_view rest, int nError);

size_t SkipBadGbk(std::string_view rest, int nError)
{
    if (nError == EINVAL)
        return rest.size();
    uint8_t lead = static_cast<uint8_t>(rest[0]);
    // A well-formed but unassigned pair goes as one character; a lead byte
    // with a bad trail gives up only itself, so an ASCII trail survives.
    if (IsGbkLeadByte(lead) && lead != 0xFF && rest.size() >= 2 && IsGbkTrailByte(static_cast<uint8_t>(rest[1])))
        return 2;
    return 1;
}

size_t SkipBadUtf8(std::string_view rest, int nError)
{
    if (nError == EINVAL)
        return rest.size();
    size_t nLength = MeasureUtf8Sequence(rest);
    return nLength == 0 ? 1 : nLength;
}

// iconv writes into this much stack at a time; what it wrote is appended to
// the output, which grows geometrically by what it holds, never filled ahead.
constexpr size_t kConvertChunkBytes = 4096;

// Runs iconv once over the input, putting `replacement` in place of every
// stretch it cannot convert. Each byte of input is read once and each byte
// of output written once, however many bad sequences the input holds.
std::string Convert(iconv_t cd, std::string_view input, std::string_view replacement, SkipFunction skip)
{
    std::string output;
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // No converter in this libc: keep ASCII, mark the rest.
        for (char c : input)
            output += static_cast<uint8_t>(c) < 0x80 ? std::string_view(&c, 1) : replacement;
        return output;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    output.reserve(input.size());
    char chunk[kConvertChunkBytes];
    char *pIn = const_cast<char *>(input.data());
    size_t nInLeft = input.size();
    while (nInLeft > 0) {
        char *pOut = chunk;
        size_t nOutLeft = sizeof(chunk);
        size_t nResult = iconv(cd, &pIn, &nInLeft, &pOut, &nOutLeft);
        int nError = errno;
        output.append(chunk, static_cast<size_t>(pOut - chunk));
        if (nResult != static_cast<size_t>(-1) || nError == E2BIG)
            continue;
        // At least one byte goes, so the loop always ends.
        size_t nSkip = std::clamp<size_t>(skip(std::string_view(pIn, nInLeft), nError), 1, nInLeft);
        output += replacement;
        pIn += nSkip;
        nInLeft -= nSkip;
    }
    return output;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk)
{
    if (IsAscii(gbk))
        return std::string(gbk);
    return Convert(GbkToUtf8Handle(), gbk, kReplacementUtf8, SkipBadGbk);
}

std::string Utf8ToGbk(std::string_view utf8)
{
    if (IsAscii(utf8))
        return std::string(utf8);
    return Convert(Utf8ToGbkHandle(), utf8, std::string_view(&kUnmappableGbk, 1), SkipBadUtf8);
}

std::string Gbk(std::u8string_view literal)
{
    return Utf8ToGbk(std::string_view(reinterpret_cast<const char *>(literal.data()), literal.size()));
}

size_t GbkCutLength(std::string_view gbk, size_t nMaxBytes)
{
    size_t nLimit = std::min(nMaxBytes, gbk.size());
    size_t i = 0;
    while (i < nLimit) {
        // A lead byte at the very end has no partner to lose: it counts alone.
        size_t nChar = IsGbkLeadByte(static_cast<uint8_t>(gbk[i])) ? std::min<size_t>(2, gbk.size() - i) : 1;
        if (i + nChar > nLimit)
            break;
        i += nChar;
    }
    return i;
}

std::string GbkTruncate(std::string_view gbk, size_t nMaxBytes)
{
    return std::string(gbk.substr(0, GbkCutLength(gbk, nMaxBytes)));
}

}  // namespace platform
