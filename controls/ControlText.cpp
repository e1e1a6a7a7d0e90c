/*
 * Text helpers on plain bytes: lower-casing, splitting a buffer in place and filling a fixed-size
 * field.
 */
#include "controls/ControlText.h"

#include "platform/GbkText.h"

#include <algorithm>
#include <cstring>

std::string LowerAscii(std::string_view text)
{
    std::string out(text);
    for (char &c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Writes terminators into pszText and returns pointers into it, so the buffer must outlive the
// fields. With nMax 2, "a|b|c" gives a, b and the rest "c", while "a|b" leaves the rest null. An
// empty text counts as one empty field.
int SplitByBar(char *pszText, char **ppFields, int nMax, char **ppRest)
{
    if (ppRest != nullptr)
        *ppRest = nullptr;
    if (pszText == nullptr || ppFields == nullptr || nMax <= 0)
        return 0;
    int nCount = 0;
    char *p = pszText;
    while (nCount < nMax) {
        ppFields[nCount++] = p;
        char *pBar = std::strchr(p, '|');
        if (pBar == nullptr)
            return nCount;
        *pBar = '\0';
        p = pBar + 1;
    }
    if (ppRest != nullptr)
        *ppRest = p;
    return nCount;
}

void WriteTextField(std::span<char> field, std::string_view text)
{
    if (field.empty())
        return;
    std::fill(field.begin(), field.end(), '\0');
    // Stops at the first NUL and keeps one byte for the terminator. The field is already cleared
    // here, so text must not point into it.
    size_t n = platform::GbkCutLength(text.substr(0, text.find('\0')), field.size() - 1);
    // An empty view may have no data at all.
    if (n != 0)
        std::memcpy(field.data(), text.data(), n);
}
