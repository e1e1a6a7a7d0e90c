// The pushes that frame a hand and follow the table, through the
// dispatcher: hand start and end (reveals, voices, scores, settlement),
// ready icons and players leaving, the waiting animation, connections,
// the own hand list, the look-on permission, and every push one byte under
// the minimum the game reads.
#include "TurnFlowTestSupport.h"

#include "engine/core/GameControl.h"

#include <functional>

namespace {

constexpr uint32_t kHandStart = 211040;
constexpr uint32_t kHandEnd = 211080;
// This is 233 words: the four flower counts at words 229 to 232 are the last ones.
constexpr size_t kHandStartBytes = 932;
// The fixed part is 413 words; the seat records, as many as word 181 says, follow it directly.
constexpr size_t kResultBytes = 1652;
constexpr size_t kRecordBytes = 176;

class HandlersTest : public TurnFlowTest {
protected:
    // Gives the ready icons and the waiting frames small planes, so that the tests can see which
    // ones the handlers show and hide.
    void MakeReadyIcons()
    {
        for (auto &pIcon : Game().m_readyIcons)
            pIcon = Game().CreatePlaneEntity(2, 10, 10, 5, 5, 0xFF00FF, "");
        for (auto &pFrame : Game().m_waitingFrames)
            pFrame = Game().CreatePlaneEntity(2, 10, 10, 5, 5, 0xFF00FF, "");
    }
    // One digit for each icon in seat order, not chair order: chair 1 sits at seat 0, so its icon
    // alone reads "1000". A null icon counts as hidden.
    std::string ShownIcons()
    {
        std::string shown;
        for (auto *pIcon : Game().m_readyIcons)
            shown += pIcon != nullptr && pIcon->IsShown() ? '1' : '0';
        return shown;
    }
    // A result of four seat records; hands by chair from word 212.
    static Words Result(int32_t nWinner, int32_t nDiscarder, int32_t nWinningFace, int32_t nFlags = 0)
    {
        Words body(kResultBytes + 4 * kRecordBytes);
        // Word 0 holds the flags, 169 the discarder, 170 the winner, 171 the winning face and 181
        // the number of seat records.
        body.Set(0, nFlags).Set(169, nDiscarder).Set(170, nWinner).Set(171, nWinningFace).Set(175, 0).Set(181, 4);
        for (size_t c = 0; c < 4; ++c) {
            // The scores -150, -50, 50 and 150 all differ, so a score credited to the wrong chair
            // is noticed.
            body.Set(80 + c, 100 * static_cast<int32_t>(c) - 150);
            for (size_t i = 0; i < 32; ++i)
                body.Set(212 + 32 * c + i, -1);
        }
        // With no winner the index must not be formed: -1 cast to size_t wraps round and would
        // mark word 164.
        if (nWinner >= 0)
            body.Set(165 + static_cast<size_t>(nWinner), 1);
        // The pattern repeats after 251 bytes and a record has 176, so the four records start with
        // 0, 176, 101 and 26, and a swapped or shifted one does not compare equal.
        for (size_t i = 0; i < 4 * kRecordBytes; ++i)
            body.Bytes()[kResultBytes + i] = static_cast<uint8_t>(i % 251);
        return body;
    }
    // Writes from the start of the chair's 32 words, chair 2's being at word 276, and leaves the
    // -1 after the last face as the end. More than 32 faces would run into the next chair's hand.
    static void SetResultHand(Words &body, size_t nChair, std::vector<int32_t> faces)
    {
        for (size_t i = 0; i < faces.size(); ++i)
            body.Set(212 + 32 * nChair + i, faces[i]);
    }
    static std::vector<int32_t> Sorted(std::vector<int32_t> faces)
    {
        std::sort(faces.begin(), faces.end());
        return faces;
    }
    // Both ends are included. Position 0 is the drawn-tile record, so callers who want the hand
    // proper start at 1.
    std::vector<int32_t> Faces(int32_t nSeat, int32_t nFirst, int32_t nLast)
    {
        std::vector<int32_t> faces;
        for (int32_t p = nFirst; p <= nLast; ++p)
            faces.push_back(Game().GetHandTile(nSeat, p)->nFace);
        return faces;
    }
};

TEST_F(HandlersTest, HandStartClearsTheLastHandFillsTheFlowersAndStartsTheDeal)
{
    MakeReadyIcons();
    // A ready icon, an offline seat and a queued message are left over from the last hand, so that
    // the checks below have something to see cleared.
    Game().OnPlayerReady(1);
    Push(229500, Words(20).Set(3, 3).Set(4, 2));
    Game().QueueServerMessage(229185, Words(64));
    ASSERT_EQ(Game().GetOfflineFlag(2), 1);
    Clear();

    Words start(kHandStartBytes);
    // Chair 1: two flowers before the -1; chair 2: its count stops at one.
    start.Set(85 + 36, 136).Set(85 + 37, 137).Set(85 + 38, -1).Set(229 + 1, 3);
    // Each chair has 36 words of flowers from word 85 and a count from word 229. Reading stops at
    // the count or at a -1, whichever comes first: chair 1 counts three but ends after two, chair
    // 2 counts one and its 139 is not taken.
    start.Set(85 + 72, 138).Set(85 + 73, 139).Set(229 + 2, 1);
    Push(kHandStart, start);

    EXPECT_EQ(Game().GetOfflineFlag(2), 0);
    EXPECT_TRUE(Game().GetMoveLog().empty());
    EXPECT_EQ(Game().GetMoveSequence(), 0);
    EXPECT_EQ(ShownIcons(), "0000");
    EXPECT_EQ(Game().GetFlowerTile(0, 0)->nFace, 136);
    EXPECT_EQ(Game().GetFlowerTile(0, 1)->nFace, 137);
    EXPECT_EQ(Game().GetFlowerTile(0, 2)->bUsed, 0);
    EXPECT_EQ(Game().GetFlowerTile(1, 0)->nFace, 138);
    EXPECT_EQ(Game().GetFlowerTile(1, 1)->bUsed, 0);
    // The order matters as well as the set: the scene is reset before the hands are restored, and
    // the deal comes last.
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"reset scene", "restore hands", "refresh rows 1", "deal"}));
    EXPECT_EQ(Game().GetRunningFlag(), 1);
    EXPECT_FALSE(Game().GetClockEntity(0)->IsShown());
    EXPECT_FALSE(Game().GetSceneButton(CMJGame::kBtnStart)->GetEntity()->IsShown());
}

