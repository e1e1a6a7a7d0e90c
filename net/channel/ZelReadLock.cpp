/*
 * A flag marks the lock as held, and the inner mutex guards only that flag. The mutex is free
 * during a long hold, so try_lock can answer promptly.
 */
#include "net/channel/ZelReadLock.h"

void ZelReadLock::lock()
{
    std::unique_lock<std::mutex> guard(m_lock);
    m_released.wait(guard, [&] { return !m_bHeld; });
    m_bHeld = true;
}

bool ZelReadLock::try_lock()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_bHeld)
        return false;
    m_bHeld = true;
    return true;
}

bool ZelReadLock::try_lock_for(std::chrono::milliseconds wait)
{
    std::unique_lock<std::mutex> guard(m_lock);
    if (!m_released.wait_for(guard, wait, [&] { return !m_bHeld; }))
        return false;
    m_bHeld = true;
    return true;
}

void ZelReadLock::unlock()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bHeld = false;
    // One waiter is enough, as only one can take the lock.
    m_released.notify_one();
}
