/*
 * Turns the text of one markup tag into a kind and a list of name and value items. ParseMarkupTag
 * lower-cases a copy, checks its head for a script or comment tag, and otherwise reads names and
 * values in turn. The token readers share one position, passed by reference, so each call goes on
 * where the last one stopped. ParseMarkupInt stands apart and turns a value into a number.
 */
#include "engine/render/TextMarkup.h"

#include <algorithm>
#include <limits>

#include "engine/resource/EngineText.h"

namespace engine {

std::string ReadTagHead(std::string_view text, size_t &nPos, char stop)
{
    while (nPos < text.size() && text[nPos] == ' ')
        ++nPos;
    size_t nStart = nPos;
    while (nPos < text.size() && text[nPos] != '>' && text[nPos] != stop)
        ++nPos;
    return std::string(text.substr(nStart, nPos - nStart));
}

std::string ReadTagName(std::string_view text, size_t &nPos)
{
    while (nPos < text.size() && (text[nPos] == ' ' || text[nPos] == ';'))
        ++nPos;
    size_t nStart = nPos;
    // Spaces before a name are skipped but those after it stay, so "size =5" yields "size " with
    // its space.
    while (nPos < text.size() && text[nPos] != '>' && text[nPos] != '=' && text[nPos] != ';')
        ++nPos;
    return std::string(text.substr(nStart, nPos - nStart));
}

std::string ReadTagValue(std::string_view text, size_t &nPos)
{
    // Every '=' before the value is skipped, but a later one belongs to it: "=a=b" gives "a=b".
    while (nPos < text.size() && (text[nPos] == ' ' || text[nPos] == '='))
        ++nPos;
    size_t nStart = nPos;
    while (nPos < text.size() && text[nPos] != '>' && text[nPos] != ';')
        ++nPos;
    return std::string(text.substr(nStart, nPos - nStart));
}

MarkupTag ParseMarkupTag(std::string_view tagText)
{
    MarkupTag tag;
    tag.text = std::string(tagText);
    ToLowerGbk(tag.text);
    size_t nPos = 0;
    std::string head = ReadTagHead(tag.text, nPos, ':');
    if (head == "script") {
        tag.eKind = TagKind::Script;
        return tag;
    }
    if (head == "//") {
        tag.eKind = TagKind::Comment;
        return tag;
    }
    // The head was only a look ahead; the items are read from the start again.
    nPos = 0;
    while (nPos < tag.text.size()) {
        size_t nItemStart = nPos;
        TagItem item;
        item.name = ReadTagName(tag.text, nPos);
        bool bLast = nPos >= tag.text.size();
        if (!bLast)
            item.value = ReadTagValue(tag.text, nPos);
        // A trailing ';' adds a last item with an empty name and value.
        tag.items.push_back(std::move(item));
        // Only a '>' inside the text stops both readers; the renderer never passes one.
        if (bLast || nPos == nItemStart)
            break;
    }
    return tag;
}

int32_t ParseMarkupInt(std::string_view text)
{
    size_t nPos = 0;
    while (nPos < text.size() && (text[nPos] == ' ' || (text[nPos] >= '\t' && text[nPos] <= '\r')))
        ++nPos;
    bool bNegative = false;
    if (nPos < text.size() && (text[nPos] == '+' || text[nPos] == '-'))
        bNegative = text[nPos++] == '-';
    // Past this magnitude every further digit keeps the value saturated.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t nValue = 0;
    for (; nPos < text.size() && text[nPos] >= '0' && text[nPos] <= '9'; ++nPos)
        nValue = std::min<int64_t>(nValue * 10 + (text[nPos] - '0'), kLimit);
    if (bNegative)
        return static_cast<int32_t>(-nValue);
    // 2147483648 is reachable only with a minus sign; without one it becomes 2147483647.
    return static_cast<int32_t>(std::min<int64_t>(nValue, kLimit - 1));
}

}  // namespace engine
