/*
 * Measures a name in the engine's cells and returns it unchanged when it fits the room; otherwise
 * a second pass keeps whole characters from the front and closes with an ellipsis.
 */
#include "mahjong/PlateCaption.h"

#include "platform/GbkText.h"

#include <algorithm>
#include <cstddef>

namespace {

// The engine's cells: a two-byte character fills one, other bytes half.
int32_t CellWidth(uint8_t byte, int32_t nFontSize)
{
    // An odd size rounds the half cell up: at 13 a single byte takes 7 pixels.
    return platform::IsGbkLeadByte(byte) ? nFontSize : (nFontSize + 1) / 2;
}

// A lead byte that ends the text counts as one byte, so the loops never step past the end.
size_t CharLength(std::string_view text, size_t nAt)
{
    return platform::IsGbkLeadByte(uint8_t(text[nAt])) && nAt + 1 < text.size() ? 2 : 1;
}

}  // namespace

PlateCaption FitPlateCaption(std::string_view gbkText, int32_t nFontSize, int32_t nRoom)
{
    // A name is a C string to the system: a NUL ends it.
    gbkText = gbkText.substr(0, gbkText.find('\0'));
    nFontSize = std::max(nFontSize, 1);
    int32_t nWhole = 0;
    for (size_t i = 0; i < gbkText.size(); i += CharLength(gbkText, i))
        nWhole += CellWidth(uint8_t(gbkText[i]), nFontSize);
    if (nWhole <= nRoom)
        return {std::string(gbkText), nWhole};
    static const std::string strEllipsis = platform::Gbk(u8"…");
    const int32_t nEllipsis = nFontSize;
    PlateCaption caption;
    for (size_t i = 0; i < gbkText.size();) {
        const size_t nLength = CharLength(gbkText, i);
        const int32_t nCell = CellWidth(uint8_t(gbkText[i]), nFontSize);
        // The ellipsis is reserved before each character. Four two-byte characters at size 12 need
        // 48; with room 40 two stay, and the width is 24 + 12 = 36.
        if (caption.nWidth + nCell + nEllipsis > nRoom)
            break;
        caption.strText.append(gbkText.substr(i, nLength));
        caption.nWidth += nCell;
        i += nLength;
    }
    caption.strText += strEllipsis;
    caption.nWidth += nEllipsis;
    return caption;
}
