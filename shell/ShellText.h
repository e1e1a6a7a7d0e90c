#pragma once
// Text helpers shared by the shell, the panes and the game. Texts are GBK
// bytes; nothing here converts them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Removes leading and trailing blanks (the space character only).
void TrimSpaces(std::string &strText);

// Splits pszText in place at every '|' (each separator becomes a NUL) into
// at most nMax fields and returns how many: a null text gives 0, an empty one
// 1 empty field. When nMax fields are taken before the end, *ppRest points
// after the separator that ends the last field; otherwise it is null.
int SplitByBar(char *pszText, char **ppFields, int nMax, char **ppRest);

// nCount -1 copies the whole terminated text; any other count copies that
// many characters as strncpy does (no NUL when the source is longer). Does
// nothing without both pointers.
void CopyBounded(char *pszDest, const char *pszSource, int nCount);

// A zero-padded text field of a record: the bytes up to the first NUL, or
// the whole field when it has none.
template <size_t N>
std::string ReadTextField(const char (&field)[N])
{
    size_t n = 0;
    while (n < N && field[n] != '\0')
        ++n;
    return std::string(field, n);
}

// Stores text in a zero-padded field: at most N - 1 bytes, cut before a GBK
// character that would not fit whole, always terminated.
void WriteTextField(std::span<char> field, std::string_view text);
template <size_t N>
void WriteTextField(char (&field)[N], std::string_view text)
{
    WriteTextField(std::span<char>(field, N), text);
}

// Lower-case "%02x" of every byte.
std::string BytesToHex(std::span<const uint8_t> bytes);

// "R G B" as decimal numbers separated by blanks to a COLORREF (R + G*256 +
// B*65536, each masked to 8 bits); the default for an empty text.
uint32_t ParseRgbString(std::string_view text, uint32_t crDefault);

std::string FormatInt(int nValue);

// Puts "http://" in front unless the text already starts with it in any case.
void EnsureSchemePrefix(std::string &strAddress);

// The wealth title of the player details for an amount of silver (GBK).
std::string GetWealthTitle(int64_t nSilver);
