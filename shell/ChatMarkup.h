#pragma once
// The chat markup: GBK text cut into pieces at every '<'. A piece that
// starts with '<' and holds a '>' begins with a tag of comma-separated items
// (s= height in twips, c= COLORREF in decimal, f= face, l= link target,
// e= effect letters, z= emoticon number); "<>" is a tag without items, which
// returns the text after it to the tag defaults. A doubled '<' is one '<' of
// text and opens no piece: outside text goes into a line through
// platform::EscapeChatText, so a name reads as it is in the format of the tag
// before it. A lone '<' without a '>' is text, as ever.
//
// Chat lines arrive from other players unchanged, so every value here is
// hostile input: numbers saturate, sizes are capped, names and targets are
// bounded, and nothing reads past the text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Effect bits of a run, as the letters of e= set them.
enum ChatEffect : uint32_t {
    kChatUnderline = 1,
    kChatBold = 2,
    kChatItalic = 4,
    kChatLink = 8,
};

// One piece of a markup text, ready to append.
struct ChatRun {
    // False: the text keeps the control's default format, and the fields
    // below hold the tag defaults.
    bool bTagged = false;
    int32_t nHeight = 0;  // twips
    uint32_t crColor = 0; // 0x00BBGGRR
    std::string strFace;  // GBK
    std::string strLink;  // GBK, the l= target
    uint32_t dwEffects = 0;
    bool bSign = false;   // e= letter p: sign the address when opened
    // z= of the tag: an emoticon inserted before the text.
    bool bHasFace = false;
    int32_t nFace = 0;
    std::string strText;  // GBK, may be empty
};

struct ChatMarkupOptions {
    // The largest height an s= item may set.
    int32_t nSizeCap = 2000;
    // e= letter l makes a link only while this is set.
    bool bLinksEnabled = true;
};

inline constexpr int32_t kChatDefaultHeight = 180;
// As a face name field of 32 bytes and a link target field of 256 would
// hold them with their terminator.
inline constexpr size_t kChatFaceBytes = 31;
inline constexpr size_t kChatLinkBytes = 255;
// z= reads at most this many characters.
inline constexpr size_t kChatFaceDigits = 3;

// The GBK name of the tag's default face, "宋体".
const std::string &GetChatDefaultFace();

// The runs of a markup text, in order; empty pieces give none.
std::vector<ChatRun> ParseChatMarkup(std::string_view text, const ChatMarkupOptions &options);

// A decimal number as the system reads it (blanks, a sign, digits up to the
// first other character), saturated to 32 bits; 0 without digits.
int32_t ParseChatNumber(std::string_view text);
