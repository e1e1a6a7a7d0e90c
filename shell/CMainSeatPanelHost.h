#pragma once
// The application's side of the seat panel: the seat records, the rule
// object, the game object's seat rectangles and plates, the classic table
// view's repaint, the skin's bitmaps and the program's folder. Kept apart
// from CMainApp so that its names do not meet the application's own bases.
// UI thread only.
#include "shell/ISeatPanelHost.h"

class CMainApp;

class CMainSeatPanelHost : public ISeatPanelHost {
public:
    explicit CMainSeatPanelHost(CMainApp &app) : m_app(app) {}

    // Null for a chair outside the eight seat records or without a player.
    const UserRecord *GetSeatRecord(int nChair) const override;
    const CGameRule *GetGameRule() const override;
    engine::Rect GetSeatRect(int32_t nSeat) const override;
    void ShowSeatText(int32_t nSeat) override;
    void RedrawTableRect(const engine::Rect &rect) override;
    const QPixmap *GetBitmapRes(const std::string &strName) override;
    std::string GetProgramDir() const override;
    std::string GetGameIniPath() const override;

private:
    CMainApp &m_app;
};
