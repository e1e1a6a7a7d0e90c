#pragma once
// What the engine-level game object asks of the application and its panes:
// the game ini, how the client entered the table, the room and hall words
// that choose the start control, the running game, the main window, the
// seat panel, the score pane and the table pane's clock timer. The
// application implements it; tests record the calls. UI thread only.
#include <cstdint>
#include <span>
#include <string>

class CMJGameConnection;

class IMJGameHost {
public:
    virtual ~IMJGameHost() = default;

    // Local path of the game's ini file beside the program.
    virtual std::string GetGameIniPath() const = 0;
    // The enter-game reply carried game data for this client as a player.
    virtual bool GetEnteredAsPlayer() const = 0;
    // Bit 0x2 of the room's second option word.
    virtual bool TestRoomOptionEx2() const = 0;
    virtual int32_t GetHallParam9() const = 0;
    virtual bool IsGameRunning() const = 0;
    virtual bool HasMainWindow() const = 0;
    // Leaves the program through the main window's message loop.
    virtual void QuitProgram() = 0;
    virtual void LoadSeats() = 0;
    virtual void RefreshSeatPanel() = 0;
    // The rule object's last-hand amounts and running totals, per chair,
    // into the score pane.
    virtual void CopyScoresToScorePane() = 0;
    // The table pane's current one-second clock timer id (10000 and up), or
    // 0 while none runs.
    virtual uint32_t GetClockTimerId() const = 0;

    // ---- own moves and auto-play ----
    // Flashes the main window once when it is not the foreground window.
    virtual void FlashMainWindow() {}

    // ---- tile bindings, commands and table furniture ----
    // The game-server connection; null while there is none.
    virtual CMJGameConnection *GetConnection() = 0;
    virtual uint32_t GetMyUserId() const = 0;
    virtual uint32_t GetRoomId() const = 0;
    virtual int32_t GetTableNo() const = 0;
    // The game's short name (GBK), the first part of screenshot names.
    virtual std::string GetShortName() const = 0;
    // The program's directory as the file system names it (UTF-8), ending
    // with '/'.
    virtual std::string GetProgramDir() const = 0;
    // GBK display name of the player in that chair.
    virtual std::string GetSeatDisplayName(int32_t nChair) const = 0;
    // A count-down box with "确定" and "取消" (GBK text).
    virtual void ShowTimedBox(const std::string &gbkText, int nSeconds, uint32_t dwStyle) = 0;
    // The ready push's handler, given a record this client made itself.
    virtual void HandPlayerStarted(std::span<const uint8_t> record) = 0;
    // The seat panel's caption of a relative seat and its highlight; false
    // when there is no panel or no such seat.
    virtual bool GetSeatCaption(int32_t nSeat, std::string &gbkCaption, bool &bHighlight) const = 0;
};
