#pragma once
// The table pane's hooks for table events. UI thread only.
struct UserRecord;

class IGameTableView {
public:
    virtual ~IGameTableView() = default;

    virtual void OnPlayerEnter(UserRecord &record) = 0;
    virtual void OnPlayerLeave(UserRecord &record) = 0;
    virtual void OnTablePlayers() = 0;
    // Also the pane's reset after a hand.
    virtual void OnGameAborted() = 0;
    virtual void OnHandEnded() = 0;
    // The discard push, by the application's view mode (1: drawn view).
    virtual void OnDiscardGdi() = 0;
    virtual void OnDiscard() = 0;
};
