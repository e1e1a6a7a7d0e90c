/*
 * Answers the own-record lookup, the chair lookups for two players and the recovery call from
 * fields a test sets.
 */
#include "net/testing/FakeConnectionApp.h"

#include "net/channel/ZelByteReader.h"

const UserRecord *FakeConnectionApp::FindUserRecord(uint32_t dwUserId) const
{
    if (!m_bHasOwnRecord || dwUserId != m_dwMyUserId)
        return nullptr;
    return reinterpret_cast<const UserRecord *>(m_ownRecord.data());
}

void FakeConnectionApp::UserRecordToWire(std::span<uint8_t, kWireUserRecordBytes> wire, const UserRecord &record) const
{
    // Only the fake's own record ever comes back here.
    if (reinterpret_cast<const uint32_t *>(&record) != m_ownRecord.data())
        return;
    // With the default words the wire form starts 25, 0x5151, 0xA002, 0xA003, at 4 bytes each.
    for (size_t n = 0; n < kWireUserRecordBytes / 4; ++n)
        ZelStoreU32(wire.data() + n * 4, n < 2 ? m_ownRecordWords[n] : kWireFillBase + static_cast<uint32_t>(n));
}

int32_t FakeConnectionApp::GetUserChair(uint32_t dwUserId) const
{
    // The own id is tested first, so it wins if a test gives both players the same id.
    if (dwUserId == m_dwMyUserId)
        return m_nMyChair;
    return dwUserId == m_dwOtherUserId ? m_nOtherChair : -1;
}

bool FakeConnectionApp::RecoverConnection()
{
    ++m_nRecoverCalls;
    return m_bRecoverResult;
}
