/*
 * Tests derive from FacadeTest, whose SetUp builds the clock, renderer, game and host driver but
 * attaches nothing; StartGame does that. A test then drives the engine through Host(),
 * Dispatcher() or m_clock and reads the outcome from the public records of FakeGame and
 * FakeHostWindow. Posted messages reach the game's record through Drain, which returns their
 * command numbers. TearDown takes the parts down in reverse order of use.
 */
#pragma once
// Shared fixture of the facade tests: a host window that records what the
// engine asks of it, a game that records its hooks and messages, and a
// facade attached through the host driver over the stand-in renderer, with a
// manual engine clock and a visible main window.
#include "engine/core/EngineClock.h"
#include "engine/core/GameBase.h"
#include "engine/core/GameHostDriver.h"
#include "engine/core/GameHostWindow.h"
#include "engine/core/InputDispatcher.h"
#include "engine/testing/StandInRenderer.h"
#include "engine/resource/ResourceManager.h"
#include "engine/testing/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine::testing {

// The records only grow, so a test that wants a fresh start clears them itself. Answers come from
// m_cursor and m_windowRect, which a test may set at will.
class FakeHostWindow : public IGameHostWindow {
public:
    // Setting an id again overwrites its period, so the map shows the timers set now, not every
    // call made.
    void SetTimer(uint32_t dwId, uint32_t dwPeriodMs) override { m_timers[dwId] = dwPeriodMs; }
    void KillTimer(uint32_t dwId) override
    {
        m_timers.erase(dwId);
        // Noted even when no such timer was set, so needless kills show up as well.
        m_killed.push_back(dwId);
    }
    EnginePoint GetCursorPos() override { return m_cursor; }
    // Only recorded: m_cursor stays put, and GetCursorPos goes on returning the old position.
    void SetCursorPos(int32_t x, int32_t y) override { m_cursorPlaced.push_back({x, y}); }
    Rect GetWindowRect() override { return m_windowRect; }
    void SetCursorShape(uint32_t dwCursorId) override { m_shapes.push_back(dwCursorId); }
    void InvalidateRect(const Rect &rect) override { m_invalidated.push_back(rect); }
    void AddChatText(const std::string &gbkText) override { m_chat.push_back(gbkText); }

    std::map<uint32_t, uint32_t> m_timers;
    std::vector<uint32_t> m_killed;
    EnginePoint m_cursor {-1, -1};
    std::vector<EnginePoint> m_cursorPlaced;
    // Read as left, top, right, bottom this is 320 by 240, the default size in StartGame. The
    // initial cursor at -1, -1 lies outside it.
    Rect m_windowRect {100, 50, 420, 290};
    std::vector<uint32_t> m_shapes;
    std::vector<Rect> m_invalidated;
    std::vector<std::string> m_chat;
};

// Most hooks add a short text to one journal, so a test can compare the order of calls. Timers,
// messages and frames have records of their own and leave the journal alone.
class FakeGame : public GameBase {
public:
    FakeGame(std::unique_ptr<ISceneRenderer> pRenderer, ResourceManager &resources)
        : GameBase(std::move(pRenderer), resources)
    {
    }

    // A test sets m_dwAttachResult before attaching to choose the answer.
    uint32_t OnAttach() override { return Note("attach", m_dwAttachResult); }
    void ResetSettings() override
    {
        // Noted before the base runs, so anything the base call adds to the journal comes after
        // "reset".
        Note("reset");
        GameBase::ResetSettings();
    }
    void OnBeforeInit() override { Note("before init"); }
    void OnScreenReady() override { Note("screen ready"); }
    void OnLoadCommon() override { Note("load common"); }
    void OnInitGameData() override { Note("init game data"); }
    void OnGameStart() override { Note("game start"); }
    void OnTimer(uint32_t dwTimerId) override { m_timers.push_back(dwTimerId); }
    uint32_t OnMessage(const EngineMessage &message) override
    {
        m_messages.push_back(message);
        // The answer to every message; a test changes m_dwFreeResult to try another.
        return m_dwFreeResult;
    }
    void OnExit() override { Note("exit"); }
    void OnLayout() override { Note("layout"); }
    void OnFrame() override
    {
        // Counted before the hook runs, so the hook sees 1 during the first frame. The hook is
        // tested first because calling an empty std::function throws.
        ++m_nFrames;
        if (m_frameHook)
            m_frameHook();
    }
    void OnMouseEnterView() override { Note("enter view"); }
    void OnMouseLeaveView() override
    {
        Note("leave view");
        GameBase::OnMouseLeaveView();
    }
    // A parameter of 5 is journaled as "91:5". The result 7 differs from the 0 of
    // OnSystemCommand92, so a test can tell which answer came back.
    uint32_t OnSystemCommand91(uintptr_t param) override { return Note("91:" + std::to_string(param), 7); }
    uint32_t OnSystemCommand92() override { return Note("92", 0); }
    void OnHiddenCommand() override { Note("hidden"); }

