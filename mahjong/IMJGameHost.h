#pragma once
// What the engine-level game object asks of the application and its panes:
// the game ini, how the client entered the table, the room and hall words
// that choose the start control, the running game, the main window, the
// seat panel, the score pane and the table pane's clock timer. The
// application implements it; tests record the calls. UI thread only.
#include <cstdint>
#include <string>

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
    // A chat-markup line (GBK) for the chat pane; dropped without one.
    virtual void AddChatText(const std::string & /*gbkText*/) {}
};
