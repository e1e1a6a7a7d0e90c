#pragma once
// A table pane that records what the game object asks of it. It installs
// itself as the main table view for its lifetime.
#include "mahjong/IMainTableView.h"

#include <map>
#include <vector>

class FakeMainTableView : public IMainTableView {
public:
    FakeMainTableView() { SetMainTableView(this); }
    ~FakeMainTableView() override { SetMainTableView(nullptr); }
    FakeMainTableView(const FakeMainTableView &) = delete;
    FakeMainTableView &operator=(const FakeMainTableView &) = delete;

    void InvalidateRect(const engine::Rect &rect) override { m_invalidated.push_back(rect); }
    void SetCapture() override { m_bCaptured = true; }
    void ReleaseCapture() override
    {
        m_bCaptured = false;
        ++m_nReleases;
    }
    engine::EnginePoint GetCursorPos() const override { return m_cursor; }
    void SetTimer(uint32_t dwId, uint32_t dwPeriodMs) override { m_timers[dwId] = dwPeriodMs; }
    void KillTimer(uint32_t dwId) override { m_timers.erase(dwId); }

    std::vector<engine::Rect> m_invalidated;
    bool m_bCaptured = false;
    int m_nReleases = 0;
    engine::EnginePoint m_cursor;
    std::map<uint32_t, uint32_t> m_timers;
};
