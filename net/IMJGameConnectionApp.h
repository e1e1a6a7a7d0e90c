#pragma once
// What the mahjong request layer needs of the application beyond the
// generic accessors: the game object and the network check.
#include "net/IGameConnectionApp.h"
#include "net/IServerMessageQueue.h"

class IMJGameConnectionApp : public IGameConnectionApp {
public:
    // Null while there is no game object.
    virtual IServerMessageQueue *GetGame() = 0;
    // The network check after a failed waited move: it runs inside the
    // request, on the UI thread, and must not destroy the game object under
    // its caller (closing the window is posted, not done in place).
    virtual bool RecoverConnection() = 0;
};
