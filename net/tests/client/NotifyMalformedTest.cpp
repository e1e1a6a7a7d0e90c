/*
 * Hands the notification handler pushes that are cut short, name a count or chair out of range, or
 * hold text without its NUL. Each payload is built with PushBytes and goes through
 * NotifyTable::Dispatch, which empties the call log, runs the handler and returns the calls the
 * fakes logged; an empty list means the push was ignored. Overlong texts are not refused but
 * shortened, so those tests compare the logged text. One test calls the GamePush helpers directly,
 * and the last writes a real log and reads the refusals back.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "net/GamePushReader.h"
#include "net/channel/ZelLog.h"
#include "net/tests/client/NotifyTestTable.h"

namespace {

// One seat record and a hand-start block one byte short.
std::vector<uint8_t> TablePlayersWithoutBlock()
{
    // The size is 64 bytes before the seats, one 136-byte seat and 931 bytes, one under the 932
    // that 211040 needs. Count 1 at offset 8 matches the one seat, so the block alone is at fault.
    return PushBytes(64 + 136 + 931).Word(8, 1).Word(12, 52).Word(64, 52);
}

using Calls = std::vector<std::string>;

// Each code whose handlers read fields, with the fewest bytes that hold them.
TEST(NotifyMalformed, PushesUnderTheirMinimumAreIgnored)
{
    const struct {
        uint32_t dwCode;
        size_t nMinimum;
    } rows[] = {
        {201160, 16},  {201200, 20},  {201210, 49},  {211000, 28},  {211010, 32},  {211011, 136}, {211020, 4},
        {211025, 4},   {211028, 64},  {211030, 20},  {211040, 932}, {211080, 1652}, {211110, 4},  {211130, 4},
        {211132, 4},   {211134, 16},  {211136, 12},  {211137, 12},  {211138, 9},   {211200, 37},  {211400, 33},
        {211410, 33},  {221050, 4},   {221160, 24},  {400006, 80},  {400007, 24},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.dwCode);
        EXPECT_EQ(GamePush::GetMinimumBytes(row.dwCode), row.nMinimum);
        NotifyTable table;
        // Users and chairs that exist, so only the length stands in the way.
        PushBytes payload(row.nMinimum - 1);
        // Word writes four bytes through at(), which would throw on the 3-byte payloads of the
        // codes whose minimum is 4.
        if (payload.size() >= 4)
            payload.Word(0, 31);
        EXPECT_EQ(table.Dispatch(row.dwCode, payload), Calls{});
        EXPECT_EQ(table.game.m_lastPayload.size(), 0u);
    }
}

TEST(NotifyMalformed, CountsAndChairsOutsideTheirTablesAreIgnored)
{
    // Each payload has at least its code's minimum length, so the count or chair has to be what
    // stops it. Nine seats of 211028 and 73 items of 211030 are even present in full, which leaves
    // just the limit. 0xFFFFFFFF read as a signed number is -1 and would slip under a check of the
    // upper bound alone. The count 0x40000000 times 136 is a multiple of 2^32, so a 32-bit product
    // would be 0 and seem to fit.
    const struct {
        const char *name;
        uint32_t dwCode;
        std::vector<uint8_t> payload;
    } rows[] = {
        {"201160 chair 4", 201160, PushBytes(32).Word(0, 44).Word(12, 4)},
        {"201160 chair -1", 201160, PushBytes(32).Word(0, 44).Word(12, 0xFFFFFFFF)},
        {"211000 chair 4", 211000, PushBytes(28).Word(4, 4).Word(8, 1)},
        {"211000 chair -1", 211000, PushBytes(28).Word(4, 0xFFFFFFFF)},
        {"211011 chair 8", 211011, PushBytes(136).Word(0, 52).Word(16, 8)},
        {"211011 chair -1", 211011, PushBytes(136).Word(0, 52).Word(16, 0xFFFFFFFF)},
        {"211028 nine seats", 211028, PushBytes(64 + 9 * 136).Word(8, 9)},
        {"211028 two seats, one present", 211028, PushBytes(64 + 136 + 100).Word(8, 2)},
        {"211028 huge count", 211028, PushBytes(64).Word(8, 0x40000000)},
        {"211030 more items than records", 211030, PushBytes(20 + 73 * 52).Word(0, 73)},
        {"211030 three items, two present", 211030, PushBytes(20 + 2 * 52).Word(0, 3).Word(20, 31)},
        {"211030 huge count", 211030, PushBytes(20).Word(0, 0xFFFFFFFF)},
        {"211080 five seats", 211080, PushBytes(1652).Word(8, 5)},
        {"211137 nine periods", 211137, PushBytes(128).Word(8, 9)},
        {"211137 two periods, ends cut", 211137, PushBytes(64).Word(8, 2)},
        {"211137 negative count", 211137, PushBytes(92).Word(8, 0xFFFFFFFF)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        NotifyTable table;
        EXPECT_EQ(table.Dispatch(row.dwCode, row.payload), Calls{});
    }
}

// A text without its NUL ends at its field or at the payload; the fake
// panes read it as a C string, so an overrun would be a sanitizer report.
TEST(NotifyMalformed, TextsWithoutTheirNulStopAtTheirFieldOrThePayload)
{
    // The chat field takes 80 bytes from offset 48 and keeps one for the NUL, so 80 letters and
    // 152 letters both come out as 79.
    const std::string strA79(79, 'A');
    const struct {
        const char *name;
        uint32_t dwCode;
        std::vector<uint8_t> payload;
        std::string strCall;
    } rows[] = {
        {"201210 text fills its field", 201210, PushBytes(128).Word(0, 31).Fill(48, 80, 'A'),
         "chat.OnChatText(" + strA79 + ")"},
        {"201210 text runs past its field", 201210, PushBytes(200).Word(0, 31).Fill(48, 152, 'A'),
         "chat.OnChatText(" + strA79 + ")"},
        {"201210 text ends with the payload", 201210, PushBytes(52).Word(0, 31).Fill(48, 4, 'A'),
         "chat.OnChatText(AAAA)"},
        {"211200 text ends with the payload", 211200, PushBytes(40).Fill(36, 4, 'B'), "chat.OnServerMessage(BBBB)"},
        {"211138 text ends with the payload", 211138, PushBytes(11).Fill(8, 3, 'C'),
         "app.ShowTimedMessage(CCC|" + G(u8"确定") + "|" + G(u8"取消") + "|60|65|0)"},
        {"400006 reason fills its field", 400006, PushBytes(80).Word(0, 31).Fill(16, 64, 'D'),
         "players.ShowExitRequestPopup(31," + std::string(63, 'D') + ",64)"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        NotifyTable table;
        const auto calls = table.Dispatch(row.dwCode, row.payload);
        // Ends the test before front(), which is undefined on an empty vector.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front(), row.strCall);
    }

    // Titles of the hand result end inside their 16-byte fields.
    NotifyTable table;
    // The 64 letters cover four adjacent 16-byte titles with no NUL between them, so a reader
    // without a limit would run each title into the next. Each keeps 15 letters.
    std::vector<uint8_t> result = PushBytes(1652).Word(8, 4).Fill(416, 64, 'E');
    EXPECT_EQ(table.Dispatch(211080, result).front(),
              "players.OnHandScores(" + std::string(15, 'E') + "," + std::string(15, 'E') + "," +
                  std::string(15, 'E') + "," + std::string(15, 'E') + ")");

    // The ranking text is cut to its 256-byte field, the link box's text at the payload.
    EXPECT_EQ(table.Dispatch(211400, PushBytes(32 + 400).Fill(32, 400, 'F')).front(),
              "app.SetRankingText(" + std::string(255, 'F') + ")");
    EXPECT_EQ(table.Dispatch(211410, PushBytes(36).Fill(32, 4, 'G')).back(),
              "app.ShowTimedLinkMessage(|" + G(u8"查看成绩") + "|" + G(u8"退出") + "|GGGG|60|65)");
}

// A text of two-byte characters longer than its field ends before the
// character that would not fit whole: no lead byte is left alone at the end.
TEST(NotifyMalformed, TextsLongerThanTheirFieldEndAtAWholeCharacter)
{
    const auto zhong = [](size_t nCount) {
        std::string text;
        for (size_t i = 0; i < nCount; ++i)
            text += G(u8"中");
        return text;
    };
    // A character is two bytes in GBK. An 80-byte field leaves 79 for text: 39 characters take 78,
    // and the 40th would lose its second byte, so one byte stays unused. With an ASCII letter in
    // front, 1 + 78 fills all 79. The same sum gives 31 characters for 64 bytes and 127 for 256.
    const struct {
        const char *name;
        uint32_t dwCode;
        std::vector<uint8_t> payload;
        std::string strCall;
    } rows[] = {
        {"201210 chat line", 201210, PushBytes(200).Word(0, 31).Text(48, zhong(76)),
         "chat.OnChatText(" + zhong(39) + ")"},
        {"211200 server line", 211200, PushBytes(36 + 3000).Text(36, zhong(1500)),
         "chat.OnServerMessage(" + zhong(1023) + ")"},
        {"211138 notice", 211138, PushBytes(8 + 3000).Text(8, zhong(1500)),
         "app.ShowTimedMessage(" + zhong(1023) + "|" + G(u8"确定") + "|" + G(u8"取消") + "|60|65|0)"},
        {"211400 ranking text", 211400, PushBytes(32 + 400).Text(32, zhong(200)),
         "app.SetRankingText(" + zhong(127) + ")"},
        {"400006 exit reason", 400006, PushBytes(80).Word(0, 31).Text(16, zhong(32)),
         "players.ShowExitRequestPopup(31," + zhong(31) + ",64)"},
        {"201210 ascii before the characters", 201210, PushBytes(200).Word(0, 31).Text(48, "a" + zhong(75)),
         "chat.OnChatText(a" + zhong(39) + ")"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        NotifyTable table;
        const auto calls = table.Dispatch(row.dwCode, row.payload);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front(), row.strCall);
    }
}

TEST(NotifyMalformed, ReaderHelpersStayInsideThePayload)
{
    const std::vector<uint8_t> bytes = PushBytes(6).Word(0, 7).Text(4, "xy");
    uint32_t dwValue = 99;
    EXPECT_TRUE(GamePush::ReadWord(bytes, 0, dwValue));
    EXPECT_EQ(dwValue, 7u);
    EXPECT_FALSE(GamePush::ReadWord(bytes, 3, dwValue));
    // This offset plus 4 wraps round to 2, so a check written as offset + 4 <= size would let it
    // pass.
    EXPECT_FALSE(GamePush::ReadWord(bytes, SIZE_MAX - 1, dwValue));
    // Both failed reads left the value of the good one in place.
    EXPECT_EQ(dwValue, 7u);
    EXPECT_EQ(GamePush::ReadText(bytes, 4, 64), "xy");
    // The limit counts the NUL, so two bytes hold one letter.
    EXPECT_EQ(GamePush::ReadText(bytes, 4, 2), "x");
    EXPECT_EQ(GamePush::ReadText(bytes, 6, 64), "");
    EXPECT_EQ(GamePush::ReadText(bytes, SIZE_MAX, 64), "");
    // A copy whose field lies past the payload still holds its NUL there.
    const auto copy = GamePush::CopyWithTerminatedText(bytes, 10, 8);
    EXPECT_EQ(copy.size(), 11u);
    EXPECT_EQ(copy[10], 0);
}

}  // namespace

namespace {

// The refused pushes leave a line in the channel's daily log.
TEST(NotifyMalformed, RefusedPushesAreLogged)
{
    // The process id keeps test processes that run at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("notify-log-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ZelLog::SetDirectory(dir.string() + "/");
    ZelLog::Init("NotifyTest", ZelLog::kDefaultFlags);
    NotifyTable table;
    table.Dispatch(211010, PushBytes(31));
    table.Dispatch(211137, PushBytes(92).Word(8, 9));
    table.Dispatch(211028, TablePlayersWithoutBlock());
    // The same call as in RelayQuietLogEnvironment, made before the folder is read and removed, so
    // the tests that follow run with the quiet log again.
    ZelLog::Init(nullptr, ZelLog::kFlagLineEnd);

    std::string strLog;
    // Takes in each file found, so the test need not know how the log names its file for the day.
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream file(entry.path(), std::ios::binary);
        strLog.append(std::istreambuf_iterator<char>(file), {});
    }
    std::filesystem::remove_all(dir);
    EXPECT_NE(strLog.find("Push 211010 ignored: 31 bytes, 32 needed"), std::string::npos) << strLog;
    EXPECT_NE(strLog.find("Push 211137 ignored: a count or chair out of range"), std::string::npos) << strLog;
    EXPECT_NE(strLog.find("without a hand-start block (931 bytes after the seats)"), std::string::npos) << strLog;
}

}  // namespace
