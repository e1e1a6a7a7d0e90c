#pragma once
// The waiting text of a page being opened. OpenUrl shows it and starts the
// desktop's launcher; the text goes once the launcher has returned and the
// text has stood kLeastShownMs, whichever comes later, so that a launcher
// that returns at once neither leaves the text over the table for its whole
// time nor makes it flash unseen. A launcher that never returns leaves the
// text to its own end (kTextSeconds); a return after that hides nothing,
// since the dialog may show another text by then; so does a return once
// another text has been shown or hidden. Only the latest launch counts. UI
// thread; the launcher's worker only posts its return.
#include "platform/qt/MessageLayer.h"

#include <cstdint>
#include <functional>

class CUrlLaunchWait : public platform::MessageTarget {
public:
    // wParam: the launch's number (Begin's result).
    static constexpr platform::UINT WM_LAUNCH_RETURNED = platform::WM_USER + 33305;
    static constexpr uint32_t kLeastShownTimerId = 1;
    static constexpr uint32_t kTextEndTimerId = 2;
    static constexpr uint32_t kLeastShownMs = 500;
    static constexpr int kTextSeconds = 15;

    // textChanges counts the waiting dialog's texts shown and hidden so far;
    // hideText hides the text it shows.
    CUrlLaunchWait(std::function<uint64_t()> textChanges, std::function<void()> hideText);
    ~CUrlLaunchWait() override;

    // The text has just been shown and a launcher is about to start: its
    // number, for the launcher's return.
    platform::WPARAM Begin();

    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                std::unique_ptr<platform::MessagePayload> payload) override;
    void OnTimer(uint32_t nIDEvent) override;

private:
    void StopTimers();
    void HideWhenDue();

    std::function<uint64_t()> m_textChanges;
    std::function<void()> m_hideText;
    platform::WPARAM m_nLaunch = 0;
    // textChanges as the launch's text went up.
    uint64_t m_nOwnText = 0;
    bool m_bWaiting = false;
    bool m_bReturned = false;
    bool m_bLeastShown = false;
};
