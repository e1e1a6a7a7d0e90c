/*
 * Answers lookups from m_records and adds a text entry to the call log for each action, so a test
 * can check what happened and in what order. Records go out as UserRecord pointers that really
 * point at FakeUserRecord slots, and come back through Fake() to be read or changed. The lookups
 * by id or chair leave no log entry.
 */
#include "net/testing/FakeNotifyApp.h"

#include "net/channel/ZelByteReader.h"

bool FakeNotifyApp::IsUnwelcomeUser(uint32_t dwUserId) const
{
    // Unused slots have id 0, so 0 is never matched; without that test the first empty slot would
    // answer.
    for (const auto &record : m_records)
        if (record.dwUserId == dwUserId && dwUserId != 0)
            return record.bUnwelcome;
    return false;
}

UserRecord *FakeNotifyApp::FindUserRecord(uint32_t dwUserId)
{
    for (auto &record : m_records)
        if (record.dwUserId == dwUserId && dwUserId != 0)
            return Opaque(record);
    return nullptr;
}

UserRecord *FakeNotifyApp::GetSeatRecord(int32_t nChair)
{
    // Seats are slots 0 to 7; the onlookers in slots 8 to 71 are reached by user id through
    // FindUserRecord.
    if (nChair < 0 || nChair >= 8)
        return nullptr;
    return Opaque(m_records[static_cast<size_t>(nChair)]);
}

void FakeNotifyApp::ClearUserRecord(UserRecord &record)
{
    // Logged before the reset, which would turn the id in the entry into 0.
    m_log.Add("app.ClearUserRecord(" + std::to_string(Fake(record).dwUserId) + ")");
    Fake(record) = FakeUserRecord{};
}

// The fake's wire form: word 0 the user id, word 3 the table, word 4 the chair.
void FakeNotifyApp::UserRecordFromWire(UserRecord &record, std::span<const uint8_t, kWireUserRecordBytes> wire)
{
    // Score, silver, level and the unwelcome mark keep their old values. Id 31 gives the name
    // "u31"; byte offsets 12 and 16 are words 3 and 4.
    FakeUserRecord &fake = Fake(record);
    fake.dwUserId = ZelLoadU32(wire.data());
    fake.nTableNo = static_cast<int32_t>(ZelLoadU32(wire.data() + 12));
    fake.nChair = static_cast<int32_t>(ZelLoadU32(wire.data() + 16));
    fake.strName = "u" + std::to_string(fake.dwUserId);
    m_log.Add("app.UserRecordFromWire(" + std::to_string(fake.dwUserId) + ")");
}

void FakeNotifyApp::UpdateUserRecord(UserRecord &record, const PlayerUpdateItem &item)
{
    // Id, table, chair and name stay as they were; the log entry takes its id from the record and
    // the rest from the item.
    FakeUserRecord &fake = Fake(record);
    fake.nScore = item.nScore;
    fake.nSilver = item.nSilver;
    fake.nLevelId = item.nLevelId;
    fake.strLevelTitle = item.strLevelTitle;
    m_log.Add("app.UpdateUserRecord(" + std::to_string(fake.dwUserId) + "," + std::to_string(item.nScore) + "," +
              std::to_string(item.nSilver) + "," + std::to_string(item.nLevelId) + "," + item.strLevelTitle + ")");
}

void FakeNotifyApp::SetTablePlayers(std::span<const uint8_t> payload)
{
    m_log.Add("app.SetTablePlayers(" + std::to_string(payload.size()) + ")");
}

void FakeNotifyApp::LoadPortrait(const UserRecord &record)
{
    m_log.Add("app.LoadPortrait(" + std::to_string(Fake(record).dwUserId) + ")");
}

std::string FakeNotifyApp::GetUserName(uint32_t dwUserId) const
{
    for (const auto &record : m_records)
        if (record.dwUserId == dwUserId && dwUserId != 0)
            return record.strName;
    return {};
}

std::string FakeNotifyApp::GetSeatDisplayName(int32_t nChair) const
{
    if (nChair < 0 || nChair >= 8)
        return {};
    // An empty seat has an empty name, the same result as a chair out of range.
    return m_records[static_cast<size_t>(nChair)].strName;
}

void FakeNotifyApp::ShowTimedMessage(const std::string &strText, const std::string &strButton1,
                                     const std::string &strButton2, int nSeconds, uint32_t dwStyle, int nExtraHeight)
{
    m_log.Add("app.ShowTimedMessage(" + strText + "|" + strButton1 + "|" + strButton2 + "|" +
              std::to_string(nSeconds) + "|" + std::to_string(dwStyle) + "|" + std::to_string(nExtraHeight) + ")");
}

void FakeNotifyApp::ShowTimedLinkMessage(const std::string &strText, const std::string &strButton1,
                                         const std::string &strButton2, const std::string &strLink, int nSeconds,
                                         uint32_t dwStyle)
{
    m_log.Add("app.ShowTimedLinkMessage(" + strText + "|" + strButton1 + "|" + strButton2 + "|" + strLink + "|" +
              std::to_string(nSeconds) + "|" + std::to_string(dwStyle) + ")");
}

void FakeNotifyApp::PlaySound(int32_t nSoundId, uint32_t dwFlags)
{
    m_log.Add("app.PlaySound(" + std::to_string(nSoundId) + "," + std::to_string(dwFlags) + ")");
}

void FakeNotifyApp::ShowWaitText(const char *pszText)
{
    // Building a string from a null pointer is undefined, so null is logged as the word null.
    m_log.Add(std::string("app.ShowWaitText(") + (pszText ? pszText : "null") + ")");
}

void FakeNotifyApp::SetRankingText(const std::string &strText)
{
    m_strRankingText = strText;
    m_log.Add("app.SetRankingText(" + strText + ")");
}