TEST_F(HandlersTest, TheEndOfTheDealBeginsTheFirstOwnTurnAndStartsTheClock)
{
    SetStateWord(CGameRule::kStateTurnChair, 0);
    SetStateWord(CGameRule::kStateFirstTurnFlags, 0x08);
    SetStateWord(CGameRule::kStateOptions, CGameRule::kOptionHandRunning | CGameRule::kOptionHoldsDrawnTile);
    // The command is only posted here; RunFor gives the engine time to deliver it, and the first
    // turn begins from there.
    Game().GetGameCore().PostMessage(CMJGame::kCmdDealFinished, 0);
    RunFor(50);
    // The first-turn flags 0x08 set above come through as the "hu option 8" step.
    EXPECT_EQ(Game().m_calls,
              (std::vector<std::string> {"sort hand", "layout toolbar", "flowers first", "flash", "check own gang",
                                         "hu option 8", "tile controls", "captions", "refresh rows 100"}));
    EXPECT_EQ(m_app.m_calls, (std::vector<std::string> {"start clock timer"}));
    EXPECT_EQ(ButtonStates(), "00000");
    EXPECT_EQ(Game().GetClock().nPointTo, 6);
    EXPECT_EQ(Game().GetClockSeconds(), kTurnTime);

    // Another seat's first turn: no own steps; an onlooker hides the toolbar.
    Clear();
    SetStateWord(CGameRule::kStateTurnChair, 2);
    Game().m_bLooker = true;
    Game().BeginFirstTurn();
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"layout toolbar"}));
    EXPECT_FALSE(Game().GetSceneButton(CMJGame::kBtnSort)->GetEntity()->IsShown());
}

