#pragma once
// What the game object asks of the table pane: repainting, the mouse
// capture, the cursor and the pane's window timers. The main frame installs
// its table pane with SetMainTableView once the pane exists and removes it
// before the pane goes; without one, GetMainTableView gives null and every
// caller does nothing. UI thread only.
#include "engine/core/EngineGeometry.h"
#include "engine/core/Rect.h"

#include <cstdint>

class IMainTableView {
public:
    virtual ~IMainTableView() = default;

    // Rectangles in the pane's client coordinates.
    virtual void InvalidateRect(const engine::Rect &rect) = 0;
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    // The cursor in the pane's client coordinates.
    virtual engine::EnginePoint GetCursorPos() const = 0;
    // A running timer of the same id is replaced.
    virtual void SetTimer(uint32_t dwId, uint32_t dwPeriodMs) = 0;
    virtual void KillTimer(uint32_t dwId) = 0;
};

// The table pane of the main window, or null.
IMainTableView *GetMainTableView();
void SetMainTableView(IMainTableView *pView);
