#pragma once
// Window messages the shell's own parts send each other.
#include "platform/qt/MessageLayer.h"

// The skin button of the frame's caption was pressed; the payload is a
// SkinButtonRect with the button's rectangle in frame coordinates.
constexpr platform::UINT WM_FRAME_SKINMENU = platform::WM_USER + 804;
