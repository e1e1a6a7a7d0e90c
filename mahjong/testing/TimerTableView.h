#pragma once
// The table pane's part a game needs when it runs on the timer service: a
// window whose timers the service runs and hands to the game, as the shell's
// table view does, and an application side whose one-second clock runs on
// that window.
#include "mahjong/CMainGame.h"
#include "mahjong/IMainTableView.h"
#include "mahjong/testing/FakeMJGameHost.h"
#include "platform/qt/MessageLayer.h"
#include "platform/qt/TimerService.h"

class TimerTableView : public platform::MessageTarget, public IMainTableView {
public:
    TimerTableView() { SetMainTableView(this); }
    ~TimerTableView() override { SetMainTableView(nullptr); }

    void OnTimer(uint32_t nIDEvent) override
    {
        if (m_pGame != nullptr)
            m_pGame->OnTimer(nIDEvent);
    }
    void InvalidateRect(const engine::Rect &) override {}
    void SetCapture() override {}
    void ReleaseCapture() override {}
    engine::EnginePoint GetCursorPos() const override { return {}; }
    void SetTimer(uint32_t dwId, uint32_t dwPeriodMs) override { platform::SetTimer(GetHandle(), dwId, dwPeriodMs); }
    void KillTimer(uint32_t dwId) override { platform::KillTimer(GetHandle(), dwId); }

    CMainGame *m_pGame = nullptr;
};

class TimedGameHost : public FakeMJGameHost {
public:
    explicit TimedGameHost(TimerTableView &view) : m_view(view) {}
    void StartClockTimer() override { m_view.SetTimer(GetClockTimerId(), 1000); }

private:
    TimerTableView &m_view;
};
