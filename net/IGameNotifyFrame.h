#pragma once
// What the notification layers need of the main frame: its panes (each may
// be absent), its active flag, and the two ways a push takes the window
// down. UI thread only.
#include <string>

class IGameChatView;
class IGamePlayerView;
class IGameTableView;
class IGameRankingView;

class IGameNotifyFrame {
public:
    virtual ~IGameNotifyFrame() = default;

    virtual IGameChatView *GetChatView() = 0;
    virtual IGamePlayerView *GetPlayerView() = 0;
    virtual IGameTableView *GetTableView() = 0;
    virtual IGameRankingView *GetRankingView() = 0;

    // While set the frame sends request 201020 every 60 s and acts on the
    // hall's table commands; push 211000 clears it.
    virtual void SetActive(bool bActive) = 0;
    virtual void BringToForeground() = 0;
    // A modal box with an OK button (GBK text); returns when it is closed.
    virtual void ShowModalMessage(const std::string &strText) = 0;
    // Ends the program at once: no close confirmation, no second report.
    // The frame goes away after the current dispatch, never inside it.
    virtual void DestroyNow() = 0;
};
