#pragma once
// The hall's portrait pictures "<id>_0.bmp" in its portrait folder, and the
// program's fallbacks when a user's picture is missing or does not load.
#include <QPixmap>
#include <cstdint>
#include <string>

// The side of a portrait as the panes and dialogs show it.
inline constexpr int kPortraitSize = 32;
// The colour a portrait bitmap leaves clear, RGB(0, 128, 128).
inline constexpr uint32_t kPortraitMask = 0x808000;

// Null when the file is missing or is no picture.
QPixmap LoadPortraitBitmap(const std::string &strPortraitDir, int32_t nPortraitId);
// The program's default portrait bitmap resource (the pop-up's) and icon
// (the details dialog's); a drawn figure when the resource file is missing.
QPixmap LoadDefaultPortrait(int nResourceId);
