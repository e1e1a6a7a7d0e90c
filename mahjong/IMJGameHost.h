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
    // The connection to the game server is gone (lost or closed).
    virtual bool IsConnectionLost() const { return false; }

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

    // ---- turn flow: identity, voices, panes, settlement ----
    // 0 for an empty chair or one outside the table.
    virtual uint32_t GetSeatUserId(int32_t nChair) const = 0;
    // GBK, at most 31 bytes.
    virtual std::string GetMachineUniqueId() const = 0;
    // [GAMESET] Silence: no voices and no built-in sounds.
    virtual bool IsSilent() const = 0;
    // The seat panel's voice folder of a relative seat, with its trailing
    // separator; "" for a seat outside 0-3.
    virtual std::string GetSeatVoiceDir(int32_t nSeat) const = 0;
    // One chat line (markup, GBK), added synchronously.
    virtual void AddChatText(const std::string &strMarkup) = 0;
    // The score pane: one hand's amount of a chair (the pane repaints when
    // its score list shows), and its names refilled from the seats.
    virtual void AddHandScore(int32_t nChair, int32_t nAmount) = 0;
    virtual void RefillScoreNames(bool bResetTotals) = 0;
    // Copies the 413 result words and the four 176-byte seat records into
    // the settlement dialog and opens it over the table pane.
    virtual void OpenSettlement(std::span<const int32_t> result, std::span<const uint8_t> seatRecords) = 0;
    // The dealer and ready marks of all four seats in the seat panel.
    virtual void ClearSeatMarks() = 0;
    // Starts the table pane's one-second clock timer afresh (id 10000).
    virtual void StartClockTimer() = 0;

    // ---- table scene ----
    // The room's first option word (bit 8: a joker room).
    virtual uint32_t GetRoomOptions() const { return 0; }
    // The narrowest table pane (pixels) that shows the widest row the layout
    // places whole, given whenever the tile size is chosen; the main window
    // holds its table pane to it.
    virtual void SetLeastTableWidth(int32_t /*nWidth*/) {}
};
