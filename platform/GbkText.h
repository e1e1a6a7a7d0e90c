#pragma once
// GBK (code page 936) text and its conversion to and from UTF-8.
//
// The system keeps every text as GBK bytes in std::string; UTF-8 exists only
// at the edges (widgets, file names on disk, font rendering). The conversions
// never fail: a bad or cut GBK sequence becomes U+FFFD, and a character that
// GBK cannot hold (or a bad UTF-8 sequence) becomes '?'. All functions are
// safe to call from any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

// A UTF-8 source literal (u8"...") as GBK bytes.
std::string Gbk(std::u8string_view literal);

// A byte of 0x81 or more starts a two-byte character.
inline bool IsGbkLeadByte(uint8_t byte)
{
    return byte >= 0x81;
}

// Length of the longest prefix of at most nMaxBytes that never splits a
// two-byte character.
size_t GbkCutLength(std::string_view gbk, size_t nMaxBytes);
std::string GbkTruncate(std::string_view gbk, size_t nMaxBytes);

}  // namespace platform
