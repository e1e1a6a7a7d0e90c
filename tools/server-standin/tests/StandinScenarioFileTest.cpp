/*
 * Checks how a scenario text becomes a list of events and how a runner turns those events into
 * pushes for a table client. The parser tests cover one file with every kind of line, then a list
 * of refused lines. The runner tests drive Poll by hand with a growing list of client requests and
 * a made-up millisecond time, and raise signals by creating files in a directory. Expected bodies
 * are read as 32-bit words through W::Get and as raw bytes for text, so word 9 and byte 36 are the
 * same place.
 */
#include <gtest/gtest.h>

#include "platform/GbkText.h"
#include "tools/server-standin/CStandinScenarioRunner.h"
#include "tools/server-standin/StandinDealText.h"
#include "tools/server-standin/StandinScenario.h"
#include "tools/server-standin/StandinTiles.h"
#include "tools/server-standin/StandinWords.h"

#include <filesystem>
#include <fstream>

namespace {

namespace W = StandinWords;

TEST(StandinScenarioFile, ReadsTheDealTheFreeChairsAndEveryEvent)
{
    // The text mixes forms the parser has to accept: a comment line, a trailing comment, one line
    // ended by CR LF, and tiles grouped by spaces.
    StandinScenario scenario;
    std::string strError;
    ASSERT_TRUE(ParseScenario("# a table\n"
                              "empty 3\n"
                              "hand 0 E 123m 456m 789m 99p 23p\n"
                              "hand 1 147m 147p 147s ESWN\r\n"
                              "front 4p FF   # two dragons\n"
                              "draws 3\n"
                              "at 500 sit 3 300001 新来的\n"
                              "on leave-now leave 3\n"
                              "after 201210 chat 1 你好 大家\n"
                              "on seat reseat 100001 200002 200001 200003\n"
                              "at 0 onlooker 400001 0 看客\n",
                              scenario, strError))
        << strError;
    EXPECT_TRUE(scenario.emptyChairs[3]);
    EXPECT_FALSE(scenario.emptyChairs[0]);
    ASSERT_TRUE(scenario.bHasDeal);
    // East is one face and the groups add 3 + 3 + 3 + 2 + 2, which makes 14. Hand 1 has three
    // groups of three and four winds, which makes 13.
    EXPECT_EQ(scenario.deal.hands[0].size(), 14u);
    EXPECT_EQ(scenario.deal.hands[1].size(), 13u);
    EXPECT_EQ(scenario.deal.frontDraws.size(), 3u);
    EXPECT_EQ(scenario.deal.nDrawsLeft, 3);
    // The second 4p of the deal is the next copy of that tile.
    EXPECT_EQ(StandinTiles::IndexOf(scenario.deal.frontDraws[0]), StandinTiles::IndexOf(scenario.deal.hands[1][4]));
    // Faces number physical tiles, so two 4p share an index but not a face. Index 4 of hand 1 is
    // its 4p, after 1m 4m 7m 1p.
    EXPECT_NE(scenario.deal.frontDraws[0], scenario.deal.hands[1][4]);

    ASSERT_EQ(scenario.events.size(), 5u);
    const StandinScenarioEvent &sit = scenario.events[0];
    EXPECT_EQ(sit.nLine, 7);
    EXPECT_EQ(sit.eWhen, ScenarioWhen::At);
    EXPECT_EQ(sit.dwMs, 500u);
    EXPECT_EQ(sit.eAction, ScenarioAction::Sit);
    EXPECT_EQ(sit.nChair, 3);
    EXPECT_EQ(sit.nUserId, 300001);
    // The scenario text is UTF-8 here, while the parsed name is compared with its GBK bytes.
    EXPECT_EQ(sit.strText, platform::Gbk(u8"新来的"));
    EXPECT_EQ(scenario.events[1].strSignal, "leave-now");
    EXPECT_EQ(scenario.events[2].dwCode, 201210u);
    // Chat text runs to the end of the line, so the space inside it is kept.
    EXPECT_EQ(scenario.events[2].strText, platform::Gbk(u8"你好 大家"));
    EXPECT_EQ(scenario.events[3].seating, (std::array<int32_t, 4>{100001, 200002, 200001, 200003}));
    EXPECT_TRUE(IsHallAction(scenario.events[4].eAction));
    EXPECT_FALSE(IsHallAction(sit.eAction));
}

TEST(StandinScenarioFile, RefusesBadLinesWithTheirNumber)
{
    // Each entry breaks one rule, such as a chair above 3, digits without a suit, a fifth copy of
    // a tile, a missing or surplus argument, or a user id of 0. Signal names become file names in
    // the signal directory, so names with a path separator are refused. The long name has 22
    // characters, which take 44 bytes in GBK.
    const char *bad[] = {
        "empty 4", "empty", "hand 4 123m", "hand 0 12x", "hand 0 123", "hand 0 m", "front 11111m", "front *********",
        "break 136", "draws -1", "at x sit 1 2 a", "at 700000 leave 1", "on ../x leave 1", "on a/b leave 1",
        "after 0 leave 1", "after 1000000 leave 1", "at 1 sit 1 0 a", "at 1 sit 1 5", "at 1 leave 1 2",
        "at 1 reseat 1 2 3", "at 1 reseat 1 2 3 4 5", "at 1 chat 1", "at 1 dance 1", "when 1 leave 1",
        "at 1 sit 1 5 这个名字写得太长了以至于一个用户记录放不下它", "colour = red",
    };
    for (const char *pLine : bad) {
        StandinScenario scenario;
        // This mark is set before parsing and is not in the text, so it would vanish if the parser
        // cleared its output before failing.
        scenario.emptyChairs[1] = true;
        std::string strError;
        EXPECT_FALSE(ParseScenario(std::string("empty 2\n") + pLine + "\n", scenario, strError)) << pLine;
        // rfind with position 0 can match only at the start, so this tests that the message begins
        // with the line number. The bad line is second because a valid one is put before it.
        EXPECT_EQ(strError.rfind("line 2", 0), 0u) << strError;
        EXPECT_TRUE(scenario.emptyChairs[1]) << "a refused file leaves the scenario as it was";
    }
    StandinScenario scenario;
    std::string strError;
    EXPECT_FALSE(LoadScenario("/nonexistent/scenario.txt", scenario, strError));
}

// GoogleTest builds a new fixture for each test, so signal files raised in one test are gone
// before the next. A leftover file would make an "on" event due too early.
struct RunnerFixture : testing::Test {
    RunnerFixture()
    {
        std::filesystem::create_directories(signals);
    }
    ~RunnerFixture() override { std::filesystem::remove_all(signals); }