// Runs the three ways a hand can end. Winner and discarder are chairs while voices and hands go by
// seat, so a win by chair 2 plays from s1 and one by chair 3 from s2; a hand nobody won uses the
// own folder.
TEST_F(HandlersTest, HandEndRevealsEveryHandPlaysItsVoiceAndOpensTheSettlement)
{
    struct Case {
        const char *pszName;
        int32_t nWinner;
        int32_t nDiscarder;
        std::string voice;
    };
    const Case kCases[] = {
        {"nobody won", -1, -1, "own/liuju.wav"},
        {"self-drawn", 2, -1, "s1/zimo.wav"},
        {"on a discard", 3, 1, "s2/hu1.wav"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        // The hands start face down, so a face read afterwards can only come from the result.
        for (int32_t s = 0; s < 4; ++s)
            SetHand(s, {kFaceHidden, kFaceHidden, kFaceHidden});
        Game().SetRunningFlagOn();
        Clear();
        Words result = Result(c.nWinner, c.nDiscarder, 50);
        // Chair 1 wins in none of the cases, so its hand, at seat 0, serves as the loser's
        // throughout.
        SetResultHand(result, 1, {7, 8, 6});
        if (c.nWinner >= 0)
            SetResultHand(result, static_cast<size_t>(c.nWinner), {0, 9, 18, 50});
        Push(kHandEnd, result);

        EXPECT_EQ(Voices(), (std::vector<std::string> {c.voice}));
        EXPECT_EQ(Sorted(Faces(0, 1, 3)), (std::vector<int32_t> {6, 7, 8})) << "a loser's hand, face up";
        EXPECT_EQ(Game().GetHandTile(0, 1)->nShow, kShowFace);
        if (c.nWinner >= 0) {
            const int32_t nSeat = Game().ChairToSeat(c.nWinner);
            EXPECT_EQ(Game().GetHandTile(nSeat, 0)->nFace, 50) << "the winning tile in the drawn-tile record";
            EXPECT_EQ(Sorted(Faces(nSeat, 1, 4)), (std::vector<int32_t> {0, 9, 18, 50}))
                << "without flag 0x2000000 the list stays whole";
            EXPECT_NE(std::find(m_host.m_sounds.begin(), m_host.m_sounds.end(), std::make_pair(29107, 0x11u)),
                      m_host.m_sounds.end());
        }
        // The sound 29106 comes first in each case, whereas 29107 is looked for only when someone
        // won.
        EXPECT_EQ(m_host.m_sounds.front(), std::make_pair(29106, 0u));
        EXPECT_EQ(Game().GetRunningFlag(), 0);
        // Scores are handed over chair by chair with the values Result wrote, and the settlement
        // opens only after the last of them.
        EXPECT_EQ(m_app.m_calls, (std::vector<std::string> {"hand score 0 -150", "hand score 1 -50", "hand score 2 50",
                                                            "hand score 3 150", "open settlement", "clear seat marks"}));
        // The window gets the 413 words of the fixed part and, apart from them, the record bytes
        // unchanged.
        ASSERT_EQ(m_app.m_settlementResult.size(), 413u);
        EXPECT_EQ(m_app.m_settlementResult[170], c.nWinner);
        const std::vector<uint8_t> records(result.Bytes().begin() + kResultBytes, result.Bytes().end());
        EXPECT_EQ(m_app.m_settlementRecords, records);
    }
}

// With the flag 0x2000000 the winning face is taken out of the list, wherever it stands, and kept
// only in the drawn-tile record. Four faces with 50 in third place leave 0, 9 and 18, and position
// 4 stays unused.
TEST_F(HandlersTest, TheWinningTileLeavesTheWinnersListWhenTheResultSaysItIsThere)
{
    Words result = Result(2, -1, 50, 0x2000000);
    SetResultHand(result, 2, {0, 9, 50, 18});
    Push(kHandEnd, result);
    EXPECT_EQ(Game().GetHandTile(1, 0)->nFace, 50);
    EXPECT_EQ(Sorted(Faces(1, 1, 3)), (std::vector<int32_t> {0, 9, 18}));
    EXPECT_EQ(Game().GetHandTile(1, 4)->bUsed, 0);
}

TEST_F(HandlersTest, AHandEndWithoutTheRecordsItCountsChangesNothing)
{
    Words result = Result(2, -1, 50);
    Game().SetRunningFlagOn();
    const std::vector<int32_t> before = Records();
    // The fixed part is whole here and only the fourth record lacks its last byte, so the handler
    // has to check the length against the count before it reveals or reports anything.
    Push(kHandEnd, result.Cut(kResultBytes + 4 * kRecordBytes - 1));
    EXPECT_EQ(Records(), before);
    EXPECT_TRUE(m_pushes.m_log.m_calls.empty()) << "no chat line, no player list";
    EXPECT_TRUE(m_app.m_calls.empty());
    EXPECT_EQ(Game().GetRunningFlag(), 1);
    // A negative count asks for no records.
    Push(kHandEnd, result.Set(181, -4).Cut(kResultBytes));
    EXPECT_EQ(Game().GetRunningFlag(), 0);
}

// A departure clears the icons and blocks new ones until push 211028 brings the table's players.
// The same ready push for chair 2 is therefore sent on both sides of that arrival, first ignored
// and then obeyed.
TEST_F(HandlersTest, ReadyIconsWaitForThePlayersOfTheTableAfterSomeoneLeft)
{
    MakeReadyIcons();
    Push(201160, Words(16).Set(3, 1));
    EXPECT_EQ(ShownIcons(), "1000");

    Push(211010, Words(32).Set(1, 1));
    EXPECT_EQ(ShownIcons(), "0000");
    EXPECT_TRUE(Game().IsPlayerLeft());
    Push(201160, Words(16).Set(3, 2));
    EXPECT_EQ(ShownIcons(), "0000") << "no icons until the players of the table arrive";

    Push(211028, Words(64));
    Push(201160, Words(16).Set(3, 2));
    EXPECT_EQ(ShownIcons(), "0100");
    Push(211028, Words(64));
    // The totals are reset once in the whole sequence, although the players arrive twice.
    EXPECT_EQ(m_app.m_calls, (std::vector<std::string> {"refill names", "refill names, reset totals", "refill names"}));
}

TEST_F(HandlersTest, WaitingForATableRunsTheWaitingAnimationUntilThePlayersArrive)
{
    MakeReadyIcons();
    // Chair 3's icon is put up first, so that the wait has one to take down.
    Game().OnPlayerReady(3);
    Push(211300, {});
    EXPECT_EQ(ShownIcons(), "0000");
    EXPECT_TRUE(Game().IsWaitingAnimationOn());
    EXPECT_EQ(m_view.m_timers, (std::map<uint32_t, uint32_t> {{8, 500}}));
    // Each tick of timer 8 moves on by one frame: after two of them frame 2 shows and frame 1 is
    // hidden again.
    Game().OnTimer(8);
    Game().OnTimer(8);
    EXPECT_FALSE(Game().m_waitingFrames[1]->IsShown());
    EXPECT_TRUE(Game().m_waitingFrames[2]->IsShown());

    Push(211028, Words(64));
    EXPECT_FALSE(Game().IsWaitingAnimationOn());
    // The timer has to go along with the frames, or it would keep ticking with no animation to
    // drive.
    EXPECT_TRUE(m_view.m_timers.empty());
    EXPECT_FALSE(Game().m_waitingFrames[2]->IsShown());
    EXPECT_EQ(m_app.m_calls, (std::vector<std::string> {"refill names, reset totals", "refill names"}));
}

TEST_F(HandlersTest, ConnectionStatesWriteTheirChatLineAndMarkTheSeat)
{
    const std::string tag = "<c=255>" + platform::Gbk(u8"[系统]") + "<c=4953725>p3";
    struct Case {
        int32_t nState;
        std::string line;
        int32_t nOffline;
    };
    // The rows run on one game and their order counts. States 2 and 7 mark the seat and 1 lifts
    // the mark; 5 writes no line and leaves the seat marked as the row before it did.
    const Case kCases[] = {
        {2, tag + platform::Gbk(u8"断线!") + "\r\n", 1},
        {1, tag + platform::Gbk(u8"重新回到了游戏!") + "\r\n", 0},
        {7, tag + platform::Gbk(u8"断线!") + "\r\n", 1},
        {5, "", 1},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.nState);
        Clear();
        Push(229500, Words(20).Set(3, 3).Set(4, c.nState));
        EXPECT_EQ(m_app.m_calls, c.line.empty() ? std::vector<std::string> {} : std::vector<std::string> {"chat " + c.line});
        // The push names chair 3, whose offline flag is kept under seat 2.
        EXPECT_EQ(Game().GetOfflineFlag(2), c.nOffline);
    }
}

