#pragma once
// Window messages the shell's own parts send each other.
#include "platform/qt/MessageLayer.h"

// The skin button of the frame's caption was pressed; the payload is a
// SkinButtonRect with the button's rectangle in frame coordinates.
constexpr platform::UINT WM_FRAME_SKINMENU = platform::WM_USER + 804;

// The start message: to the panes after entering the table.
constexpr platform::UINT WM_GAME_START = platform::WM_USER + 33201;
// The chat pane's own messages. A chat line (markup) and the input text ride
// as a ValuePayload<std::string> of GBK; both are always sent, not posted.
constexpr platform::UINT WM_GAME_CHATCLEAR = platform::WM_USER + 33203;
constexpr platform::UINT WM_GAME_CHATTEXT = platform::WM_USER + 33205;
constexpr platform::UINT WM_GAME_CHATINPUT = platform::WM_USER + 33206;
// wParam: the chosen face number.
constexpr platform::UINT WM_GAME_FACESELECTED = platform::WM_USER + 33207;
// A pressed link: its displayed text (GBK) as the payload.
constexpr platform::UINT WM_GAME_CHATLINK = platform::WM_USER + 33208;
