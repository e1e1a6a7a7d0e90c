#include "shell/ChatMarkup.h"

#include "platform/GbkText.h"

#include <limits>

namespace {

// Where the value of a key starts inside the tag, or npos when the key is
// not an item: only its first occurrence counts, and only right after '<',
// ',' or a blank.
size_t FindItemValue(std::string_view tag, std::string_view key)
{
    size_t nAt = tag.find(key);
    if (nAt == std::string_view::npos || nAt == 0)
        return std::string_view::npos;
    char chBefore = tag[nAt - 1];
    if (chBefore != '<' && chBefore != ',' && chBefore != ' ')
        return std::string_view::npos;
    return nAt + key.size();
}

// f=, l= and e= run to the next ',' after the key, else to the tag's '>'.
// The tag ends at its first '>', so a value never reaches into the text.
std::string_view ReadTextValue(std::string_view tag, size_t nValue)
{
    size_t nEnd = tag.find(',', nValue);
    if (nEnd == std::string_view::npos)
        nEnd = tag.size() - 1;
    return tag.substr(nValue, nEnd - nValue);
}

void ApplyEffects(std::string_view letters, const ChatMarkupOptions &options, ChatRun &run)
{
    for (char ch : letters) {
        switch (ch) {
        case 'u': run.dwEffects |= kChatUnderline; break;
        case 'b': run.dwEffects |= kChatBold; break;
        case 'i': run.dwEffects |= kChatItalic; break;
        case 'l':
            if (options.bLinksEnabled)
                run.dwEffects |= kChatLink;
            break;
        case 'p': run.bSign = true; break;
        default: break;
        }
    }
}

void ParseTag(std::string_view tag, const ChatMarkupOptions &options, ChatRun &run)
{
    run.bTagged = true;
    if (size_t n = FindItemValue(tag, "s="); n != std::string_view::npos) {
        int32_t nHeight = ParseChatNumber(tag.substr(n));
        // A height of zero or below would make the text vanish or the font
        // invalid; no peer can mean it.
        if (nHeight > 0)
            run.nHeight = nHeight;
    }
    if (run.nHeight > options.nSizeCap)
        run.nHeight = options.nSizeCap;
    if (size_t n = FindItemValue(tag, "c="); n != std::string_view::npos)
        run.crColor = static_cast<uint32_t>(ParseChatNumber(tag.substr(n)));
    if (size_t n = FindItemValue(tag, "f="); n != std::string_view::npos)
        run.strFace = platform::GbkTruncate(ReadTextValue(tag, n), kChatFaceBytes);
    if (size_t n = FindItemValue(tag, "l="); n != std::string_view::npos)
        run.strLink = platform::GbkTruncate(ReadTextValue(tag, n), kChatLinkBytes);
    if (size_t n = FindItemValue(tag, "e="); n != std::string_view::npos)
        ApplyEffects(ReadTextValue(tag, n), options, run);
    if (size_t n = FindItemValue(tag, "z="); n != std::string_view::npos) {
        run.bHasFace = true;
        run.nFace = ParseChatNumber(tag.substr(n, kChatFaceDigits));
    }
}

// A '<' that opens a tag, not the first of a doubled pair.
bool IsTagOpener(std::string_view text, size_t nAt)
{
    return text[nAt] == '<' && (nAt + 1 >= text.size() || text[nAt + 1] != '<');
}

// The next tag opener from nFrom on, skipping doubled pairs whole.
size_t FindTagOpener(std::string_view text, size_t nFrom)
{
    for (size_t n = text.find('<', nFrom); n != std::string_view::npos; n = text.find('<', n + 2)) {
        if (IsTagOpener(text, n))
            return n;
    }
    return std::string_view::npos;
}

// The piece's text with each doubled '<' as one. Inside a piece every '<'
// after the first byte is half of a pair, as pieces are cut at the others.
std::string UnescapeText(std::string_view text)
{
    std::string strOut;
    strOut.reserve(text.size());
    for (size_t n = 0; n < text.size(); ++n) {
        strOut.push_back(text[n]);
        if (text[n] == '<' && n + 1 < text.size() && text[n + 1] == '<')
            ++n;
    }
    return strOut;
}

ChatRun ParsePiece(std::string_view piece, bool bOpensTag, const ChatMarkupOptions &options)
{
    ChatRun run;
    run.nHeight = kChatDefaultHeight;
    run.strFace = GetChatDefaultFace();
    size_t nClose = bOpensTag ? piece.find('>') : std::string_view::npos;
    // A '<' of text before the '>' leaves the tag open, as a '<' there
    // always did: the piece is text.
    if (nClose != std::string_view::npos && piece.find("<<", 1) < nClose)
        nClose = std::string_view::npos;
    if (nClose == std::string_view::npos) {
        run.strText = UnescapeText(piece);
        return run;
    }
    ParseTag(piece.substr(0, nClose + 1), options, run);
    run.strText = UnescapeText(piece.substr(nClose + 1));
    return run;
}

}  // namespace

const std::string &GetChatDefaultFace()
{
    static const std::string strFace = platform::Gbk(u8"宋体");
    return strFace;
}

int32_t ParseChatNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        bNegative = text[i++] == '-';
    // Accumulated in 64 bits and clamped per digit, so a long digit run
    // saturates instead of overflowing.
    constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    int64_t nValue = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        nValue = nValue * 10 + (text[i] - '0');
        if (nValue > kLimit)
            nValue = kLimit;
    }
    if (bNegative)
        return static_cast<int32_t>(-nValue);
    return static_cast<int32_t>(nValue > kLimit - 1 ? kLimit - 1 : nValue);
}

std::vector<ChatRun> ParseChatMarkup(std::string_view text, const ChatMarkupOptions &options)
{
    std::vector<ChatRun> runs;
    size_t nStart = 0;
    while (nStart < text.size()) {
        const bool bOpensTag = IsTagOpener(text, nStart);
        size_t nNext = FindTagOpener(text, bOpensTag ? nStart + 1 : nStart);
        if (nNext == std::string_view::npos)
            nNext = text.size();
        runs.push_back(ParsePiece(text.substr(nStart, nNext - nStart), bOpensTag, options));
        nStart = nNext;
    }
    return runs;
}
