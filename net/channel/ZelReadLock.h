#pragma once
// The channel's read lock: whoever holds it reads the socket and runs the
// frame assembler. Timed, because a requester may only wait a slice for it
// (a server's worker holds it while it sleeps in the receive). Built on a
// mutex and a condition variable rather than std::timed_mutex, whose timed
// wait on the steady clock is a call that ThreadSanitizer does not see: it
// then takes the lock's holders for racing readers.
//
// Meets the standard's timed-lockable requirements, for std::unique_lock.
#include <chrono>
#include <condition_variable>
#include <mutex>

class ZelReadLock {
public:
    void lock();
    bool try_lock();
    bool try_lock_for(std::chrono::milliseconds wait);
    void unlock();

private:
    std::mutex m_lock;
    std::condition_variable m_released;
    bool m_bHeld = false;
};
