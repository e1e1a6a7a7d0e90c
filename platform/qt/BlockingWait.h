#pragma once
// The UI thread's wait for a reply, with the waiting dialog kept alive.
//
// The wait runs in slices of at most 20 ms. Between slices the UI thread
// processes events without user input, under an application event filter
// that keeps our own logic from running inside the wait:
// - our posted messages are held in their order and posted again, still in
//   that order, when the outermost wait ends; those addressed to the
//   registered waiting dialog or its children pass, so its texts show;
// - each of our window timers that falls due during the wait fires once
//   afterwards, after the held messages (the dialog's own timers pass);
// - user input stays queued in the window system until the wait ends;
// - painting and Qt's own machinery (socket notifiers, its internal timers
//   and events) pass, so a download in flight finishes.
// Waits nest; only the end of the outermost one releases what was held.
//
// Everything here is for the UI thread (the thread of the QApplication);
// elsewhere Wait only polls and the pump does nothing.
#include <cstdint>
#include <functional>

class QWidget;

namespace platform {

class BlockingWait {
public:
    // Waits until done() returns true (true) or uTimeoutMs has passed
    // (false). done() is checked after every slice.
    static bool Wait(const std::function<bool()> &done, uint32_t uTimeoutMs);

    // One pass of the wait's event processing, for a wait loop that lives in
    // a Qt-free library. What it holds is released once the UI thread gets
    // back to its event loop.
    static void Pump();

    // Makes Pump the hook that Qt-free libraries call through RunWaitPump.
    static void InstallWaitPump();

    // The dialog whose events (and whose children's) pass during a wait;
    // nullptr for none. The registration ends when the dialog is destroyed.
    static void RegisterWaitingDialog(QWidget *pDialog);

    // Ends the current slice early; any thread. For waiters whose condition
    // is set without posting anything.
    static void Wake();

    static bool IsWaiting();
};

}  // namespace platform
