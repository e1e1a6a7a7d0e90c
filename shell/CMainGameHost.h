#pragma once
// The application's side of the game object (IMJGameHost): the game ini,
// how the client entered, the room and hall words, the running game, the
// main window, the seat panel and the table pane's turn-clock timer. Kept
// apart from CMainApp so that its names do not meet the application's own
// bases. UI thread only.
#include "mahjong/IMJGameHost.h"
#include "shell/ISettlementGame.h"

class CMainApp;

// It is also the settlement dialog's side of the game.
class CMainGameHost : public IMJGameHost, public ISettlementGame {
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
    bool IsConnectionLost() const override;
    uint32_t GetMyUserId() const override;
    uint32_t GetRoomId() const override;
    int32_t GetTableNo() const override;
    std::string GetShortName() const override;
    std::string GetProgramDir() const override;
    std::string GetSeatDisplayName(int32_t nChair) const override;
    void ShowTimedBox(const std::string &gbkText, int nSeconds, uint32_t dwStyle) override;
    void HandPlayerStarted(std::span<const uint8_t> record) override;
    bool GetSeatCaption(int32_t nSeat, std::string &gbkCaption, bool &bHighlight) const override;
    uint32_t GetRoomOptions() const override;
    void SetLeastTableWidth(int32_t nWidth) override;

    // ---- turn flow ----
    uint32_t GetSeatUserId(int32_t nChair) const override;
    std::string GetMachineUniqueId() const override;
    bool IsSilent() const override;
    std::string GetSeatVoiceDir(int32_t nSeat) const override;
    void AddChatText(const std::string &strMarkup) override;
    void AddHandScore(int32_t nChair, int32_t nAmount) override;
    void RefillScoreNames(bool bResetTotals) override;
    void OpenSettlement(std::span<const int32_t> result, std::span<const uint8_t> seatRecords) override;
    void ClearSeatMarks() override;
    void StartClockTimer() override;

    // ISettlementGame
    int32_t GetTableWidth() const override;
    int32_t GetTableHeight() const override;
    void OnSettlementClosed() override;

private:
    CMainApp &m_app;
};
