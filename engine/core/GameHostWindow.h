#pragma once
// What the engine needs of the window that hosts it: window timers by id,
// the cursor (position, shape, and placing it), the window's place on the
// screen, repainting a rectangle and the chat line of the pointer tool. The
// Qt host widget implements it on the platform's timer service; tests use a
// fake. Quitting, the main window's visibility and message boxes go through
// IEngineShell. UI thread only.
#include "engine/core/EngineGeometry.h"
#include "engine/core/SceneRendererInterface.h"

#include <cstdint>
#include <string>

namespace engine {

// System cursor ids the engine asks for.
enum SystemCursor : uint32_t {
    kCursorArrow = 32512,
    kCursorIBeam = 32513,
    kCursorWait = 32514,
    kCursorCross = 32515,
    kCursorSizeAll = 32646,
    kCursorNo = 32648,
    kCursorHand = 32649,
};

class IGameHostWindow {
public:
    virtual ~IGameHostWindow() = default;
    // Setting an id that runs replaces that timer; the window's OnTimer
    // receives the id.
    virtual void SetTimer(uint32_t dwId, uint32_t dwPeriodMs) = 0;
    virtual void KillTimer(uint32_t dwId) = 0;
    // Screen coordinates.
    virtual EnginePoint GetCursorPos() = 0;
    virtual void SetCursorPos(int32_t x, int32_t y) = 0;
    // The window's rectangle on the screen (right and bottom exclusive).
    virtual Rect GetWindowRect() = 0;
    virtual void SetCursorShape(uint32_t dwCursorId) = 0;
    // Repaint without erasing; client coordinates.
    virtual void InvalidateRect(const Rect &rect) = 0;
    // One chat line (GBK markup) for the shell's chat pane.
    virtual void AddChatText(const std::string &gbkText) = 0;
};

}  // namespace engine
