#pragma once
// The table pane that hosts the engine. The host widget underneath already
// drives the engine on the platform's timers (frame, input and the game's
// own), forwards input and paints the engine's picture; this layer adds the
// shell's side: the start message, the one-second turn-clock timer and the
// explicit clean-up in the close sequence. Keys reach the engine once: the
// view forwards its own keys through its normal handling and has no child
// that could hand them on a second time. UI thread only.
#include "engine/qt/GameHostWidget.h"
#include "mahjong/IMainTableView.h"
#include "net/IGameTableView.h"

#include <cstdint>

class CMainSeatPanel;

class CZQGameTableView : public engine::GameHostWidget, public IGameTableView, public IMainTableView {
public:
    explicit CZQGameTableView(QWidget *pParent = nullptr);

    // The turn clock's one-second timer; the game's OnTimer gets its ticks.
    virtual uint32_t GetSecondTimerId() const { return kSecondTimerId; }
    void StartSecondTimer();
    void StopSecondTimer();
    bool IsSecondTimerRunning() const { return m_bSecondTimerRunning; }

    // The engine's clean-up with the timers, at the point of the close
    // sequence where the system destroyed the view; safe twice.
    void CleanupEngine();
    // The hall watchdog's quit leaves the engine as it is: no clean-up (and
    // so none of the game's exit writes) runs when the widget goes.
    void ForgetEngine();

    uint64_t GetStartSequence() const { return m_nStartSequence; }
    // The application's seat panel; null without this game's application.
    virtual CMainSeatPanel *GetSeatPanel() const;

    // The table events: the seat plates follow who sits where (the seat
    // panel redraws them through the game); the rest of the drawing comes
    // with the game; a hand that ends or is called off stops the turn clock.
    // A player who sat down: his name on his seat's plate.
    void OnPlayerEnter(UserRecord &record) override;
    // A player who got up: his seat's plate is left empty.
    void OnPlayerLeave(UserRecord &record) override;
    // New players or chairs for everyone: every plate is read again.
    void OnTablePlayers() override;
    void OnGameAborted() override { StopSecondTimer(); }
    void OnHandEnded() override {}
    void OnDiscardGdi() override {}
    void OnDiscard() override {}

    // IMainTableView: the game's repaints, capture, cursor and timers go
    // through the same window as the engine's own.
    void InvalidateRect(const engine::Rect &rect) override { engine::GameHostWidget::InvalidateRect(rect); }
    void SetCapture() override { grabMouse(); }
    void ReleaseCapture() override { releaseMouse(); }
    using engine::GameHostWidget::GetCursorPos;
    engine::EnginePoint GetCursorPos() const override;
    void SetTimer(uint32_t dwId, uint32_t dwPeriodMs) override { engine::GameHostWidget::SetTimer(dwId, dwPeriodMs); }
    void KillTimer(uint32_t dwId) override { engine::GameHostWidget::KillTimer(dwId); }

    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                std::unique_ptr<platform::MessagePayload> payload) override;
    void OnTimer(uint32_t nIDEvent) override;

protected:
    void paintEvent(QPaintEvent *pEvent) override;

private:
    static constexpr uint32_t kSecondTimerId = 1000;

    bool m_bSecondTimerRunning = false;
    uint64_t m_nStartSequence = 0;
};