TEST_F(HandlersTest, TheOwnHandListSetsTheOwnHandAndCutsWhatDoesNotFit)
{
    // Word 1 is the chair, word 2 the count, and the faces follow from word 3.
    Push(221200, Words(20).Set(1, 1).Set(2, 2).Set(3, 5).Set(4, 6));
    EXPECT_TRUE(Game().m_calls.empty()) << "another chair's list";

    Push(221200, Words(20).Set(1, 0).Set(2, 2).Set(3, 5).Set(4, 6));
    // Two faces were sent, so the third position reads 0 as an empty record does.
    EXPECT_EQ(Faces(3, 1, 3), (std::vector<int32_t> {5, 6, 0}));
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"sort hand", "rebuild 3"}));
    EXPECT_EQ(m_host.m_sounds, (std::vector<std::pair<int32_t, uint32_t>> {{29102, 0}}));

    // Forty faces claimed: the first 32 are read and need to be there.
    Words many(12 + 4 * 32);
    many.Set(1, 0).Set(2, 40);
    for (size_t i = 0; i < 32; ++i)
        many.Set(3 + i, static_cast<int32_t>(i));
    Clear();
    // The required length follows the capped count: 12 bytes and 32 faces make 140. One byte less
    // is refused, while 140 is enough even though the body claims forty.
    Push(221200, many.Cut(12 + 4 * 32 - 1));
    EXPECT_TRUE(Game().m_calls.empty());
    Push(221200, many);
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"sort hand", "rebuild 3"}));
}

