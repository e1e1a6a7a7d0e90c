#pragma once
// The text style shared by the text renderer and plane entities: nineteen
// 32-bit words, kept in this layout because planes copy it whole.
#include <cstdint>
#include <string_view>

namespace engine {

// The face name holds at most 31 bytes and its terminating NUL.
constexpr size_t kTextFaceBytes = 32;

struct TextStyle {
    char szFace[kTextFaceBytes] = {};
    uint32_t dwColor = 0;      // COLORREF: red in the low byte, then green, then blue
    int32_t nSize = 0;         // em height in pixels
    int32_t nCellWidth = 0;    // advance of a two-byte character, kept equal to the size
    int32_t nWeight = 0;       // 400 normal, 700 bold
    int32_t nPitch = 0;        // extra pixels before each glyph but a line's first (twice for two bytes)
    int32_t nRowSpace = 0;     // extra pixels between lines
    int32_t nLeftMargin = 0;
    int32_t nRightMargin = 0;
    int32_t nAutoWrap = 0;
    int32_t nUnderline = 0;
    int32_t nItalic = 0;

    std::string_view GetFace() const;
    // Keeps at most 31 bytes and never the first half of a two-byte character.
    void SetFace(std::string_view gbkFace);
};

static_assert(sizeof(TextStyle) == 19 * sizeof(uint32_t));

}  // namespace engine
