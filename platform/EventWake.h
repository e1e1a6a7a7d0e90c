#pragma once
// The wake-up descriptor of a worker that waits in poll(): an eventfd that
// another thread signals to end the wait at once. Non-blocking and closed on
// exec; the owner closes it.
namespace platform {

// A new descriptor, or -1 when none could be made.
int OpenEventWake();
// Makes the descriptor readable; safe from any thread.
void SignalEventWake(int fd);
// Takes every pending signal, so the next poll() waits again.
void DrainEventWake(int fd);

}  // namespace platform