TEST_F(HandlersTest, AWithdrawnLookOnHidesTheWatchedHandOnlyForThisOnlookerAndChair)
{
    Game().m_bLooker = true;
    struct Case {
        const char *pszName;
        int32_t nChair;
        int32_t nUser;
        int32_t nAllowed;
        bool bHidden;
    };
    // Chair, user and permission must all fit before the hand is hidden. Each of the first three
    // rows gets just one of them wrong; only the last has all three right.
    const Case kCases[] = {
        {"another onlooker", 0, 777, 0, false},
        {"another chair", 1, 501, 0, false},
        {"a grant", 0, 501, 1, false},
        {"this onlooker's withdrawal", 0, 501, 0, true},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        // The 4 goes into the drawn-tile record at position 0, which has to be hidden along with
        // the hand.
        SetHand(3, {1, 2, 3}, 4);
        Clear();
        Push(221160, Words(24).Set(3, c.nChair).Set(4, c.nUser).Set(5, c.nAllowed));
        EXPECT_EQ(Game().GetHandTile(3, 1)->nFace == kFaceHidden, c.bHidden);
        EXPECT_EQ(Game().GetHandTile(3, 0)->nFace == kFaceHidden, c.bHidden);
        EXPECT_EQ(m_host.m_sounds.size(), c.bHidden ? 1u : 0u);
    }
    // The withdrawal is the last row, so its sound is the one left since the last Clear.
    EXPECT_EQ(m_host.m_sounds, (std::vector<std::pair<int32_t, uint32_t>> {{29102, 5}}));
}

TEST_F(HandlersTest, TheServersTimeOutEndsTheTurn)
{
    Game().SetClockSeconds(4);
    Push(229165, {});
    EXPECT_EQ(Game().GetClockSeconds(), 0);
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"turn timeout"}));
}

