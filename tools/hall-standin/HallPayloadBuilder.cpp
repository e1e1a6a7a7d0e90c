/*
 * Builds the hall's payloads in plain form and encrypts them. The Make functions fill zeroed
 * records, BuildTableSnapshot lays such records end to end, and EncryptForProgram turns plain
 * bytes into what a frame carries.
 */
#include "tools/hall-standin/HallPayloadBuilder.h"

#include "net/channel/ZelCipher.h"
#include "platform/GbkText.h"
#include "tools/server-standin/StandinPlayerStart.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kBlockBytes = 16;
// The room's area, which the room's messages name before the room.
constexpr std::u8string_view kAreaName = u8"练习区";

template <size_t N>
void PutText(char (&field)[N], const std::string &strText)
{
    // Clearing first and copying at most N - 1 bytes keeps a zero at the end: a field of 8 takes 7
    // bytes of text.
    std::memset(field, 0, N);
    std::memcpy(field, strText.data(), std::min(strText.size(), N - 1));
}

void Append(std::vector<uint8_t> &out, const std::vector<uint8_t> &bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

std::vector<uint8_t> EncryptForProgram(std::span<const uint8_t> plain)
{
    std::vector<uint8_t> padded(plain.begin(), plain.end());
    // Rounds up to whole blocks with zeros: 20 bytes become 32, 16 stay 16, none stay none.
    padded.resize((plain.size() + kBlockBytes - 1) / kBlockBytes * kBlockBytes, 0);
    uint32_t nLength = 0;
    std::vector<uint8_t> out(padded.size() + kBlockBytes);
    if (ZelCipher::Process(kHallPayloadKey.data(), 128, padded, out.data(), &nLength,
                           kZelFlagCipher | kZelFlagForward) != 1)
        return {};
    // Drops the spare block that the output buffer had beyond the padded input.
    out.resize(padded.size());
    return out;
}

UserRecord MakeHallUser(int32_t nUserId, const std::string &strGbkName, int32_t nChair, int32_t nLookOn)
{
    UserRecord record {};
    record.nUserId = nUserId;
    PutText(record.szName, strGbkName);
    record.nChair = nChair;
    record.nLookOn = nLookOn;
    // Spreads ids from 0 up over 0 to 7: 100001 gives 1.
    record.nPortraitId = nUserId % 8;
    record.nSilver = StandinPlayerStart::kSilver;
    record.nLevelId = StandinPlayerStart::kLevelId;
    PutText(record.szLevelTitle, platform::Gbk(StandinPlayerStart::kLevelTitle));
    return record;
}

RoomInfo MakeHallRoom(const std::string &strGbkRoomName)
{
    RoomInfo room {};
    PutText(room.szRoomName, strGbkRoomName);
    PutText(room.szAreaName, platform::Gbk(kAreaName));
    room.nNoticePeriod = 600;
    return room;
}

std::vector<uint8_t> BuildTableSnapshot(const RoomInfo &room, int32_t nTableNo, const std::vector<UserRecord> &seated,
                                        const std::vector<UserRecord> &lookers, const std::string &strTitles)
{
    TableInfo table {};
    table.nTableNo = nTableNo;
    // Taken from the lists, so the counts match the records that follow.
    table.nSeatedCount = int32_t(seated.size());
    table.nLookerCount = int32_t(lookers.size());
    std::vector<uint8_t> out = RecordBytes(room);
    Append(out, RecordBytes(table));
    for (const UserRecord &record : seated)
        Append(out, RecordBytes(record));
    for (const UserRecord &record : lookers)
        Append(out, RecordBytes(record));
    if (room.nHasLevelTitles != 0) {
        // The list has a fixed size: shorter titles are filled up with zeros, longer ones cut.
        // MakeHallRoom leaves nHasLevelTitles at 0, so a caller must set it to get the list.
        std::vector<uint8_t> titles(kLevelTitleListBytes, 0);
        std::copy_n(strTitles.begin(), std::min(strTitles.size(), titles.size()), titles.begin());
        Append(out, titles);
    }
    return out;
}