    CStandinRequest Request(uint32_t dwCode)
    {
        CStandinRequest request;
        request.dwCode = dwCode;
        return request;
    }

    StandinTableDesc desc = MakeDefaultTableDesc();
    // The process id keeps test processes running side by side from seeing each other's signals.
    // This initialiser runs before the constructor body, which needs the path.
    std::filesystem::path signals = std::filesystem::temp_directory_path() /
                                    ("standin-signals-" + std::to_string(::getpid()));
};

TEST_F(RunnerFixture, PushesEachEventOnceWhenItComesDue)
{
    StandinScenario scenario;
    std::string strError;
    ASSERT_TRUE(ParseScenario("empty 3\n"
                              "at 1000 sit 3 300001 Newcomer\n"
                              "on go leave 3\n"
                              "after 201210 chat 1 hello\n"
                              "on seat reseat 100001 200002 200001 200003\n"
                              "at 0 onlooker 400001 0 Watcher\n",
                              scenario, strError))
        << strError;
    CStandinScenarioRunner runner(scenario, desc, signals.string());
    // The same vector is passed to each Poll and only grows, as a log of what the client has sent.
    // Code 201001 does not start the clock; 200110 does.
    std::vector<CStandinRequest> requests = {Request(201001)};
    EXPECT_TRUE(runner.Poll(requests, 100).empty()) << "nothing is due before the client entered";
    requests.push_back(Request(200110));
    EXPECT_TRUE(runner.Poll(requests, 200).empty()) << "the onlooker is the hall's";
    // "at" times count from the client's entry, first seen by the poll at 200, so the event at
    // 1000 is due at 200 + 1000 = 1200 and not at 1199.
    EXPECT_TRUE(runner.Poll(requests, 1199).empty());

    std::vector<StandinScenarioPush> pushes = runner.Poll(requests, 1200);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].nLine, 2);
    EXPECT_EQ(pushes[0].dwCode, 211011u);
    ASSERT_EQ(pushes[0].body.size(), 136u);
    EXPECT_EQ(W::Get(pushes[0].body, 0), 300001);
    EXPECT_EQ(W::Get(pushes[0].body, 4), 3);
    EXPECT_STREQ(reinterpret_cast<const char *>(pushes[0].body.data() + 36), "Newcomer");
    EXPECT_TRUE(runner.Poll(requests, 5000).empty()) << "once only";

    // The temporary stream is closed at the end of this statement, so the file exists before the
    // next Poll looks for it.
    std::ofstream(signals / "go").put('\n');
    pushes = runner.Poll(requests, 5100);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].dwCode, 211010u);
    // The leave line names only chair 3, so the runner has to remember that its earlier sit event
    // put 300001 there.
    EXPECT_EQ(W::Get(pushes[0].body, 0), 300001) << "the one who sat there leaves";
    EXPECT_EQ(W::Get(pushes[0].body, 1), 3);
    EXPECT_EQ(W::Get(pushes[0].body, 7), desc.nTableNo);

    requests.push_back(Request(201210));
    std::ofstream(signals / "seat").put('\n');
    pushes = runner.Poll(requests, 5200);
    // The chat waits for the client's own 201210 request and the reseat for its signal. Both come
    // due in this poll and are pushed in the order of their lines. The "go" file is still there,
    // yet the leave is not repeated.
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[0].dwCode, 201210u);
    EXPECT_EQ(W::Get(pushes[0].body, 0), desc.seats[1].nUserId);
    EXPECT_STREQ(reinterpret_cast<const char *>(pushes[0].body.data() + 48), "hello");
    EXPECT_EQ(pushes[1].dwCode, 211028u);
    // A 64-byte head is followed by four user records of 136 bytes, 608 in all. In words that is
    // 16 and 34, so chair 1's record starts at word 50, or byte 200.
    ASSERT_EQ(pushes[1].body.size(), 64u + 4 * 136u);
    EXPECT_EQ(W::Get(pushes[1].body, 2), 4);
    EXPECT_EQ(W::Get(pushes[1].body, 4), 200002);
    // Chair 1's record carries the user seated there and his name.
    EXPECT_EQ(W::Get(pushes[1].body, 16 + 34), 200002);
    EXPECT_EQ(W::Get(pushes[1].body, 16 + 34 + 4), 1);
    // The name expected in chair 1 is that of desc.seats[2], so a name moves with its user and
    // does not stay with the chair.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(pushes[1].body.data() + 64 + 136 + 36)),
              desc.seats[2].strName);
}

