#pragma once
// Small GBK text helpers of the engine and the three string hashes from which
// resource ids and kind tags are made. Texts are GBK bytes; separators are
// found by walking characters, as 0x5C ('\\') is also a GBK trail byte.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// 'A'-'Z' become 'a'-'z'; a byte of 0x80 or more starts a two-byte character
// whose second byte is left alone (0x80 counts as a lead byte here, unlike
// the rest of the program; resource paths were always lower-cased this way).
void ToLowerGbk(std::string &text);

// The extension of the last path component with its dot, lower-cased; empty
// when it has none. Both '\\' and '/' separate components.
std::string GetFileExtLower(std::string_view path);
// The last path component without its extension.
std::string GetFileBaseName(std::string_view path);

// The text strictly between the first and the last '"' when there are two or
// more of them; otherwise the text unchanged.
std::string StripQuotes(std::string_view text);

// Appends the comma-separated pieces of text to pieces (which is not cleared)
// and returns its size afterwards. Empty pieces between commas are kept; an
// empty final piece is not.
size_t SplitByComma(std::string_view text, std::vector<std::string> &pieces);

// Stored resource ids depend on these exact values: RSHash and JSHash take
// each byte as signed, Hash31 as unsigned, whatever char is on the machine.
uint32_t RSHash(std::string_view text);
uint32_t JSHash(std::string_view text);
uint32_t Hash31(std::string_view text);

}  // namespace engine
