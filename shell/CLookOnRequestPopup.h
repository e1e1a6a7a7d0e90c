#pragma once
// The sliding pop-up that asks the player whether an onlooker may see the
// own tiles; the answer goes to the owner pane as WM_PLAYER_LOOKONPERMIT.
#include "shell/CRequesterPopup.h"

class CLookOnRequestPopup : public CRequesterPopup {
public:
    CLookOnRequestPopup(IPaneAppHost &host, platform::HWND hOwner, uint32_t dwRequester);
};