// A notice goes to the table as the server words it: the text whole from
// byte 8, markup and all, ended by its NUL.
TEST_F(RunnerFixture, ANoticePushesItsTextAsWritten)
{
    StandinScenario scenario;
    std::string strError;
    ASSERT_TRUE(ParseScenario("on notice notice <img src=\"/dev/zero\"><b>B</b> 注意\n", scenario, strError))
        << strError;
    // A notice without text is refused. The scenario keeps the event parsed above, because a
    // failed parse leaves it alone, and the runner below depends on that.
    ASSERT_FALSE(ParseScenario("on notice notice\n", scenario, strError));
    CStandinScenarioRunner runner(scenario, desc, signals.string());
    const std::vector<CStandinRequest> requests = {Request(200110)};
    EXPECT_TRUE(runner.Poll(requests, 100).empty());
    std::ofstream(signals / "notice").put('\n');
    const std::vector<StandinScenarioPush> pushes = runner.Poll(requests, 200);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].dwCode, 211138u);
    EXPECT_EQ(W::Get(pushes[0].body, 1), desc.nTableNo);
    const std::string strText = "<img src=\"/dev/zero\"><b>B</b> " + platform::Gbk(u8"注意");
    // Eight bytes of head, the text and one NUL. The text is 30 ASCII bytes and two GBK characters
    // of 2 bytes, so the body has 8 + 34 + 1 = 43 bytes.
    ASSERT_EQ(pushes[0].body.size(), 8 + strText.size() + 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(pushes[0].body.data() + 8)), strText);
}

TEST(StandinDealText, RefusesWhatIsNoTile)
{
    // One object serves all the calls because it remembers which copies are taken: after "1111m"
    // no 1m is left for the next call.
    StandinDealText text;
    std::vector<int32_t> faces;
    std::string strError;
    EXPECT_TRUE(text.Faces("1111m", faces, strError)) << strError;
    EXPECT_FALSE(text.Faces("1m", faces, strError)) << "a fifth copy";
    EXPECT_FALSE(text.Faces("9", faces, strError));
    EXPECT_FALSE(text.Faces("0m", faces, strError));
    EXPECT_FALSE(text.Faces("Q", faces, strError));
}

}  // namespace