// Sends each push twice, first one byte short and then whole. The second push proves that the
// set-up lets the handler act, so that silence after the first is due to the length alone.
TEST_F(HandlersTest, EachPushOneByteUnderItsMinimumIsIgnored)
{
    struct Row {
        const char *pszName;
        uint32_t dwCode;
        Words body;
        std::function<void()> setUp = {};
    };
    // The three gang pushes share this body. Its 48 bytes end with word 11, so the cut falls into
    // the last word that is set.
    Words gang(48);
    gang.Set(3, 2).Set(4, 1).Set(5, 27).Set(6, 0).Set(7, 9).Set(8, 18).Set(10, 44).Set(11, 100);
    Words result = Result(2, -1, 50);
    const std::vector<Row> rows = {
        {"drawn", 229160, std::move(Words(12).Set(0, 2).Set(1, 5).Set(2, 40))},
        {"discarded", 221170, std::move(Words(88).Set(1, 1).Set(6, 1).Set(21, 0))},
        {"flower", 229210, std::move(Words(28).Set(3, 2).Set(4, 136).Set(5, 20).Set(6, 30))},
        {"peng announced", 229170, std::move(Words(16).Set(3, 2))},
        {"chi announced", 229175, std::move(Words(16).Set(3, 2))},
        {"gang announced", 229180, std::move(Words(32).Set(0, 2).Set(3, 2))},
        {"peng made", 229185, std::move(Words(32).Set(3, 2).Set(4, 1).Set(5, 0))},
        {"chi made", 229190, std::move(Words(32).Set(3, 2).Set(4, 1).Set(5, 0))},
        {"gang on a discard", 229195, gang},
        {"concealed gang", 229197, gang},
        {"added gang", 229199, gang},
        {"own hand list", 221200, std::move(Words(20).Set(1, 0).Set(2, 2).Set(3, 5).Set(4, 6))},
        {"look-on withdrawn", 221160, std::move(Words(24).Set(3, 0).Set(4, 501)),
         [this] {
             // The withdrawal acts only for an onlooker and shows only on a hand with open faces;
             // without both, the whole push would change nothing and the last check would fail.
             Game().m_bLooker = true;
             SetHand(3, {1, 2, 3});
         }},
        {"connection", 229500, std::move(Words(20).Set(3, 2).Set(4, 2))},
        {"ready", 201160, std::move(Words(16).Set(3, 1))},
        {"hand end", 211080, result},
        {"hand start", 211040, Words(kHandStartBytes)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        // Each row gets a new game, so nothing an earlier push changed can hide or feign a
        // reaction.
        TearDown();
        SetUp();
        MakeReadyIcons();
        SetHand(2, {kFaceHidden, kFaceHidden, kFaceHidden, kFaceHidden});
        if (row.setUp)
            row.setUp();
        Game().SetWallUsed(1);
        // What the set-up itself called or played is dropped before the state is noted, so the
        // checks see the push alone.
        Clear();
        const std::vector<int32_t> before = Records();
        const std::string icons = ShownIcons();
        // Cut works on a const body and gives back a shortened copy, which leaves the full one for
        // the second push.
        Push(row.dwCode, row.body.Cut(row.body.Bytes().size() - 1));
        EXPECT_EQ(Records(), before);
        EXPECT_EQ(ShownIcons(), icons);
        EXPECT_TRUE(Game().m_calls.empty());
        EXPECT_TRUE(m_host.m_sounds.empty());
        EXPECT_TRUE(m_pSound->vecCalls.empty());
        EXPECT_TRUE(m_app.m_calls.empty());

        Push(row.dwCode, row.body);
        // One trace is enough, since the pushes differ in what they touch: a connection state may
        // write only a chat line, a ready push may show only an icon.
        const bool bChanged = Records() != before || ShownIcons() != icons || !Game().m_calls.empty() ||
                              !m_host.m_sounds.empty() || !m_pSound->vecCalls.empty() || !m_app.m_calls.empty();
        EXPECT_TRUE(bChanged) << "the whole body is acted on";
    }
}

}  // namespace
