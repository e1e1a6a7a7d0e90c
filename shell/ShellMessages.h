#pragma once
// Window messages the shell's own parts send each other.
#include "platform/qt/MessageLayer.h"

// The skin button of the frame's caption was pressed; the payload is a
// SkinButtonRect with the button's rectangle in frame coordinates.
constexpr platform::UINT WM_FRAME_SKINMENU = platform::WM_USER + 804;

// The start message: to the panes after entering the table.
constexpr platform::UINT WM_GAME_START = platform::WM_USER + 33201;
// The text for the chat input (ValuePayload<std::string> of GBK); always sent.
constexpr platform::UINT WM_GAME_CHATINPUT = platform::WM_USER + 33206;
// The look-on request pop-up to its owner: wParam the onlooker, lParam 1 allow, 0 forbid.
constexpr platform::UINT WM_PLAYER_LOOKONPERMIT = platform::WM_USER + 33402;
// The exit answer pop-up to its owner: wParam the asker, lParam 1 agree, 0 refuse.
constexpr platform::UINT WM_PLAYER_EXITANSWER = platform::WM_USER + 35104;
