/*
 * Takes the game application from its command line through the table data to its portraits, using
 * a test subclass whose questions and program starts can be read back from vectors. The command
 * line comes first, because it sets the user id, table, chair and look-on flag that a table
 * snapshot is compared with. Snapshots are built as hall payloads and parsed again before the
 * application gets them, so builder and parser take part too. Tests that need hall files point
 * MJ_SYSTEM_DIR at a temporary folder and clear it at their end.
 */
#include "shell/testing/TestGameApp.h"

#include "platform/GbkText.h"
#include "platform/testing/TempDir.h"
#include "tools/hall-standin/HallPayloadBuilder.h"
#include "tools/hall-standin/HallStandinFiles.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(CGameAppCommandLine, FieldsDefaultsAndQuotes)
{
    // The fields are separated by bars. The first nine are required; the tenth is read by
    // GetHallParam9, the eleventh is the title, the twelfth the port and the fourteenth nOption2.
    // A port that is absent or 0 becomes 31183.
    struct Case {
        const char *name;
        const char *line;
        int nPort;
        int nParam9;
        const char *title;
        int nOption2;
    } cases[] = {
        { "nine fields", "1234|127.0.0.1|5|777|0|100001|12|2|0", 31183, 0, "", 0 },
        { "fifteen, quoted", "\"1234|127.0.0.1|5|777|0|100001|12|2|0|3|Table 12|4000|0|64|9\"", 4000, 3, "Table 12", 64 },
        { "port 0", "1234|127.0.0.1|5|777|0|100001|12|2|0|0|t|0", 31183, 0, "t", 0 },
        { "quote drops the last character whatever it is", "\"1234|127.0.0.1|5|777|0|100001|12|2|0|0|ab", 31183, 0, "a", 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new application for each case, so that a title or port from the case before cannot
        // pass for a default.
        CTestGameApp app;
        ASSERT_TRUE(app.ParseHallCommandLine(c.line));
        EXPECT_EQ(app.GetGameId(), 1234);
        EXPECT_EQ(app.GetServerHost(), "127.0.0.1");
        EXPECT_EQ(app.GetRoomId(), 5);
        EXPECT_EQ(app.GetHallWindow(), 777u);
        EXPECT_EQ(app.GetMyUserId(), 100001);
        EXPECT_EQ(app.GetTableNo(), 12);
        EXPECT_EQ(app.GetMyChair(), 2);
        EXPECT_EQ(app.IsLookOn(), 0);
        EXPECT_EQ(app.GetServerPort(), c.nPort);
        EXPECT_EQ(app.GetHallParam9(), c.nParam9);
        EXPECT_EQ(app.GetWindowTitle(), c.title);
        EXPECT_EQ(app.GetRoomInfo().nOption2, c.nOption2);
        // A line that is accepted must not raise the question about starting the hall.
        EXPECT_TRUE(app.vecQuestions.empty());
    }
}

TEST(CGameAppCommandLine, LongTextsAreCutToTheirFields)
{
    CTestGameApp app;
    // Forty host letters come back as 31 and two hundred title letters as 127, the lengths that
    // leave one byte for a terminator in 32 and 128.
    std::string strLine = "1|" + std::string(40, 'h') + "|5|777|0|1|12|0|0|0|" + std::string(200, 't');
    ASSERT_TRUE(app.ParseHallCommandLine(strLine));
    EXPECT_EQ(app.GetServerHost().size(), 31u);
    EXPECT_EQ(app.GetWindowTitle().size(), 127u);
}

TEST(CGameAppCommandLine, FewerThanNineFieldsOffersTheHall)
{
    platform::testing::TempDir dir;
    // The hall is looked up through this variable, so the test finds the files it writes itself
    // and not those of an installed hall. It is process-wide and is cleared at the end for the
    // tests that follow.
    setenv("MJ_SYSTEM_DIR", dir.GetPath().c_str(), 1);
    HallFiles files;
    files.strSystemDir = dir.GetPath();
    files.strHallRoot = dir.GetPath() + "hall/";
    ASSERT_TRUE(WriteHallFiles(files));

    CTestGameApp refused;
    // Eight fields are one short of the minimum. The question is put once, and without a yes
    // nothing is started.
    EXPECT_FALSE(refused.ParseHallCommandLine("1|2|3|4|5|6|7|8"));
    ASSERT_EQ(refused.vecQuestions.size(), 1u);
    EXPECT_EQ(refused.vecQuestions[0], platform::Gbk(u8"该程序必须从游戏大厅中启动,是否启动游戏大厅？"));
    EXPECT_TRUE(refused.vecStarts.empty());

    CTestGameApp accepted;
    accepted.bAnswerYes = true;
    // Even after a yes the parse returns false: the hall is started, but this process still has no
    // table to join.
    EXPECT_FALSE(accepted.ParseHallCommandLine(""));
    EXPECT_EQ(accepted.vecStarts, (std::vector<std::string> { dir.GetPath() + "hall/hall-standin" }));
    unsetenv("MJ_SYSTEM_DIR");
}

TEST(CGameAppCommandLine, RelaunchSelfWritesTheFieldsBack)
{
    CTestGameApp app;
    // This line describes an onlooker: the ninth field, look-on, is 1 and the tenth is 0.
    ASSERT_TRUE(app.ParseHallCommandLine("1234|h|5|777|4|100001|12|2|1|0|T|31183|8|64|9"));
    ASSERT_TRUE(app.RelaunchSelf());
    ASSERT_EQ(app.vecStarts.size(), 1u);
    std::string strEntry = app.vecStarts[0];
    // The new process gets look-on 0 and 1 in the tenth field, so "2|1|0|T" turns into "2|0|1|T"
    // and the other fields stay as they came. The quotes around the text are needed because the
    // parser, on seeing a leading quote, drops the first and the last character. The text is taken
    // from behind the first blank, so the program path must not contain one.
    EXPECT_EQ(strEntry.substr(strEntry.find(' ') + 1), "\"1234|h|5|777|4|100001|12|2|0|1|T|31183|8|64|9\"");
    EXPECT_EQ(app.IsLookOn(), 0);
    EXPECT_EQ(app.GetHallParam9(), 1);
}

// The argument text follows the program path and one blank in at most 1024
// bytes with the terminator; it is cut before a character that would not
// fit whole.
TEST(CGameAppCommandLine, RelaunchWithArgsStartsTheOwnProgramWithTheText)
{
    CTestGameApp app;
    ASSERT_TRUE(app.ParseHallCommandLine("1234|h|5|777|4|100001|12|2|1|0|T|31183"));
    ASSERT_TRUE(app.RelaunchWithArgs("a b|c"));
    ASSERT_EQ(app.vecStarts.size(), 1u);
    const std::string strProgram = app.vecStarts[0].substr(0, app.vecStarts[0].find(' '));
    EXPECT_FALSE(strProgram.empty());
    // Unlike RelaunchSelf, this adds no quotes and passes the text as given, but it changes the
    // look-on flag and the tenth field in the same way.
    EXPECT_EQ(app.vecStarts[0], strProgram + " a b|c");
    EXPECT_EQ(app.IsLookOn(), 0);
    EXPECT_EQ(app.GetHallParam9(), 1);

    // One byte goes to the terminator and one to the blank. A program path of 23 bytes, for
    // example, leaves 1024 - 1 - 24 = 999 bytes for the text.
    const size_t nRoom = 1024 - 1 - (strProgram.size() + 1);
    const std::string strTwoByte = platform::Gbk(u8"中");
    struct Row {
        const char *pszName;
        std::string strText;
        std::string strExpected;
    };
    // In the last row the text is also one byte too long, but the end falls between the two bytes
    // of the character. Both bytes must go, which leaves the text one byte shorter than the room.
    const Row rows[] = {
        {"just fits", std::string(nRoom, 'x'), std::string(nRoom, 'x')},
        {"one byte over", std::string(nRoom + 1, 'x'), std::string(nRoom, 'x')},
        {"a character across the end", std::string(nRoom - 1, 'x') + strTwoByte, std::string(nRoom - 1, 'x')},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        app.vecStarts.clear();
        ASSERT_TRUE(app.RelaunchWithArgs(row.strText));
        ASSERT_EQ(app.vecStarts.size(), 1u);
        EXPECT_EQ(app.vecStarts[0], strProgram + " " + row.strExpected);
    }
}

// The voices lie in the tree's "sound/": folders beginning with 0 and 1 are
// the two lists; other folders and files are not voices.
TEST(CGameAppSoundSets, SoundSetsAreTheTreesVoiceFolders)
{
    platform::testing::TempDir dir;
    for (const char *pszFolder : {"00", "01", "10", "Classic", "2x"})
        std::filesystem::create_directories(dir.GetPath() + "sound/" + pszFolder);
    std::ofstream(dir.GetPath() + "sound/0file.wav") << "x";
    CTestGameApp app;
    app.SetExeDir(dir.GetPath());
    std::vector<std::string> listA;
    std::vector<std::string> listB;
    app.ListSoundSets(listA, listB);
    // Sorted so that the test does not depend on the order in which the folders are listed; the
    // second list has just one entry.
    std::sort(listA.begin(), listA.end());
    EXPECT_EQ(listA, (std::vector<std::string> {"00", "01"}));
    EXPECT_EQ(listB, (std::vector<std::string> {"10"}));
}

// Starts with an application that is user 100 at table 12, chair 1, not looking on. The snapshots
// in these tests are judged against those values.
class CGameAppRecords : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(app.ParseHallCommandLine("1|h|5|777|0|100|12|1|0")); }

    // Sends the users through the payload builder and the parser, then keeps the application's
    // verdict in bAccepted. A failed ASSERT leaves only this helper and not the calling test;
    // bAccepted then keeps the value it had.
    void TakeSnapshot(const std::vector<UserRecord> &seated, const std::vector<UserRecord> &lookers)
    {
        TableSnapshot snapshot;
        ASSERT_EQ(ParseTableSnapshot(BuildTableSnapshot(MakeHallRoom("r"), 12, seated, lookers), snapshot),
                  HallParseResult::Ok);
        bAccepted = app.SetTableSnapshot(snapshot);
    }

    CTestGameApp app;
    bool bAccepted = false;
};

