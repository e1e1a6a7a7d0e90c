/*
 * Checks how hall messages are decoded: decryption first, then the table snapshot, the list of
 * level titles and the small fixed-size messages. The builder lays out the bytes a hall would
 * send, the parsers read them back, and the tests compare the fields or the returned
 * HallParseResult. Lengths sit at or just below a limit, since a message that ends early must be
 * refused rather than read past its end.
 */
#include "shell/HallPayloads.h"

#include "platform/GbkText.h"
#include "tools/hall-standin/HallPayloadBuilder.h"

#include <gtest/gtest.h>

namespace {

// Ids count up from nFirstId and chairs repeat 0 to 3, so 70 users from 1000 carry the ids 1000 to
// 1069.
std::vector<UserRecord> MakeUsers(int n, int32_t nFirstId, int32_t nLookOn)
{
    std::vector<UserRecord> users;
    for (int i = 0; i < n; ++i)
        users.push_back(MakeHallUser(nFirstId + i, "u" + std::to_string(i), i % 4, nLookOn));
    return users;
}

TEST(HallPayloads, DecryptTakesAnyLengthAndReadsOnlyWhatArrived)
{
    std::vector<uint8_t> plain(20);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = uint8_t(i + 1);
    std::vector<uint8_t> cipher = EncryptForProgram(plain);
    // Twenty bytes are filled up with zeros to two blocks of 16, which is why the decrypted text
    // is longer than the plain one.
    ASSERT_EQ(cipher.size(), 32u);
    std::vector<uint8_t> padded = plain;
    padded.resize(32, 0);
    EXPECT_EQ(DecryptHallMessage(cipher), padded);
    // A cbData that is not a whole number of blocks: the buffer is exactly
    // that long, so a read past it would be caught.
    std::vector<uint8_t> cut(cipher.begin(), cipher.begin() + 20);
    std::vector<uint8_t> cutPlain = DecryptHallMessage(cut);
    ASSERT_EQ(cutPlain.size(), 20u);
    // Only the first 16 bytes form a whole block in the cut message, so only they are compared;
    // the other four just have to be counted.
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 16, cutPlain.begin()));
    EXPECT_TRUE(DecryptHallMessage({}).empty());
}

TEST(HallPayloads, SnapshotKeepsSeatsByChairAndAtMost64Onlookers)
{
    RoomInfo room = MakeHallRoom("room");
    std::vector<UserRecord> seated = MakeUsers(2, 100, 0);
    // Chairs 9 and -1 lie outside the table, so of the four seated users only ids 100 and 101 come
    // back.
    seated.push_back(MakeHallUser(300, "far", 9));
    seated.push_back(MakeHallUser(301, "neg", -1));
    std::vector<uint8_t> bytes = BuildTableSnapshot(room, 12, seated, MakeUsers(70, 1000, 1));

    TableSnapshot snapshot;
    ASSERT_EQ(ParseTableSnapshot(bytes, snapshot), HallParseResult::Ok);
    EXPECT_EQ(snapshot.table.nTableNo, 12);
    ASSERT_EQ(snapshot.seated.size(), 2u);
    EXPECT_EQ(snapshot.seated[1].nUserId, 101);
    ASSERT_EQ(snapshot.lookers.size(), kLookerRecordCount);
    EXPECT_EQ(snapshot.lookers.back().nUserId, 1063);
}

TEST(HallPayloads, SnapshotShorterThanItsCountsIsRefused)
{
    RoomInfo room = MakeHallRoom("room");
    std::vector<uint8_t> whole = BuildTableSnapshot(room, 1, MakeUsers(2, 100, 0), MakeUsers(1, 500, 1));
    // Set after the first snapshot is built, so that one carries no titles while the next one
    // does.
    room.nHasLevelTitles = 1;
    std::vector<uint8_t> titled = BuildTableSnapshot(room, 1, MakeUsers(2, 100, 0), {}, "a|b");
    std::vector<uint8_t> negative = whole;
    negative[sizeof(RoomInfo) + 12] = 0xFF;  // onlooker count's top byte: negative
    // The count was 1; with both bytes changed it reads as 0xFF0000FF, a negative int32.
    negative[sizeof(RoomInfo) + 15] = 0xFF;
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        HallParseResult expected;
    } cases[] = {
        { "whole", whole, HallParseResult::Ok },
        { "one byte short of the last record", { whole.begin(), whole.end() - 1 }, HallParseResult::Short },
        { "head only", { whole.begin(), whole.begin() + kTableSnapshotHeadBytes }, HallParseResult::Short },
        { "shorter than the head", { whole.begin(), whole.begin() + 100 }, HallParseResult::Short },
        { "titles missing", { titled.begin(), titled.end() - 1 }, HallParseResult::Short },
        { "negative count", negative, HallParseResult::BadCount },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TableSnapshot snapshot;
        EXPECT_EQ(ParseTableSnapshot(c.bytes, snapshot), c.expected);
    }
}

TEST(HallPayloads, LevelTitlesStopAtTheFirstEmptyPartAndNeedNoTerminator)
{
    std::string strList = "a|b||c";
    LevelTitleMap titles = ParseLevelTitles(std::span(reinterpret_cast<const uint8_t *>(strList.data()), strList.size()));
    // The empty part between the two bars ends the list, so "c" gets no number.
    EXPECT_EQ(titles, (LevelTitleMap { { 0, "a" }, { 1, "b" } }));

    std::vector<uint8_t> full(kLevelTitleListBytes, 'x');
    full[3] = '|';
    titles = ParseLevelTitles(full);
    ASSERT_EQ(titles.size(), 2u);
    // The bar at index 3 leaves "xxx" before it and everything after it, four bytes fewer than the
    // field.
    EXPECT_EQ(titles[1].size(), kLevelTitleListBytes - 4);
}

TEST(HallPayloads, SmallPayloadsNeedTheirWholeLayout)
{
    // One record's bytes also serve as input for the two other messages, because only the length
    // decides here.
    std::vector<uint8_t> record = RecordBytes(MakeHallUser(5, "x", 1));
    UserRecord user;
    EXPECT_EQ(ParseHallUserRecord(record, user), HallParseResult::Ok);
    EXPECT_EQ(ParseHallUserRecord(std::span(record).first(319), user), HallParseResult::Short);
    HallPlayerLeft left;
    EXPECT_EQ(ParsePlayerLeft(std::span(record).first(15), left), HallParseResult::Short);
    EXPECT_EQ(ParsePlayerLeft(std::span(record).first(16), left), HallParseResult::Ok);
    HallSignAnswer answer;
    EXPECT_EQ(ParseSignAnswer(std::span(record).first(279), answer), HallParseResult::Short);
}

}  // namespace
