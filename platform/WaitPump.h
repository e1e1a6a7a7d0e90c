#pragma once
// The hook a Qt-free library calls between the slices of a blocking wait, so
// that the UI thread keeps painting while it waits for a reply. The owner of
// the event loop installs the pump; until then RunWaitPump does nothing.
// Callers wait in slices of at most 20 ms and call RunWaitPump between them,
// from whatever thread they wait on: the installed pump must itself do
// nothing on a thread it does not serve.
#include <functional>

namespace platform {

// Replaces the installed pump; an empty function removes it.
void SetWaitPump(std::function<void()> pump);

// Runs the installed pump once, if any.
void RunWaitPump();

}  // namespace platform
