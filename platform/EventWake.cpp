#include "platform/EventWake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

int OpenEventWake()
{
    return eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

void SignalEventWake(int fd)
{
    uint64_t one = 1;
    // A full counter is still readable: a failed write loses nothing.
    [[maybe_unused]] ssize_t n = write(fd, &one, sizeof(one));
}

void DrainEventWake(int fd)
{
    uint64_t nCount = 0;
    [[maybe_unused]] ssize_t n = read(fd, &nCount, sizeof(nCount));
}

}  // namespace platform