TEST_F(CGameAppRecords, SnapshotAcceptedOnlyForTheOwnChairAndLookOn)
{
    struct Case {
        const char *name;
        int32_t nChair;
        int32_t nLookOn;
        bool bAccepted;
    } cases[] = { { "matches", 1, 0, true }, { "other chair", 2, 0, false }, { "look-on 2 is not 1", 1, 2, false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CTestGameApp fresh;
        // The look-on case starts with 1 on the command line, so a record with 2 is refused
        // although both are non-zero: the values are compared, not their truth.
        ASSERT_TRUE(fresh.ParseHallCommandLine(c.nLookOn == 2 ? "1|h|5|777|0|100|12|1|1" : "1|h|5|777|0|100|12|1|0"));
        TableSnapshot snapshot;
        UserRecord own = MakeHallUser(100, "me", c.nChair, c.nLookOn);
        ASSERT_EQ(ParseTableSnapshot(BuildTableSnapshot(MakeHallRoom("r"), 12, { own }, {}), snapshot),
                  HallParseResult::Ok);
        EXPECT_EQ(fresh.SetTableSnapshot(snapshot), c.bAccepted);
        // A refused snapshot still leaves its records in place.
        EXPECT_EQ(fresh.GetSeatUserId(c.nChair), 100);
    }
}

TEST_F(CGameAppRecords, LookupsSearchSeatsThenOnlookers)
{
    UserRecord nick = MakeHallUser(200, "bob", 0);
    std::strcpy(nick.szNickName, "b");
    nick.nFriend = 1;
    UserRecord watcher = MakeHallUser(300, "eve", 9, 1);  // watches a chair that does not exist
    // User 200 is entered twice, seated and looking on. The seat has to win, so the name is "bob"
    // and IsOnlooker is false.
    TakeSnapshot({ nick, MakeHallUser(100, "me", 1) }, { watcher, MakeHallUser(200, "bob-looking", 0, 1) });
    EXPECT_TRUE(bAccepted);

    // A nickname follows the name in brackets; a user without one shows the name alone, and an
    // empty seat shows nothing.
    EXPECT_EQ(app.GetSeatDisplayName(0), "bob[b]");
    EXPECT_EQ(app.GetSeatDisplayName(1), "me");
    EXPECT_EQ(app.GetSeatDisplayName(2), "");
    // Chairs outside the table give an empty name, so callers may pass a chair straight from a
    // record such as the watcher's 9.
    EXPECT_EQ(app.GetSeatName(9), "");
    EXPECT_EQ(app.GetSeatName(-1), "");
    EXPECT_EQ(app.GetUserName(200), "bob");
    EXPECT_FALSE(app.IsOnlooker(200));
    EXPECT_TRUE(app.IsOnlooker(300));
    EXPECT_EQ(app.GetUserChair(300), 9);
    EXPECT_EQ(app.GetUserChair(999), -1);
    EXPECT_EQ(app.IsFriendUser(200), 1);
    // An empty seat reports user id 0, so a search for 0 must not return a free record as if it
    // were a user.
    EXPECT_EQ(app.FindUserRecord(0), nullptr);

    // A copy is changed here, not the stored record. Chair 9 has no seat to take a name from and
    // leaves the field empty; chair 0 gives the plain name without the nickname.
    UserRecord details = *app.FindUserRecord(300);
    app.FillWatchedName(details);
    EXPECT_STREQ(details.szWatchedName, "");
    details.nChair = 0;
    app.FillWatchedName(details);
    EXPECT_STREQ(details.szWatchedName, "bob");
}

TEST_F(CGameAppRecords, LookersFillFreeRecordsUntilFull)
{
    TakeSnapshot({ MakeHallUser(100, "me", 1) }, {});
    // There is room for 64 onlookers. The next one gets null and leaves no record behind.
    for (int i = 0; i < 64; ++i)
        ASSERT_NE(app.AddLooker(MakeHallUser(1000 + i, "l", 0, 1)), nullptr);
    EXPECT_EQ(app.AddLooker(MakeHallUser(2000, "l", 0, 1)), nullptr);
    EXPECT_EQ(app.FindUserRecord(2000), nullptr);
}

TEST_F(CGameAppRecords, WireConversionBothWays)
{
    TableSnapshot snapshot;
    RoomInfo room = MakeHallRoom("r");
    room.nHasLevelTitles = 1;
    std::string strLongTitle = platform::Gbk(u8"一二三四五六七八九十");  // 20 bytes
    // The titles are one text separated by bars and are counted from 0, so level 1 below means the
    // long one.
    ASSERT_EQ(ParseTableSnapshot(BuildTableSnapshot(room, 12, {}, {}, "novice|" + strLongTitle), snapshot),
              HallParseResult::Ok);
    // The result is not checked because only the titles are wanted; the snapshot seats nobody.
    app.SetTableSnapshot(snapshot);

    // Experience is the online time in whole minutes, rounded toward zero: 119 / 60 gives 1, -61 /
    // 60 gives -1 and 59 / 60 gives 0.
    struct Case {
        int32_t nSeconds;
        int32_t nExperience;
    } cases[] = { { 119, 1 }, { -61, -1 }, { 60, 1 }, { 59, 0 } };
    for (const Case &c : cases) {
        WireUserRecord wire {};
        wire.nUserId = 7;
        wire.nOnlineSeconds = c.nSeconds;
        wire.nLevelId = 1;
        wire.nChair = 3;
        wire.nSilver = -5;
        std::memset(wire.szName, 'n', sizeof(wire.szName));  // no terminator
        // The record starts out as another user, so a field that the conversion skips would show
        // its old value.
        UserRecord record = MakeHallUser(1, "old", 0);
        record.nFriend = 1;
        app.UserRecordFromWire(record, wire);
        EXPECT_EQ(record.nExperience, c.nExperience) << c.nSeconds;
        EXPECT_EQ(record.nOnlineSeconds, c.nSeconds);
        EXPECT_EQ(record.nChair, 3);
        EXPECT_EQ(record.nFriend, 1);  // the wire has no such field
        // The name fills its wire field to the last byte, so the copy must stop at 31 characters
        // and add the terminator itself.
        EXPECT_EQ(std::string(record.szName), std::string(31, 'n'));
        // Fourteen of the title's 20 bytes are kept, which is seven whole characters of two bytes.
        EXPECT_EQ(std::string(record.szLevelTitle), strLongTitle.substr(0, 14));

        WireUserRecord back {};
        app.UserRecordToWire(back, record);
        EXPECT_EQ(back.nUserId, 7);
        EXPECT_EQ(back.nSilver, -5);
        // The seconds go back as they came. They could not be rebuilt from the experience, where
        // 119 and 60 are both 1.
        EXPECT_EQ(back.nOnlineSeconds, c.nSeconds);
        EXPECT_EQ(back.nChair, 3);
    }
}

// Builds the body of a table-players message: a head of 32-bit words with the table in word 1, the
// claimed number of players in word 2 and user ids from word 3, followed by the records. The
// claimed number is independent of nRecords, so a test can announce more players than it sends. At
// most 13 ids enter the head, the last in word 15.
std::vector<uint8_t> MakeTablePlayers(int32_t nTable, int32_t nClaimed, const std::vector<int32_t> &ids,
                                      size_t nRecords)
{
    std::vector<uint8_t> body(kTablePlayersHeadBytes + nRecords * sizeof(WireUserRecord), 0);
    auto put = [&](size_t nWord, int32_t v) { std::memcpy(body.data() + 4 * nWord, &v, 4); };
    put(1, nTable);
    put(2, nClaimed);
    for (size_t i = 0; i < ids.size() && i < 13; ++i)
        put(3 + i, ids[i]);
    for (size_t i = 0; i < nRecords; ++i) {
        WireUserRecord wire {};
        // Records beyond the given ids get 9000 plus their position, so a test can tell from a
        // seat's id which record filled it.
        wire.nUserId = i < ids.size() ? ids[i] : int32_t(9000 + i);
        wire.nChair = int32_t(i);
        std::memcpy(body.data() + kTablePlayersHeadBytes + i * sizeof(wire), &wire, sizeof(wire));
    }
    return body;
}

TEST_F(CGameAppRecords, TablePlayersTrustOnlyWhatArrived)
{
    TakeSnapshot({ MakeHallUser(100, "me", 1), MakeHallUser(5, "x", 3) }, {});
    // Ten players claimed, two records present.
    app.SetTablePlayers(MakeTablePlayers(14, 10, { 50, 100 }, 2));
    // The own id 100 is the second record, so the chair is 1; the table number moves from 12 to
    // 14.
    EXPECT_EQ(app.GetMyChair(), 1);
    EXPECT_EQ(app.GetTableNo(), 14);
    // The claimed number is kept as the seated count although just two seats were filled from
    // records.
    EXPECT_EQ(app.GetTableInfo().nSeatedCount, 10);
    EXPECT_EQ(app.GetSeatUserId(0), 50);
    EXPECT_EQ(app.GetSeatUserId(1), 100);
    // User 5 sat here in the snapshot. The new list replaces the seats, so a chair without a
    // record is emptied.
    EXPECT_EQ(app.GetSeatUserId(3), 0);

    // Twelve records claimed and present: eight seats at most. Own id absent:
    // the chair stays.
    app.SetTablePlayers(MakeTablePlayers(14, 12, {}, 12));
    EXPECT_EQ(app.GetMyChair(), 1);
    // Record 7 is the last one to get a seat, and its id is 9000 + 7.
    EXPECT_EQ(app.GetSeatUserId(7), 9007);

    // A body shorter than its head changes nothing.
    app.SetTablePlayers(std::vector<uint8_t>(63, 0));
    // The body is all zeros, so reading it as a head would have set the table to 0.
    EXPECT_EQ(app.GetTableNo(), 14);
}

TEST_F(CGameAppRecords, PortraitsLoadOnceWithTheDefaultForBadFiles)
{
    platform::testing::TempDir dir;
    setenv("MJ_SYSTEM_DIR", dir.GetPath().c_str(), 1);
    HallFiles files;
    files.strSystemDir = dir.GetPath();
    files.strHallRoot = dir.GetPath() + "hall/";
    files.portraitIds = { 1 };
    ASSERT_TRUE(WriteHallFiles(files));
    std::ofstream(dir.GetPath() + "hall/Share/Image/portrait/2_0.bmp") << "BM not a bitmap";

    // Picture 1 exists, 2 is damaged and 3 is missing; the last two get the default. The second
    // load of 1 adds nothing, so the count is 3.
    for (int32_t nId : { 1, 2, 3, 1 })
        app.LoadPortrait(nId);
    EXPECT_EQ(app.GetPortraitCount(), 3u);
    // An index is a position in the portrait lists, in loading order here. An id that was not
    // loaded gives -1, and a position past the end gives no picture.
    ASSERT_EQ(app.GetPortraitIndex(1), 0);
    EXPECT_EQ(app.GetPortraitIndex(4), -1);
    const QPixmap *pLarge = app.GetPortrait(0, false);
    const QPixmap *pSmall = app.GetPortrait(0, true);
    ASSERT_NE(pLarge, nullptr);
    ASSERT_NE(pSmall, nullptr);
    EXPECT_EQ(pLarge->size(), QSize(32, 32));
    EXPECT_EQ(pSmall->size(), QSize(16, 16));
    // The teal corner is masked out; the figure in the middle stays.
    QImage image = pLarge->toImage();
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(16, 16)), 255);
    EXPECT_EQ(app.GetPortrait(3, false), nullptr);
    unsetenv("MJ_SYSTEM_DIR");
}

