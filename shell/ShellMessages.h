#pragma once
// Window messages the shell's own parts send each other.
#include "platform/qt/MessageLayer.h"

// The skin button of the frame's caption was pressed; the payload is a
// SkinButtonRect with the button's rectangle relative to the frame window
// (its outer corner, title bar included).
constexpr platform::UINT WM_FRAME_SKINMENU = platform::WM_USER + 804;

// Closes the main window by its exit order (the system's WM_CLOSE).
constexpr platform::UINT WM_FRAME_CLOSE = 0x0010;
// The start message: to the panes after entering the table; the advert
// pane's carries the advert address as a TextPayload.
constexpr platform::UINT WM_GAME_START = platform::WM_USER + 33201;
constexpr platform::UINT WM_FRAME_SKINCOMMAND = platform::WM_USER + 33204;
// A chat line (markup, TextPayload) for the chat pane; always sent.
constexpr platform::UINT WM_GAME_CHATTEXT = platform::WM_USER + 33205;
// The chat pane's own messages; a text rides as a TextPayload of GBK.
constexpr platform::UINT WM_GAME_CHATCLEAR = platform::WM_USER + 33203;
constexpr platform::UINT WM_GAME_CHATINPUT = platform::WM_USER + 33206;
// wParam: the chosen face number.
constexpr platform::UINT WM_GAME_FACESELECTED = platform::WM_USER + 33207;
// A pressed link: its displayed text as the payload.
constexpr platform::UINT WM_GAME_CHATLINK = platform::WM_USER + 33208;
constexpr platform::UINT WM_FRAME_TABLEREADY = platform::WM_USER + 33301;
constexpr platform::UINT WM_FRAME_ENTERGAME = platform::WM_USER + 33302;
// A finished notice download; the payload is its NoticeDownload.
constexpr platform::UINT WM_FRAME_NOTIFYFILE = platform::WM_USER + 33303;
constexpr platform::UINT WM_FRAME_FREEBLOCK = platform::WM_USER + 33304;
constexpr platform::UINT WM_FRAME_SHOWDETAILS = platform::WM_USER + 33401;
// The look-on request pop-up to its owner: wParam the onlooker, lParam 1 allow, 0 forbid.
constexpr platform::UINT WM_PLAYER_LOOKONPERMIT = platform::WM_USER + 33402;
// The exit answer pop-up to its owner: wParam the asker, lParam 1 agree, 0 refuse.
constexpr platform::UINT WM_PLAYER_EXITANSWER = platform::WM_USER + 35104;
