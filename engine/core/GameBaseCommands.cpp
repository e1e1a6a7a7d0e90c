// The system commands that need the host, and the chat debug commands.
#include "engine/core/GameBase.h"
#include "engine/core/GameHostDriver.h"
#include "engine/core/GameHostWindow.h"
#include "engine/core/InputDispatcher.h"
#include "engine/resource/EngineShell.h"
#include "engine/resource/ResourceManager.h"

#include <cstdio>
#include <cstring>

namespace engine {

namespace {

// The pointer tools work this far in from each edge of the screen.
constexpr int32_t kEdgeMargin = 10;

}  // namespace

// The meaning of message.param depends on the command: an input state for the pointer tools, an
// engine block for the cursor image. The pointer tools return 1 even when no state was found, and
// so does an unknown command; hover refresh and cursor image return 0.
uint32_t GameBase::OnHostSystemCommand(const EngineMessage &message)
{
    const InputState *pState = m_core.GetInputStateParam(message.param);
    switch (message.dwCommand) {
    case kCommandPointerInfo:
        if (pState != nullptr)
            PrintPointerInfo(*pState);
        return 1;
    case kCommandDragToPointer:
        if (pState != nullptr)
            DragEntityToPointer(*pState);
        return 1;
    case kCommandRefreshHover:
        if (InputDispatcher *pDispatcher = GetInputDispatcher())
            pDispatcher->RefreshHover();
        return 0;
    case kCommandCursorImage: {
        // The name travels in an engine block; read no further than it.
        uint32_t dwSize = m_resources.GetMemResSize(reinterpret_cast<const void *>(message.param));
        // A size of 0 means there is no block to read, and the cursor stays as it is.
        if (dwSize != 0) {
            const char *pszName = reinterpret_cast<const char *>(message.param);
            // strnlen stops at the terminator or at the end of the block: an 8-byte block holding
            // "arrow" and a terminator gives 5 characters, one without a terminator gives all 8.
            SetCursorImage(std::string(pszName, strnlen(pszName, dwSize)));
        }
        return 0;
    }
    case kCommandEdgeScroll:
        if (pState != nullptr)
            EdgeScroll(*pState);
        return 1;
    case kCommandHook91:
        return OnSystemCommand91(message.param);
    case kCommandHook92:
        return OnSystemCommand92();
    case kCommandResetButtonFrame:
    case kCommandPopupText:
        return RunWidgetCommand(message);
    default:
        return 1;
    }
}

void GameBase::PrintPointerInfo(const InputState &state)
{
    if (m_pHost == nullptr)
        return;
    // The longest line, with two 11-character coordinates, takes 38 characters and a terminator,
    // so 64 bytes hold either text.
    char szLine[64];
    std::snprintf(szLine, sizeof szLine, "MousePoint:(%d,%d)\r\n", state.nX, state.nY);
    m_pHost->GetWindow().AddChatText(szLine);
    std::snprintf(szLine, sizeof szLine, "GetObject:%u\r\n", state.dwHoveredControl);
    m_pHost->GetWindow().AddChatText(szLine);
}

void GameBase::DragEntityToPointer(const InputState &state)
{
    // The hovered id may name no control, and a control may have no entity; both cases end in the
    // one test below.
    GameControl *pControl = m_core.GetControl(state.dwHoveredControl);
    GameEntity *pEntity = pControl != nullptr ? pControl->GetEntity() : nullptr;
    if (pEntity == nullptr)
        return;
    // MoveTo takes layer coordinates while the pointer is in screen coordinates, so the position
    // is converted first.
    EnginePoint point = pEntity->ScreenToLayer(state.nX, state.nY);
    pEntity->MoveTo(point.x, point.y);
    pEntity->Refresh();
}

void GameBase::EdgeScroll(const InputState &state)
{
    // Scrolling needs a control under the pointer; elsewhere the edges do nothing.
    if (m_core.GetControl(state.dwHoveredControl) == nullptr)
        return;
    int32_t view[kViewWords] {};
    m_pRenderer->GetViewInfo(view);
    int32_t w = view[kViewScreenWidth], h = view[kViewScreenHeight];
    int32_t x = state.nX, y = state.nY, s = m_settings.nMouseSpeed;
    IGameHostWindow *pWindow = m_pHost != nullptr ? &m_pHost->GetWindow() : nullptr;
    // Puts the cursor back on the inner border of the margin, then scrolls by the mouse speed.
    // Without a host the cursor stays put but the view still scrolls.
    auto scroll = [&](int32_t nCursorX, int32_t nCursorY, int32_t dx, int32_t dy) {
        if (pWindow != nullptr)
            pWindow->SetCursorPos(m_nOriginX + nCursorX, m_nOriginY + nCursorY);
        m_pRenderer->ScrollBy(dx, dy);
    };
    // Each edge on its own: a corner scrolls both ways.
    if (w - kEdgeMargin < x && x <= w)
        scroll(w - kEdgeMargin, y, s, 0);
    if (0 <= x && x < kEdgeMargin)
        scroll(kEdgeMargin, y, -s, 0);
    if (0 <= y && y < kEdgeMargin)
        scroll(x, kEdgeMargin, 0, -s);
    if (h - kEdgeMargin < y && y <= h)
        scroll(x, h - kEdgeMargin, 0, s);
}

// Returns 1 when the text was a command and 0 when it was not. The whole text has to match, case
// and spaces included, so "/showfps " with a trailing space is not taken.
uint32_t GameBase::OnDebugCommand(const std::string &gbkText)
{
    struct Command {
        const char *pszText;
        // The lambdas capture nothing, which lets them convert to plain function pointers in a
        // static table; the game therefore comes in as an argument.
        void (*pfnRun)(GameBase &);
    };
    // Exact texts, tried in this order.
    static const Command kCommands[] = {
        {"/showsystem", [](GameBase &game) { game.ShowSystemStats(); }},
        {"/logon", [](GameBase &game) { game.m_bLogOn = 1; }},
        {"/logoff", [](GameBase &game) { game.m_bLogOn = 0; }},
        {"/showfps", [](GameBase &game) { game.m_bShowFps = 1; }},
        {"/hidefps", [](GameBase &game) { game.m_bShowFps = 0; }},
        {"/invalidate need", [](GameBase &game) { game.SetFullScreenInvalidate(0); }},
        {"/invalidate fullscreen", [](GameBase &game) { game.SetFullScreenInvalidate(1); }},
        {"/show invalidatearea", [](GameBase &game) { game.m_bShowInvalidArea = 1; }},
        {"/hide invalidatearea", [](GameBase &game) { game.m_bShowInvalidArea = 0; }},
        {"/endgame", [](GameBase &) { RequestQuit(); }},
        {"/showgameset", [](GameBase &game) { game.ShowScreenSettings(); }},
        {"/starquill", [](GameBase &game) { game.OnHiddenCommand(); }},
    };
    for (const Command &command : kCommands) {
        if (gbkText == command.pszText) {
            command.pfnRun(*this);
            return 1;
        }
    }
    return 0;
}

}  // namespace engine
