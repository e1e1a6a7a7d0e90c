/*
 * Helpers for GBK text: lower-casing, path splitting, quote and comma handling, and three string
 * hashes. Case and path code steps over two-byte characters, since a trail byte can equal a letter
 * or '\\'. Quotes and commas are searched bytewise, which works because both lie below the trail
 * byte range.
 */
#include "engine/resource/EngineText.h"

#include "platform/GbkText.h"

namespace engine {

namespace {

bool IsLeadByteForLowerCase(char c)
{
    return static_cast<uint8_t>(c) >= 0x80;
}

// Offsets of the last separator and of the last dot after it, walking whole
// characters so a trail byte is never taken for either.
struct PathSplit {
    size_t nNameStart = 0;
    size_t nDot = std::string_view::npos;
};

PathSplit SplitPath(std::string_view path)
{
    PathSplit split;
    for (size_t i = 0; i < path.size(); ++i) {
        uint8_t byte = static_cast<uint8_t>(path[i]);
        if (platform::IsGbkLeadByte(byte)) {
            ++i;
            continue;
        }
        // A dot before a separator belongs to a directory and is forgotten: "a.b/c" ends with
        // nNameStart 4 and no dot.
        if (byte == '\\' || byte == '/') {
            split.nNameStart = i + 1;
            split.nDot = std::string_view::npos;
        } else if (byte == '.') {
            split.nDot = i;
        }
    }
    return split;
}

// The hashes stop at the first NUL like the C strings they were made for.
std::string_view UpToNul(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

}  // namespace

void ToLowerGbk(std::string &text)
{
    for (size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
        if (IsLeadByteForLowerCase(text[i])) {
            ++i;
            continue;
        }
        if (text[i] >= 'A' && text[i] <= 'Z')
            text[i] = static_cast<char>(text[i] - 'A' + 'a');
    }
}

std::string GetFileExtLower(std::string_view path)
{
    PathSplit split = SplitPath(path);
    if (split.nDot == std::string_view::npos)
        return std::string();
    // The dot stays in the result: "Icon.TGA" gives ".tga".
    std::string ext(path.substr(split.nDot));
    ToLowerGbk(ext);
    return ext;
}

std::string GetFileBaseName(std::string_view path)
{
    PathSplit split = SplitPath(path);
    // Only the last dot ends the name: "a/b.c.d" has nNameStart 2 and nDot 5, which gives "b.c".
    size_t nEnd = split.nDot == std::string_view::npos ? path.size() : split.nDot;
    return std::string(path.substr(split.nNameStart, nEnd - split.nNameStart));
}

std::string StripQuotes(std::string_view text)
{
    size_t nFirst = text.find('"');
    size_t nLast = text.rfind('"');
    // Equal positions mean a single quote mark, and the text then comes back unchanged.
    if (nFirst == std::string_view::npos || nFirst == nLast)
        return std::string(text);
    return std::string(text.substr(nFirst + 1, nLast - nFirst - 1));
}

size_t SplitByComma(std::string_view text, std::vector<std::string> &pieces)
{
    size_t nStart = 0;
    // "a,,b" gives three pieces, the middle one empty, but a trailing comma adds none: "a," gives
    // only "a".
    while (nStart < text.size()) {
        size_t nComma = text.find(',', nStart);
        if (nComma == std::string_view::npos) {
            pieces.emplace_back(text.substr(nStart));
            break;
        }
        pieces.emplace_back(text.substr(nStart, nComma - nStart));
        nStart = nComma + 1;
    }
    // Pieces are appended without clearing the vector, so the count includes what the caller
    // already had in it.
    return pieces.size();
}

uint32_t RSHash(std::string_view text)
{
    uint32_t dwHash = 0;
    uint32_t dwFactor = 63689;
    for (char c : UpToNul(text)) {
        // Bytes are sign-extended, so 0xB0 adds 0xFFFFFFB0, which is minus 80 modulo 2^32.
        // Treating them as unsigned would change the hash of text with GBK characters.
        dwHash = dwHash * dwFactor + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)));
        dwFactor *= 378551;
    }
    return dwHash & 0x7FFFFFFF;
}

uint32_t JSHash(std::string_view text)
{
    uint32_t dwHash = 1315423911;
    for (char c : UpToNul(text)) {
        uint32_t dwByte = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)));
        dwHash ^= (dwHash << 5) + (dwHash >> 2) + dwByte;
    }
    return dwHash & 0x7FFFFFFF;
}

// Unlike the two hashes above, this takes bytes as unsigned and keeps all 32 bits: "ab" gives 97 *
// 31 + 98 = 3105.
uint32_t Hash31(std::string_view text)
{
    uint32_t dwHash = 0;
    for (char c : UpToNul(text))
        dwHash = dwHash * 31 + static_cast<uint8_t>(c);
    return dwHash;
}

}  // namespace engine
