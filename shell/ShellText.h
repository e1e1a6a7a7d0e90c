#pragma once
// Text helpers shared by the shell, the panes and the game. Texts are GBK
// bytes; nothing here converts them. The widgets' own (fields split at '|',
// zero-padded record fields) are in controls/ControlText.h.
#include "controls/ControlText.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Removes leading and trailing blanks (the space character only).
void TrimSpaces(std::string &strText);

// nCount -1 copies the whole terminated text; any other count copies that
// many characters as strncpy does (no NUL when the source is longer). Does
// nothing without both pointers.
void CopyBounded(char *pszDest, const char *pszSource, int nCount);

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
