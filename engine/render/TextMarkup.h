#pragma once
// The tags of the engine's text markup: "<name=value;name=value>" lists of
// items, "<//>" comments and "<script:...>" tags. Tags come from the network
// inside player names and chat, so the readers never look past the tag text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The renderer looks for the closing '>' within this many bytes after '<';
// what it hands over is therefore at most 255 bytes.
constexpr size_t kTagSearchBytes = 256;

enum class TagKind { Items, Script, Comment };

struct TagItem {
    std::string name;   // lower-cased
    std::string value;  // lower-cased, empty for an item that ends the tag without one
};

struct MarkupTag {
    TagKind eKind = TagKind::Items;
    std::string text;  // the whole tag text, lower-cased
    std::vector<TagItem> items;
};

// Splits the text between '<' and '>' into its items. An item whose name
// reaches the end of the tag comes without a value and is the last.
MarkupTag ParseMarkupTag(std::string_view tagText);

// The C library's atoi (leading spaces, optional sign, decimal digits up to
// the first other byte), saturated at the limits of 32 bits.
int32_t ParseMarkupInt(std::string_view text);

// Token readers over text from a position; each returns the token and adds
// the bytes it consumed (skipped bytes included, the separator not) to nPos.
std::string ReadTagHead(std::string_view text, size_t &nPos, char stop);
std::string ReadTagName(std::string_view text, size_t &nPos);
std::string ReadTagValue(std::string_view text, size_t &nPos);

}  // namespace engine