// A hostile server entering players with a new portrait id each time: the
// lists stop at their cap, the oldest ids give way, but never those of the
// seated players, and a dropped id loads again when it comes back.
TEST_F(CGameAppRecords, PortraitsStopAtTheirCapDroppingTheOldestUnseated)
{
    UserRecord east = MakeHallUser(100, "east", 1);
    east.nPortraitId = 7;
    UserRecord west = MakeHallUser(101, "west", 3);
    west.nPortraitId = 9000;
    TakeSnapshot({east, west}, {});
    ASSERT_TRUE(bAccepted);
    // The seated players' portraits are loaded first and are therefore the oldest, the ones that
    // would leave first if age alone decided.
    app.LoadSeatPortraits();
    const int nCap = int(CGameApp::kMaxPortraits);
    for (int32_t nId = 10000; nId < 10000 + 3 * nCap; ++nId)
        app.LoadPortrait(nId);
    EXPECT_EQ(app.GetPortraitCount(), CGameApp::kMaxPortraits);
    for (int32_t nSeated : {7, 9000}) {
        const int nIndex = app.GetPortraitIndex(nSeated);
        EXPECT_GE(nIndex, 0) << nSeated;
        EXPECT_NE(app.GetPortrait(nIndex, true), nullptr);
    }
    EXPECT_EQ(app.GetPortraitIndex(10000), -1);
    EXPECT_EQ(app.GetPortraitIndex(10000 + nCap), -1);
    std::vector<int> indexes;
    // Two places belong to the seated players, so the newest nCap - 2 ids must still be there.
    // With a cap of 10, ids 10000 to 10029 would be loaded and 10022 to 10029 remain.
    for (int32_t nId = 10000 + 3 * nCap - (nCap - 2); nId < 10000 + 3 * nCap; ++nId)
        indexes.push_back(app.GetPortraitIndex(nId));
    std::sort(indexes.begin(), indexes.end());
    // After sorting, a dropped id would stand in front as -1 and two ids on the same picture would
    // be neighbours.
    EXPECT_GE(indexes.front(), 0);
    EXPECT_EQ(std::adjacent_find(indexes.begin(), indexes.end()), indexes.end()) << "two ids share an index";
    app.LoadPortrait(10000);
    EXPECT_GE(app.GetPortraitIndex(10000), 0);
    // The lists were full, so the returning id takes the place of another and the count does not
    // grow.
    EXPECT_EQ(app.GetPortraitCount(), CGameApp::kMaxPortraits);
}

}  // namespace
