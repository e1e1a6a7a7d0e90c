#pragma once
// A seat's name as its plate shows it: on one line of the engine's text
// cells (a two-byte character takes a whole cell of the font's size, any
// other byte half of one), cut at a whole character and ended with "…"
// where the whole name would run past the room the plate has.
#include <cstdint>
#include <string>
#include <string_view>

struct PlateCaption {
    std::string strText;  // GBK
    int32_t nWidth = 0;   // in pixels, as the engine lays it out
};

PlateCaption FitPlateCaption(std::string_view gbkText, int32_t nFontSize, int32_t nRoom);
