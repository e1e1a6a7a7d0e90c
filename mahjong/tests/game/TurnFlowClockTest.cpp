// The turn clock: the hand's step lists, the one-second tick with its
// warning sounds and the time-out, the start for the seat to act, and what
// the face shows; then the voices and the copies of a tile.
#include "TurnFlowTestSupport.h"

namespace {

using ClockTest = TurnFlowTest;

// Positions run 0 to 7 round the dial, and a move takes the direction with fewer steps: 0 to 6
// goes down through 7, two steps instead of six. Between 2 and 6 both ways take four steps, and
// the table expects the downward one each time: 1, 0, 7, 6 and 5, 4, 3, 2.
TEST_F(ClockTest, TheHandTakesTheShortWayInFortyFiveDegreeSteps)
{
    struct Case {
        int32_t nFrom;
        int32_t nTo;
        std::vector<int32_t> frames;
    };
    const Case kCases[] = {
        {0, 6, {7, 6}}, {6, 0, {7, 0}}, {2, 6, {1, 0, 7, 6}}, {6, 2, {5, 4, 3, 2}}, {4, 2, {3, 2}}, {2, 4, {3, 4}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::to_string(c.nFrom) + " to " + std::to_string(c.nTo));
        Game().ResetClock();
        Game().GetClock().bShown = 1;
        Clear();
        Game().VEL_MoveClockHand(c.nFrom, c.nTo);
        EXPECT_EQ(Game().VEL_GetPointTo(), c.nTo) << "at once, before any step shows";
        EXPECT_EQ(Game().IsHandMoved(), 1);
        // The longest list has four steps at least 100 apart, so a run of 700 lets each of them
        // finish.
        RunFor(700);
        EXPECT_EQ(HandFrames(), c.frames);
        const auto &frames = Game().m_handFrames;
        for (size_t i = 1; i < frames.size(); ++i)
            EXPECT_GE(frames[i].second - frames[i - 1].second, 100u);
        EXPECT_EQ(Game().GetClock().nHandFrame, c.nTo);
        // Position 6 is the own seat's, so the tile controls are called for only when the hand
        // leaves it or arrives there.
        EXPECT_EQ(Called("tile controls"), c.nFrom == 6 || c.nTo == 6);
    }
}

// The moved flag has to stay 0 as well, because StartTurnClock leaves the hand alone once it is
// set.
TEST_F(ClockTest, AMoveToWhereTheHandPointsQueuesNothing)
{
    Game().GetClock().nPointTo = 4;
    Game().VEL_MoveClockHand(4, 4);
    RunFor(300);
    EXPECT_TRUE(Game().m_handFrames.empty());
    EXPECT_EQ(Game().IsHandMoved(), 0);
    EXPECT_EQ(Game().VEL_GetPointTo(), 4);
}

TEST_F(ClockTest, TheLastFiveSecondsWarnAndTheTimeOutRunsOnceOnTheOwnTurn)
{
    m_app.m_dwClockTimer = 10000;
    Game().GetClock().nPointTo = 6;
    // The warning flag governs the sounds alone: with it off the list of sounds is empty, yet the
    // time-out still runs.
    for (int32_t bWarning : {1, 0}) {
        SCOPED_TRACE(bWarning);
        Game().SetClockSeconds(7);
        Game().GetClock().bWarning = bWarning;
        Clear();
        // Seven ticks use up the seconds; the two extra ones show that a clock at 0 neither warns
        // again nor times out a second time.
        for (int i = 0; i < 9; ++i)
            Game().OnTimer(10000);
        std::vector<std::pair<int32_t, uint32_t>> expected;
        // Each sound is 29000 plus a number of seconds, so 5 down to 0 makes six sounds.
        if (bWarning != 0)
            expected = {{29005, 1}, {29004, 1}, {29003, 1}, {29002, 1}, {29001, 1}, {29000, 1}};
        EXPECT_EQ(m_host.m_sounds, expected);
        EXPECT_EQ(std::count(Game().m_calls.begin(), Game().m_calls.end(), "turn timeout"), 1);
        EXPECT_EQ(Game().GetClockSeconds(), 0);
    }
    // Auto-play runs on every tick, counted or not.
    Game().SetTimeOuts(3);
    // The loop left the clock at 0, so this tick has no second to count and must bring auto-play
    // alone.
    Clear();
    Game().OnTimer(10000);
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"auto-play tick"}));
}

