/*
 * Turns payload bytes into records. DecryptHallMessage supplies plain bytes for the hall's
 * parsers, and each parser compares the size with its layout before LoadRecord copies anything.
 * The output object is written only after those checks, so a refused payload leaves the caller's
 * old contents in place. ParseTableSnapshot demands every record its counts claim, whereas
 * ParseTablePlayers accepts a body with fewer and keeps the whole ones.
 */
#include "shell/HallPayloads.h"

#include "net/channel/ZelByteReader.h"
#include "net/channel/ZelCipher.h"
#include "shell/ShellText.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kAesBlockBytes = 16;
constexpr uint32_t kHallKeyBits = 128;
constexpr int kMaxLevelTitles = 60;
constexpr size_t kTablePlayersIdsOffset = 12;

// Copies with memcpy because a record may start at an offset that is not aligned for T. There is
// no size check here: the caller must have made sure that sizeof(T) bytes are present.
template <class T>
T LoadRecord(std::span<const uint8_t> bytes)
{
    T value;
    std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
}

std::vector<uint8_t> RunHallDecrypt(std::span<const uint8_t> in)
{
    // The cipher reads whole blocks: give it a padded copy so a partial tail
    // never makes it read past the caller's bytes.
    std::vector<uint8_t> padded((in.size() + kAesBlockBytes - 1) / kAesBlockBytes * kAesBlockBytes, 0);
    // The size is rounded up to whole blocks: 20 bytes give a buffer of 32, the last 12 left zero.
    std::copy(in.begin(), in.end(), padded.begin());
    uint32_t nOutLength = 0;
    // This first call has no output buffer and only obtains the length that sizes out; the second
    // call fills it.
    ZelCipher::Process(kHallPayloadKey.data(), kHallKeyBits, padded, nullptr, &nOutLength,
                       kZelFlagCipher | kZelFlagReverse);
    std::vector<uint8_t> out(nOutLength);
    if (ZelCipher::Process(kHallPayloadKey.data(), kHallKeyBits, padded, out.data(), &nOutLength,
                           kZelFlagCipher | kZelFlagReverse) != 1)
        return {};
    return out;
}

}  // namespace

std::vector<uint8_t> DecryptHallMessage(std::span<const uint8_t> cipher)
{
    if (cipher.empty())
        return {};
    std::vector<uint8_t> plain = RunHallDecrypt(cipher);
    // Without this test the resize below would fill a short result up with zeros and pass them on
    // as plain data.
    if (plain.size() < cipher.size())
        return {};
    plain.resize(cipher.size());
    return plain;
}

LevelTitleMap ParseLevelTitles(std::span<const uint8_t> list)
{
    // One byte more than the field, so a list that fills it still ends.
    char text[kLevelTitleListBytes + 1] = {};
    std::copy_n(list.begin(), std::min(list.size(), kLevelTitleListBytes), text);
    char *fields[kMaxLevelTitles];
    int nCount = SplitByBar(text, fields, kMaxLevelTitles, nullptr);
    LevelTitleMap titles;
    // A title's position in the list is its level id, counted from 0.
    for (int i = 0; i < nCount && fields[i][0] != '\0'; ++i)
        titles[i] = fields[i];
    return titles;
}

