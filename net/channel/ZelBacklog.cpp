/*
 * Counts the bytes of messages still in use and signals a descriptor once there is room again. A
 * ticket adds its bytes through Take when built and hands them back through Give once, from
 * Release or its destructor; a move passes that duty to the new ticket without touching the count.
 */
#include "net/channel/ZelBacklog.h"

#include <unistd.h>

#include "platform/EventWake.h"

ZelBacklog::ZelBacklog(size_t nCapBytes) : m_nCapBytes(nCapBytes), m_nWakeFd(platform::OpenEventWake()) {}

ZelBacklog::~ZelBacklog()
{
    if (m_nWakeFd >= 0)
        close(m_nWakeFd);
}

void ZelBacklog::Take(size_t nBytes)
{
    const size_t nNow = m_nBytes.fetch_add(nBytes, std::memory_order_acq_rel) + nBytes;
    size_t nPeak = m_nPeakBytes.load(std::memory_order_relaxed);
    // A failed exchange reloads nPeak, so the loop ends once this count is stored or another
    // thread has recorded one at least as high.
    while (nNow > nPeak && !m_nPeakBytes.compare_exchange_weak(nPeak, nNow, std::memory_order_relaxed)) {
    }
}

// Only the ticket that crosses the cap downwards signals, so a draining
// window costs one wake-up per pause, not one per message.
void ZelBacklog::Give(size_t nBytes)
{
    const size_t nBefore = m_nBytes.fetch_sub(nBytes, std::memory_order_acq_rel);
    // With a cap of 100, a drop from 120 to 90 signals; one from 90 to 60 does not.
    if (m_nWakeFd >= 0 && nBefore >= m_nCapBytes && nBefore - nBytes < m_nCapBytes)
        platform::SignalEventWake(m_nWakeFd);
}

ZelBacklogTicket::ZelBacklogTicket(std::shared_ptr<ZelBacklog> pBacklog, size_t nBytes)
    : m_pBacklog(std::move(pBacklog)), m_nBytes(m_pBacklog ? nBytes : 0)
{
    if (m_pBacklog)
        m_pBacklog->Take(m_nBytes);
}

ZelBacklogTicket::ZelBacklogTicket(ZelBacklogTicket &&other) noexcept
    : m_pBacklog(std::move(other.m_pBacklog)), m_nBytes(other.m_nBytes)
{
    other.m_nBytes = 0;
}

ZelBacklogTicket &ZelBacklogTicket::operator=(ZelBacklogTicket &&other) noexcept
{
    if (this != &other) {
        Release();
        m_pBacklog = std::move(other.m_pBacklog);
        m_nBytes = other.m_nBytes;
        other.m_nBytes = 0;
    }
    return *this;
}

ZelBacklogTicket &ZelBacklogTicket::operator=(const ZelBacklogTicket &other)
{
    // The target gives up its own bytes and takes none from the source.
    if (this != &other)
        Release();
    return *this;
}

void ZelBacklogTicket::Release()
{
    if (m_pBacklog)
        m_pBacklog->Give(m_nBytes);
    m_pBacklog.reset();
    m_nBytes = 0;
}