// The push marks chair 2 offline, and position 2 is where the hand points for that chair. Both
// ticks arm the take-over, not just the one that uses up the seconds, and the exact list rules out
// a time-out.
TEST_F(ClockTest, AnOfflineSeatsTurnIsTakenOverInsteadOfTimedOut)
{
    m_app.m_dwClockTimer = 10000;
    Push(229500, Words(20).Set(3, 2).Set(4, 2));
    Game().GetClock().nPointTo = 2;
    Game().SetClockSeconds(2);
    Clear();
    Game().OnTimer(10000);
    Game().OnTimer(10000);
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"arm take-over", "arm take-over"}));
}

// Three starts in a row: a fresh one, one after VEL_MoveClockHand has set the moved flag, and one
// after ResetScene. The flag makes StartTurnClock keep both the hand and the seconds, so the
// second start leaves 4 and 5 although chair 2 is still to act.
TEST_F(ClockTest, TheClockStartsForTheSeatToActUnlessTheHandAlreadyMoved)
{
    SetStateWord(CGameRule::kStateTurnChair, 2);
    Game().StartTurnClock();
    EXPECT_EQ(Game().GetClock().nPointTo, 2);
    // The drawn frame jumps along with the target; a start queues no steps.
    EXPECT_EQ(Game().GetClock().nHandFrame, 2);
    EXPECT_EQ(Game().GetClockSeconds(), kClaimTime) << "no drawn tile held: the claim time";
    EXPECT_EQ(m_app.m_calls, (std::vector<std::string> {"start clock timer"}));

    // A discard during the deal moved the hand: it stays where it went.
    Game().VEL_MoveClockHand(2, 4);
    Game().SetClockSeconds(5);
    SetStateWord(CGameRule::kStateOptions, CGameRule::kOptionHandRunning | CGameRule::kOptionHoldsDrawnTile);
    Game().StartTurnClock();
    EXPECT_EQ(Game().GetClock().nPointTo, 4);
    EXPECT_EQ(Game().GetClockSeconds(), 5);
    EXPECT_EQ(Game().GetClock().bShown, 1);

    // The reset lifts the moved flag, so chair 0's start takes effect again. The options word is
    // not set anew, and the drawn tile it holds gives the longer-named case its own time,
    // kTurnTime instead of kClaimTime.
    Game().ResetScene();
    SetStateWord(CGameRule::kStateTurnChair, 0);
    Clear();
    Game().StartTurnClock();
    EXPECT_EQ(Game().GetClock().nPointTo, 6);
    EXPECT_EQ(Game().GetClockSeconds(), kTurnTime);
    EXPECT_TRUE(Called("tile controls"));
}

TEST_F(ClockTest, TheFaceShowsTwoDigitsWithinZeroToNinetyNineAndHidesAfterAReset)
{
    engine::GameEntity *pFace = Game().GetClockEntity(0);
    struct Case {
        int32_t nSeconds;
        int32_t nTens;
        int32_t nUnits;
    };
    // Digits lie 8 pixels apart in their image and hand positions 56 apart, so 42 reads from 32
    // and 16. Seconds are clamped for display: 150 shows 99 and -5 shows 00.
    for (const Case &c : {Case {7, 0, 7}, Case {42, 4, 2}, Case {150, 9, 9}, Case {-5, 0, 0}}) {
        SCOPED_TRACE(c.nSeconds);
        Game().GetClock().bShown = 1;
        Game().GetClock().nHandFrame = 3;
        Game().SetClockSeconds(c.nSeconds);
        Game().RefreshClock();
        EXPECT_TRUE(pFace->IsShown());
        EXPECT_EQ(ImageOf(Game().GetClockEntity(2)).nSourceX, 8 * c.nTens);
        EXPECT_EQ(ImageOf(Game().GetClockEntity(3)).nSourceX, 8 * c.nUnits);
        EXPECT_EQ(ImageOf(Game().GetClockEntity(1)).nSourceX, 56 * 3);
    }
    // Centred one pixel in from the clock rectangle's corner.
    EXPECT_EQ(pFace->GetGeometry().nCenterX, 400 + 65 / 2 + 1);
    // Integer division drops the half pixel: 300 + 32 + 1 = 333.
    EXPECT_EQ(pFace->GetGeometry().nCenterY, 300 + 65 / 2 + 1);

    Game().ResetClock();
    Game().RefreshClock();
    EXPECT_FALSE(pFace->IsShown());
}