HallParseResult ParseTableSnapshot(std::span<const uint8_t> plain, TableSnapshot &snapshot)
{
    if (plain.size() < kTableSnapshotHeadBytes)
        return HallParseResult::Short;
    RoomInfo room = LoadRecord<RoomInfo>(plain);
    TableInfo table = LoadRecord<TableInfo>(plain.subspan(sizeof(RoomInfo)));
    // Must come before the sum below: converted to 64 bits unsigned, a count of -1 added to 2
    // would wrap round to 1 record.
    if (table.nSeatedCount < 0 || table.nLookerCount < 0)
        return HallParseResult::BadCount;
    // Worked out in 64 bits so that large counts cannot overflow. Two seated, one looker and a
    // title list need 620 + 3 * 320 + 360 = 1940 bytes.
    uint64_t qwRecords = uint64_t(table.nSeatedCount) + uint64_t(table.nLookerCount);
    uint64_t qwNeeded = kTableSnapshotHeadBytes + qwRecords * sizeof(UserRecord);
    if (room.nHasLevelTitles != 0)
        qwNeeded += kLevelTitleListBytes;
    if (plain.size() < qwNeeded)
        return HallParseResult::Short;

    snapshot = TableSnapshot();
    snapshot.room = room;
    snapshot.table = table;
    size_t nOffset = kTableSnapshotHeadBytes;
    for (int32_t i = 0; i < table.nSeatedCount; ++i, nOffset += sizeof(UserRecord)) {
        UserRecord record = LoadRecord<UserRecord>(plain.subspan(nOffset));
        // A record with a chair out of range is dropped, but nOffset still moves past it, so the
        // next one is read from its proper place.
        if (record.nChair >= 0 && size_t(record.nChair) < kSeatRecordCount)
            snapshot.seated.push_back(record);
    }
    for (int32_t i = 0; i < table.nLookerCount; ++i, nOffset += sizeof(UserRecord)) {
        // The loop runs on after the list is full, because nOffset has to end behind the last
        // looker, where the titles begin.
        if (snapshot.lookers.size() < kLookerRecordCount)
            snapshot.lookers.push_back(LoadRecord<UserRecord>(plain.subspan(nOffset)));
    }
    if (room.nHasLevelTitles != 0)
        snapshot.titles = ParseLevelTitles(plain.subspan(nOffset, kLevelTitleListBytes));
    return HallParseResult::Ok;
}

HallParseResult ParseHallUserRecord(std::span<const uint8_t> plain, UserRecord &record)
{
    if (plain.size() < sizeof(UserRecord))
        return HallParseResult::Short;
    record = LoadRecord<UserRecord>(plain);
    return HallParseResult::Ok;
}

HallParseResult ParsePlayerLeft(std::span<const uint8_t> plain, HallPlayerLeft &left)
{
    if (plain.size() < sizeof(HallPlayerLeft))
        return HallParseResult::Short;
    left = LoadRecord<HallPlayerLeft>(plain);
    return HallParseResult::Ok;
}

HallParseResult ParseSignAnswer(std::span<const uint8_t> plain, HallSignAnswer &answer)
{
    if (plain.size() < sizeof(HallSignAnswer))
        return HallParseResult::Short;
    answer = LoadRecord<HallSignAnswer>(plain);
    return HallParseResult::Ok;
}

HallParseResult ParseTablePlayers(std::span<const uint8_t> body, TablePlayers &players)
{
    if (body.size() < kTablePlayersHeadBytes)
        return HallParseResult::Short;
    ZelByteReader reader(body);
    reader.ReadU32();
    players = TablePlayers();
    players.nTableNo = int32_t(reader.ReadU32());
    players.nCount = int32_t(reader.ReadU32());
    // A negative count reads as no players, while players.nCount keeps the value as sent.
    size_t nCount = players.nCount > 0 ? size_t(players.nCount) : 0;
    size_t nIds = std::min(nCount, kTablePlayersMaxIds);
    // The ids stay inside the head already checked: 12 + 13 * 4 is exactly 64 bytes.
    for (size_t i = 0; i < nIds; ++i)
        players.userIds.push_back(int32_t(ZelLoadU32(body.data() + kTablePlayersIdsOffset + 4 * i)));
    size_t nWhole = (body.size() - kTablePlayersHeadBytes) / sizeof(WireUserRecord);
    // With a count of 4 and 300 bytes after the head, two whole records of 136 fit and two are
    // kept. userIds can therefore be longer than records.
    size_t nRecords = std::min({ nCount, kSeatRecordCount, nWhole });
    for (size_t i = 0; i < nRecords; ++i)
        players.records.push_back(
            LoadRecord<WireUserRecord>(body.subspan(kTablePlayersHeadBytes + i * sizeof(WireUserRecord))));
    return HallParseResult::Ok;
}
