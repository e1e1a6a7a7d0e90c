#pragma once
// The application services the seat and rule classes call: the own chair,
// the screen, the table pane's size, seat names, built-in sounds and the log.
// The shell implements it; tests use testing/FakeRuleHost.h. Called on the UI
// thread only.
#include <cstdint>
#include <string>
#include <string_view>

class IRuleHost {
public:
    virtual ~IRuleHost() = default;

    virtual int32_t GetMyChair() const = 0;
    // True when the screen is at most 600 pixels high.
    virtual bool IsSmallScreen() const = 0;
    virtual int32_t GetScreenWidth() const = 0;
    virtual int32_t GetScreenHeight() const = 0;
    // The table pane's client size as the main frame recorded it.
    virtual int32_t GetTablePaneWidth() const = 0;
    virtual int32_t GetTablePaneHeight() const = 0;
    // GBK name of the player in that chair ("" for an empty chair).
    virtual std::string GetSeatName(int32_t nChair) const = 0;
    // Plays a built-in sound resource; silent under the Silence setting.
    virtual void PlaySound(int32_t nSoundId, uint32_t dwFlags) = 0;
    // One line for the daily log.
    virtual void WriteLog(std::string_view line) = 0;
};
