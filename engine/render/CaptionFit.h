#pragma once
// Fits a short button caption into its box: chooses the font size, the
// pitch between characters, the row space and the left margin so that the
// caption is centred and spread over the box. A caption of two-byte
// characters only may take two rows in a larger font; one that stays too
// small or too wide is shortened with "..". Lengths are GBK bytes, a byte of
// 0x80 or more starting a two-byte character.
#include <cstdint>
#include <string>

#include "engine/core/PlaneDrawing.h"
#include "engine/core/TextStyle.h"

namespace engine {


// Writes the style's size, pitch, row space and left margin and returns the
// pen at which the caption's layout starts. A margin or fixed size of 0 lets
// the function choose it. The caption is shortened in place.
CaptionPen CaptionFit(int32_t nWidth, int32_t nHeight, std::string &caption, TextStyle &style, int32_t nMarginX,
                      int32_t nMarginY, int32_t nFixedSize);

}  // namespace engine