    // The commands of the messages received since the last call.
    std::vector<uint32_t> TakeCommands()
    {
        std::vector<uint32_t> commands;
        for (const EngineMessage &message : m_messages)
            commands.push_back(message.dwCommand);
        m_messages.clear();
        return commands;
    }

    std::vector<std::string> m_journal;
    std::vector<EngineMessage> m_messages;
    std::vector<uint32_t> m_timers;
    uint32_t m_dwAttachResult = 1;
    uint32_t m_dwFreeResult = 1;
    int m_nFrames = 0;
    std::function<void()> m_frameHook;

private:
    // Returns the given result so that a hook can journal and answer in one expression.
    uint32_t Note(const std::string &text, uint32_t dwResult = 0)
    {
        m_journal.push_back(text);
        return dwResult;
    }
};

class FacadeTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        m_shell.m_bVisible = true;
        // Installed before the game is built, so engine time already comes from the manual clock
        // during construction.
        SetEngineClock(&m_clock);
        ResetLastEngineTime();
        auto pRenderer = std::make_unique<StandInRenderer>();
        // Taken before the move below empties pRenderer. The game owns the renderer, so this
        // pointer is valid only as long as m_pGame lives.
        m_pRenderer = pRenderer.get();
        m_pGame = std::make_unique<FakeGame>(std::move(pRenderer), m_resources);
        m_pHost = std::make_unique<GameHostDriver>(m_window);
    }
    void TearDown() override
    {
        // The driver goes first because it was given a bare pointer to the game. The clock is
        // uninstalled only after both are gone.
        m_pHost.reset();
        m_pGame.reset();
        SetEngineClock(nullptr);
        ResetLastEngineTime();
        ResourceTest::TearDown();
    }

    FakeGame &Game() { return *m_pGame; }
    GameHostDriver &Host() { return *m_pHost; }
    GameCore &Core() { return m_pGame->GetGameCore(); }
    // Dereferenced without a check, so the game must already have its dispatcher.
    InputDispatcher &Dispatcher() { return *m_pGame->GetInputDispatcher(); }

    // Attached, screen of w x h, started; the journal starts empty.
    void StartGame(int32_t nWidth = 320, int32_t nHeight = 240)
    {
        // A failed ASSERT leaves only StartGame, not the test that called it; the test body goes
        // on with an engine that was not started.
        ASSERT_TRUE(Host().AttachEngine(m_pGame.get()));
        Host().OnInitialUpdate(nWidth, nHeight);
        Host().StartEngine(nWidth, nHeight);
        // Only the journal is emptied. Frames, messages, timers and window records from the
        // start-up remain.
        Game().m_journal.clear();
    }
    // A shown, interactive entity of w x h on a layer with a control whose
    // events 1-23 post 1000 + code to the game.
    GameEntity &MakeButton(int32_t x, int32_t y, int32_t nWidth = 40, int32_t nHeight = 20, int32_t nLayer = 3)
    {
        GameEntity *pEntity = Core().CreateEntity(kEntityPlain, "", x, y, nWidth, nHeight, 0.0, 1, 1, 1.0);
        pEntity->Attach(Core().GetRenderer(), nLayer);
        GameControl *pControl = Core().NewControlForEntity(pEntity->GetId(), 0);
        // Event 5 posts 1005, while BindScreenEvents makes the screen's event 5 post 2005, so a
        // command number tells which of the two sent it.
        for (uint32_t dwCode = 1; dwCode <= 23; ++dwCode)
            pControl->SetEvent(dwCode, static_cast<int32_t>(1000 + dwCode), 0, 0);
        pEntity->Refresh();
        return *pEntity;
    }
    // Screen events 1-23 post 2000 + code.
    void BindScreenEvents()
    {
        for (uint32_t dwCode = 1; dwCode <= 23; ++dwCode)
            Game().SetScreenEvent(dwCode, static_cast<int32_t>(2000 + dwCode), 0);
    }
    std::vector<uint32_t> Drain()
    {
        // Dispatching comes first, since messages still queued are not yet in the game's record.
        // Commands received earlier and not yet taken are returned too.
        Game().DispatchMessages();
        return Game().TakeCommands();
    }

    // The clock, resources and window are declared before the game and the driver that refer to
    // them, so they are destroyed after them.
    platform::ManualClock m_clock {1000};
    ResourceManager m_resources;
    FakeHostWindow m_window;
    StandInRenderer *m_pRenderer = nullptr;
    std::unique_ptr<FakeGame> m_pGame;
    std::unique_ptr<GameHostDriver> m_pHost;
};

}  // namespace engine::testing