// A step message carries the address of a ten-word list. The handler shows the first entry still
// waiting, overwrites it with -1 and leaves the rest for later messages. A null address and
// entries such as 9 or -7 must leave the hand frame alone.
TEST_F(ClockTest, AStepMessageWithoutAValidEntryChangesNothing)
{
    Game().GetClock().nHandFrame = 5;
    Game().OnClockHandStep(0);
    int32_t spent[10] = {-1, -1, 9, -7, -1, -1, -1, -1, -1, -1};
    Game().OnClockHandStep(reinterpret_cast<uintptr_t>(spent));
    EXPECT_EQ(Game().GetClock().nHandFrame, 5);
    int32_t list[10] = {-1, 8, 3, -1, -1, -1, -1, -1, -1, -1};
    Game().OnClockHandStep(reinterpret_cast<uintptr_t>(list));
    EXPECT_EQ(Game().GetClock().nHandFrame, 0) << "8 stands for 0";
    EXPECT_EQ(list[1], -1);
    EXPECT_EQ(list[2], 3);
}

using VoicesTest = TurnFlowTest;

TEST_F(VoicesTest, VoicesComeFromTheSeatsFolderAndSilenceMutesThem)
{
    // Seats 0 to 2 each have a folder of their own and seat 3 uses the own one. PlayActionVoice
    // adds the extension itself, while PlaySeatVoiceFile takes a whole file name.
    Game().PlayTileVoice(1, 114);
    Game().PlayTileVoice(0, 136);
    Game().PlayActionVoice(2, Game().GetActionVoiceName(12));
    Game().PlaySeatVoiceFile(3, "zimo.wav");
    EXPECT_EQ(Voices(), (std::vector<std::string> {"s1/37.wav", "s0/41.wav", "s2/hua0.wav", "own/zimo.wav"}));

    m_pSound->vecCalls.clear();
    // The folder is 256 characters with its backslash, and "hu1.wav" brings the path to 263, over
    // the 260 of MAX_PATH.
    m_app.m_voiceDirs[1] = std::string(255, 'd') + "\\";
    Game().PlayActionVoice(1, "hu1");
    EXPECT_TRUE(m_pSound->vecCalls.empty()) << "a path beyond the platform's limit is not played";

    m_app.m_bSilent = true;
    // Seat 0's folder is still the short one, so only the silent flag can keep this voice from
    // playing.
    Game().PlayTileVoice(0, 0);
    EXPECT_TRUE(m_pSound->vecCalls.empty());
}

TEST_F(VoicesTest, ActionNamesAndTileCopies)
{
    const std::vector<std::string> names = {"peng0", "peng1", "gang0", "gang1", "gang0", "gang2", "gang0",
                                            "gang2", "chi0",  "chi1",  "hu0",   "hu1",   "hua0",  "hua1"};
    for (int32_t n = 0; n < 14; ++n)
        EXPECT_EQ(Game().GetActionVoiceName(n), names[static_cast<size_t>(n)]);
    EXPECT_EQ(Game().GetActionVoiceName(14), "");
    EXPECT_EQ(Game().GetActionVoiceName(-1), "");

    // Copies of a face below 108 lie 9 apart, as 0, 9, 18, 27 show. From 108 they lie 7 apart: 130
    // is 22 past 108, which leaves 1, so its others are 109, 116 and 123. Face 137 gets the rest
    // of 136 to 139, and a face with no copies gets -1 throughout.
    struct Case {
        int32_t nFace;
        std::array<int32_t, 3> others;
    };
    const Case kCases[] = {
        {0, {9, 18, 27}},     {108, {115, 122, 129}}, {130, {109, 116, 123}}, {137, {136, 138, 139}},
        {145, {-1, -1, -1}},  {200, {-1, -1, -1}},    {-1, {-1, -1, -1}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.nFace);
        // The filler 7 is in none of the expected lists, so an entry left unwritten shows up.
        std::array<int32_t, 3> others {7, 7, 7};
        Game().GetOtherTileCopies(c.nFace, others);
        EXPECT_EQ(others, c.others);
    }
}

}  // namespace
