/*
 * Turns hall messages into calls on the application and the target. Each known message is
 * decrypted; all but command 13, which goes on as plain bytes, are then parsed into a local record
 * and dropped if that fails. Snapshots and onlookers go to the application first, and its answer
 * decides whether the target is told.
 */
#include "shell/CHallMessageRouter.h"

#include "shell/CGameApp.h"
#include "shell/HallPayloads.h"

// True means the id is known, not that the message was used: a malformed one also returns true.
bool CHallMessageRouter::OnCopyData(uint32_t dwData, std::span<const uint8_t> cipher)
{
    switch (dwData) {
    case kHallTableSnapshot:
        OnTableSnapshot(DecryptHallMessage(cipher));
        return true;
    case kHallLookerEnter:
        OnLookerEnter(DecryptHallMessage(cipher));
        return true;
    case kHallPlayerLeft:
        OnPlayerLeft(DecryptHallMessage(cipher));
        return true;
    case kHallUserDetails:
        OnUserDetails(DecryptHallMessage(cipher));
        return true;
    case kHallCommand13:
        m_target.OnHallCommand13(DecryptHallMessage(cipher));
        return true;
    default:
        return false;
    }
}

void CHallMessageRouter::OnTableSnapshot(std::span<const uint8_t> plain)
{
    TableSnapshot snapshot;
    if (ParseTableSnapshot(plain, snapshot) != HallParseResult::Ok)
        return;
    if (m_app.SetTableSnapshot(snapshot))
        m_target.OnTableReady();
}

void CHallMessageRouter::OnLookerEnter(std::span<const uint8_t> plain)
{
    UserRecord record;
    if (ParseHallUserRecord(plain, record) != HallParseResult::Ok)
        return;
    // The target gets the application's record, since the local one ends with this call.
    if (const UserRecord *pStored = m_app.AddLooker(record))
        m_target.OnLookerEnter(*pStored);
}

void CHallMessageRouter::OnPlayerLeft(std::span<const uint8_t> plain)
{
    HallPlayerLeft left;
    if (ParsePlayerLeft(plain, left) != HallParseResult::Ok || !m_target.IsInTable())
        return;
    // Both table and hall window must match.
    if (left.nTableNo != m_app.GetTableNo() || uint32_t(left.nHallWindow) != m_app.GetHallWindow())
        return;
    // An onlooker skips only this step; the clock still stops and the quit is reported.
    if (!m_app.IsLookOn())
        m_target.LeaveTable(left.nUserId, left.nChair);
    m_target.StopTableClock();
    m_target.OnPlayerQuit(left);
}

void CHallMessageRouter::OnUserDetails(std::span<const uint8_t> plain)
{
    UserRecord record;
    if (ParseHallUserRecord(plain, record) == HallParseResult::Ok)
        m_target.ShowPlayerDetails(record);
}
