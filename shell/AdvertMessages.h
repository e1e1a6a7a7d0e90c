#pragma once
// Messages of the browser controls and the advert panes.
// The start message, WM_GAME_START, is the shell's; the advert panes' carries
// the advert address as a ValuePayload<std::string>.
#include "shell/ShellMessages.h"

// A deferred navigation of a browser control; the payload is the request.
constexpr platform::UINT WM_HTML_NAVREQUEST = platform::WM_USER + 33209;
// An address for the tabbed advert pane's browser (ValuePayload<std::string>).
constexpr platform::UINT WM_ADVERT_NAVIGATE = platform::WM_USER + 33210;
