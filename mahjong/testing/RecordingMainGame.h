/*
 * Cuts the game off at the operations it overrides: each adds a line to m_calls and does not go on
 * to the base class, so what a timer or message handler triggers can be read as a list of texts.
 * Code that is not overridden still runs for real and reaches these methods through virtual calls.
 */
#pragma once
// This game's object with the operations of the later table parts recorded
// instead of run, and the onlooker state open to the test.
#include "mahjong/CMainGame.h"

#include <string>
#include <vector>

class RecordingMainGame : public CMainGame {
public:
    using CMainGame::CMainGame;

    // Read from the field on each call, so a test can switch between player and onlooker in
    // mid-game.
    bool IsOnlooker() const override { return m_bLooker; }
    void ResetScene() override { Note("reset scene"); }
    void RefreshTable() override { Note("refresh table"); }
    void RefreshRows(int32_t nRows) override { Note("refresh rows " + std::to_string(nRows)); }
    void LayoutToolbar() override { Note("layout toolbar"); }
    void ShowReadyIcons() override { Note("ready icons"); }
    void UnbindAllTiles() override { Note("unbind tiles"); }
    // The flag selects the text, so a test looks for "show panels" or "hide panels" rather than a
    // number.
    void ShowPlayPanels(bool bShow) override { Note(bShow ? "show panels" : "hide panels"); }
    void ToggleAutoPlay() override { Note("toggle auto-play"); }
    void ShowStartButton() override { Note("start button"); }
    void ShowSeeCardsButton() override { Note("see-cards button"); }
    void StartWaitingAnimation() override { Note("waiting animation"); }
    void ShowWaitingFrame(int32_t nFrame) override { Note("waiting frame " + std::to_string(nFrame)); }
    void EnableSeeCardsButton() override { Note("enable see cards"); }
    void OnTakeOverDelay() override { Note("take-over delay"); }
    void OnTakeOverTimer(uint32_t dwTimerId) override { Note("take-over " + std::to_string(dwTimerId)); }
    void ClockStep() override { Note("clock step"); }
    void AutoPlayTick() override { Note("auto-play tick"); }
    uint32_t OnAnimationCommand(const engine::EngineMessage &m) override { return Route("animation", m); }
    uint32_t OnTileCommand(const engine::EngineMessage &m) override { return Route("tile", m); }
    uint32_t OnUiCommand(const engine::EngineMessage &m) override { return Route("ui", m); }
    uint32_t OnCallbackCommand(const engine::EngineMessage &m) override { return Route("callback", m); }

    // Test switches for the timers' guards.
    void SetTimer8Running(bool bRunning) { m_dwTimer8 = bRunning ? 8 : 0; }
    // Writes the base class's own counter, which lets a test start at a chosen count without
    // playing through the time-outs before it.
    void SetTimeOuts(int32_t n) { m_nTimeOuts = n; }

    bool m_bLooker = false;
    std::vector<std::string> m_calls;

private:
    void Note(std::string text) { m_calls.push_back(std::move(text)); }
    uint32_t Route(const char *router, const engine::EngineMessage &m)
    {
        // The router's name comes first, so the same command number stays distinct by route: 5
        // gives "tile 5" or "ui 5".
        Note(std::string(router) + " " + std::to_string(m.dwCommand));
        return 1;
    }
};
