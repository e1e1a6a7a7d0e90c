#pragma once
// Menu descriptions: the program's menus as text files of the menu
// resources, one file per menu. A description reads like a menu template:
//
//     # comment
//     popup "playerlist"
//         item 1900 "hello"
//         separator
//         item 1901 "详细信息" grayed
//     end
//
// Texts are UTF-8 in double quotes, with \" \\ and \t (the tab before an
// accelerator) as escapes. An item may end with the words grayed, disabled,
// checked and radio. A popup holds at least one item and is closed by
// "end". Parsing gives the records a template would hold, in order, with
// MF_END on the last item of each level.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct MenuTemplateItem {
    uint32_t nOption = 0;  // MF_ flags; MF_POPUP items carry no id
    uint32_t nId = 0;
    std::string strText;  // UTF-8
};

enum class MenuParseResult {
    Ok,
    BadLine,       // unknown word, bad number or text, or words after the item
    BadNesting,    // "end" without a popup, a popup left open, an empty level
    TooLarge,      // past the caps on items, depth or text length
};

// Cap of the nesting of popups, items and text length: far above any menu
// of the program, low enough that a wild file cannot build a huge menu.
constexpr size_t kMaxMenuDepth = 8;
constexpr size_t kMaxMenuItems = 1024;
constexpr size_t kMaxMenuTextBytes = 256;

MenuParseResult ParseMenuDescription(std::string_view text, std::vector<MenuTemplateItem> &items);
