#pragma once
// Text helpers of the controls. Texts are GBK bytes.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// ASCII letters only, as the system's case-insensitive compares of 8-bit text
// fold them; the bytes of two-byte characters stay as they are.
std::string LowerAscii(std::string_view text);

// Splits pszText in place at every '|' (each separator becomes a NUL) into
// at most nMax fields and returns how many: a null text gives 0, an empty one
// 1 empty field. When nMax fields are taken before the end, *ppRest points
// after the separator that ends the last field; otherwise it is null.
int SplitByBar(char *pszText, char **ppFields, int nMax, char **ppRest);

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
