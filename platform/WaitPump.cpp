#include "platform/WaitPump.h"

#include <mutex>

namespace platform {

namespace {

std::mutex &PumpMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<void()> &InstalledPump()
{
    static std::function<void()> pump;
    return pump;
}

}  // namespace

void SetWaitPump(std::function<void()> pump)
{
    std::lock_guard lock(PumpMutex());
    InstalledPump() = std::move(pump);
}

void RunWaitPump()
{
    std::function<void()> pump;
    {
        // Copied out so that a pump which waits again (nested) or replaces
        // itself does not run under the lock.
        std::lock_guard lock(PumpMutex());
        pump = InstalledPump();
    }
    if (pump)
        pump();
}

}  // namespace platform
