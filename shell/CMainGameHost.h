#pragma once
// The application's side of the game object (IMJGameHost): the game ini,
// how the client entered, the room and hall words, the running game, the
// main window, the seat panel and the table pane's turn-clock timer. Kept
// apart from CMainApp so that its names do not meet the application's own
// bases. UI thread only.
#include "mahjong/IMJGameHost.h"

class CMainApp;

class CMainGameHost : public IMJGameHost {
public:
    explicit CMainGameHost(CMainApp &app) : m_app(app) {}

    std::string GetGameIniPath() const override;
    bool GetEnteredAsPlayer() const override;
    bool TestRoomOptionEx2() const override;
    int32_t GetHallParam9() const override;
    bool IsGameRunning() const override;
    bool HasMainWindow() const override;
    void QuitProgram() override;
    void LoadSeats() override;
    void RefreshSeatPanel() override;
    // The eight words of the table snapshot after the flower counts: the
    // last-hand amounts of chairs 0-3, then their running totals. Only the
    // enter and game-data replies fill them; no push changes them.
    void CopyScoresToScorePane() override;
    uint32_t GetClockTimerId() const override;
    void FlashMainWindow() override;
    CMJGameConnection *GetConnection() override;
    uint32_t GetMyUserId() const override;
    uint32_t GetRoomId() const override;
    int32_t GetTableNo() const override;
    std::string GetShortName() const override;
    std::string GetProgramDir() const override;
    std::string GetSeatDisplayName(int32_t nChair) const override;
    void ShowTimedBox(const std::string &gbkText, int nSeconds, uint32_t dwStyle) override;
    void HandPlayerStarted(std::span<const uint8_t> record) override;
    bool GetSeatCaption(int32_t nSeat, std::string &gbkCaption, bool &bHighlight) const override;

private:
    CMainApp &m_app;
};
