// Move pushes through the dispatcher: draws, discards and the claims they
// offer, flowers, claim announcements and melds, with the echo guards, the
// clock's hand and seconds, the buttons, sounds and voices.
#include "TurnFlowTestSupport.h"

namespace {

constexpr uint32_t kDrawn = 229160;
constexpr uint32_t kDiscarded = 221170;
constexpr uint32_t kFlower = 229210;
constexpr uint32_t kGangAnnounced = 229180;
// The client sends its own peng under another code, 229025, so recognising the echo depends on the
// meld having been noted under this one.
constexpr uint32_t kPengDone = 229185;
constexpr uint32_t kConcealedGang = 229197;

// The three words fill the 12 bytes: chair, face and wall index. Chairs are the server's numbers;
// with the own chair 0, chair 1 is seat 0, chair 2 seat 1, chair 3 seat 2 and chair 0 seat 3, so
// pushes and checks use different numbers.
Words Draw(int32_t nChair, int32_t nFace, int32_t nWall)
{
    return std::move(Words(12).Set(0, nChair).Set(1, nFace).Set(2, nWall));
}
// Claim flags by chair in words 6-9, the face in word 21.
Words Discard(int32_t nChair, int32_t nFace, std::array<int32_t, 4> flags = {})
{
    // 88 bytes are 22 words, so the face in word 21 is the last one and a shorter body could not
    // hold it.
    Words body(88);
    body.Set(1, nChair).Set(21, nFace);
    for (size_t i = 0; i < 4; ++i)
        body.Set(6 + i, flags[i]);
    return body;
}
Words Meld(int32_t nChair, int32_t nDiscarder, int32_t f1, int32_t f2, int32_t f3, size_t nBytes = 32)
{
    return std::move(Words(nBytes).Set(3, nChair).Set(4, nDiscarder).Set(5, f1).Set(6, f2).Set(7, f3));
}

using MovesTest = TurnFlowTest;

TEST_F(MovesTest, ADrawLaysThePreviousDiscardDownAndTurnsTheClockInHundredMillisecondSteps)
{
    Game().SetWallUsed(1);
    MJTile &previous = *Game().GetCurrentTile(2);
    previous.nFace = 5;
    previous.nShow = kShowFace;
    previous.bUsed = 1;
    SetHand(1, std::vector<int32_t>(13, kFaceHidden));

    Push(kDrawn, Draw(2, 77, 40));

    // The discard waits as seat 2's current tile until the next draw, which frees that record and
    // puts its face into the first discard slot.
    EXPECT_EQ(previous.bUsed, 0);
    EXPECT_EQ(Game().GetDiscardTile(2, 0)->nFace, 5);
    EXPECT_EQ(Game().GetDiscardTile(2, 0)->bUsed, 1);
    const MJTile &drawn = *Game().GetHandTile(1, 0);
    EXPECT_EQ(drawn.bUsed, 1);
    EXPECT_EQ(drawn.bInHand, 1);
    EXPECT_NE(drawn.nFace, 77) << "a hidden hand does not learn the face";
    EXPECT_EQ(Game().GetWallTile(40)->bUsed, 0);
    EXPECT_EQ(Game().GetWallTile(41)->bUsed, 1);
    EXPECT_EQ(m_host.m_sounds, (std::vector<std::pair<int32_t, uint32_t>> {{29104, 0x11}}));
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"stop turn timers", "show current 2", "show discards 2",
                                                         "rebuild 1", "show wall"}));
    const auto &clock = Game().GetClock();
    // The clock counts two steps per seat, so seat 1 is 2, seat 2 is 4 and the own seat 3 is 6;
    // odd values lie between two seats.
    EXPECT_EQ(clock.nPointTo, 2) << "the new seat counts before the hand has moved";
    EXPECT_EQ(clock.nSeconds, kTurnTime);
    EXPECT_EQ(clock.bWarning, 1);
    EXPECT_TRUE(Game().m_handFrames.empty());

    // 500 ms leave room for more than the two steps needed, so the list also shows that the hand
    // stops at its target.
    RunFor(500);
    EXPECT_EQ(HandFrames(), (std::vector<int32_t> {1, 2}));
    ASSERT_EQ(Game().m_handFrames.size(), 2u);
    // A step is due 100 ms after the last one and shows with the next frame.
    const uint32_t dwGap = Game().m_handFrames[1].second - Game().m_handFrames[0].second;
    EXPECT_GE(dwGap, 100u);
    EXPECT_LT(dwGap, 100u + engine::kFacadeFrameInterval);
}

TEST_F(MovesTest, TheOwnDrawAndDiscardEchoesChangeNothingButAreAppliedForOnlookersAndWhenStillDue)
{
    // The draw command already placed the drawn tile.
    Game().SetWallUsed(1);
    SetHand(3, {1, 2, 3}, 50);
    std::vector<int32_t> before = Records();
    Push(kDrawn, Draw(0, 50, 10));
    EXPECT_EQ(Records(), before);
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"stop turn timers"}));

    // The discard command already removed it.
    SetHand(3, {1, 2, 3});
    before = Records();
    Clear();
    Push(kDiscarded, Discard(0, 50));
    EXPECT_EQ(Records(), before);
    EXPECT_TRUE(m_host.m_sounds.empty());

    // Still holding the drawn tile: the server's discard is applied.
    SetHand(3, {1, 2, 3}, 50);
    Push(kDiscarded, Discard(0, 50));
    // The push is the same as before; only the drawn tile still lying in slot 0 makes the
    // difference, and applying it frees that slot.
    EXPECT_EQ(Game().GetCurrentTile(3)->nFace, 50);
    EXPECT_EQ(Game().GetHandTile(3, 0)->bUsed, 0);

    // An onlooker has no own moves: the draw echo is the draw.
    Game().m_bLooker = true;
    SetHand(3, {1, 2, 3}, 60);
    Push(kDrawn, Draw(0, 61, 11));
    EXPECT_EQ(Game().GetHandTile(3, 0)->nFace, 61);
    EXPECT_EQ(Game().GetWallTile(11)->bUsed, 0);
}

TEST_F(MovesTest, ADiscardOffersTheClaimsTheServerAllowsWithTheOwnTilesTheyWouldUse)
{
    Game().SetOperateButtons(0);
    // Two more 1-characters (9, 18) and the 2- and 3-characters (1, 2).
    SetHand(3, {1, 2, 9, 18, 40, 41, 42, 60, 61, 62, 80, 81, 82});
    Clear();
    // Chair 1 (seat 0) plays right before the own seat; chair 3 may hu too.
    Push(kDiscarded, Discard(1, 0, {0x01 | 0x04 | 0x20, 0, 0, 0x08}));

    EXPECT_EQ(ButtonStates(), "10101") << "peng, chi and pass of buttons peng gang chi hu pass";
    EXPECT_EQ(std::count(Game().m_calls.begin(), Game().m_calls.end(), "flash"), 1);
    auto faces = [this](int32_t nButton) {
        const auto &record = Game().GetOperateRecord(nButton);
        std::vector<int32_t> list;
        for (int32_t nFace : record.nFaces)
            if (nFace != kFaceNone)
                list.push_back(nFace);
        std::sort(list.begin(), list.end());
        return list;
    };
    // Faces 0, 9, 18 and 27 are the same tile kind, so 9 and 18 make the peng; with only two of
    // them in hand the gang list stays empty.
    EXPECT_EQ(faces(1), (std::vector<int32_t> {9, 18}));
    EXPECT_EQ(Game().GetOperateRecord(1).nCount, 2);
    EXPECT_EQ(faces(3), (std::vector<int32_t> {1, 2}));
    EXPECT_EQ(Game().GetOperateRecord(2).nCount, 0);
    // Each record gets the discarder and the face whether or not its button is lit, because the
    // requests later read them from there; chair 3's 0x08 sets bOtherHu.
    for (int32_t nButton = 1; nButton <= 5; ++nButton) {
        SCOPED_TRACE(nButton);
        EXPECT_EQ(Game().GetOperateRecord(nButton).nChair, 1);
        EXPECT_EQ(Game().GetOperateRecord(nButton).nFace, 0);
        EXPECT_EQ(Game().GetOperateRecord(nButton).bOtherHu, 1);
    }
    EXPECT_EQ(m_host.m_sounds, (std::vector<std::pair<int32_t, uint32_t>> {{29103, 0}}));
    EXPECT_EQ(Voices(), (std::vector<std::string> {"s0/1.wav"}));
    const auto &clock = Game().GetClock();
    // Seat 0's discard passes the turn to seat 3, so the clock aims at 2 * 3 = 6.
    EXPECT_EQ(clock.nPointTo, 6);
    EXPECT_EQ(clock.nSeconds, kClaimTime);
    EXPECT_EQ(clock.bWarning, 0);
    EXPECT_EQ(clock.bClaimWindow, 1);
    EXPECT_EQ(Game().GetCurrentTile(0)->nFace, 0);
    EXPECT_EQ(Game().GetCurrentTile(0)->bUsed, 1);

    // From chair 2 (seat 1) the own seat does not play next: no chi list.
    Push(kDiscarded, Discard(2, 0, {0x04}));
    // Lists and buttons are decided separately: flag 0x04 lights the chi button though its list is
    // empty, and the peng list is filled without a peng flag.
    EXPECT_TRUE(faces(3).empty());
    EXPECT_EQ(faces(1), (std::vector<int32_t> {9, 18}));
    EXPECT_EQ(ButtonStates(), "00100");
}

TEST_F(MovesTest, ADiscardNobodyMayClaimClosesTheWindowAndLeavesOneSecondOnTheOwnTurn)
{
    Game().SetOperateButtons(0);
    // The hand could peng with 9 and 18 or chi with 1 and 2, so it is the missing flags that keep
    // the buttons dark.
    SetHand(3, {1, 2, 9, 18});
    Clear();
    Push(kDiscarded, Discard(1, 0));
    EXPECT_EQ(Game().GetClock().bClaimWindow, 0);
    EXPECT_EQ(Game().GetClockSeconds(), 1);
    EXPECT_EQ(ButtonStates(), "00000");
    EXPECT_FALSE(Called("flash"));
}

TEST_F(MovesTest, ADiscardOfNoRealFaceIsIgnored)
{
    for (int32_t nFace : {-1, 152, 200, 100000}) {
        SCOPED_TRACE(nFace);
        const std::vector<int32_t> before = Records();
        Push(kDiscarded, Discard(1, nFace, {0x01}));
        EXPECT_EQ(Records(), before);
        EXPECT_TRUE(Game().m_calls.empty());
    }
}

TEST_F(MovesTest, AFlowerWithoutReplacementPassesTheTurnOnAndLeavesTheWall)
{
    Game().SetWallUsed(1);
    // A replacement face of -1 means there is none, so the wall index 999 beside it must not be
    // used.
    Push(kFlower, Words(28).Set(3, 2).Set(4, 136).Set(5, -1).Set(6, 999));
    EXPECT_EQ(Voices(), (std::vector<std::string> {"s1/hua1.wav"}));
    EXPECT_TRUE(Called("add flower 1 136"));
    EXPECT_TRUE(Called("show flowers 1"));
    EXPECT_FALSE(Called("show wall"));
    EXPECT_EQ(Game().GetClockSeconds(), kClaimTime);
    // Turns run towards lower seat numbers, hence the previous seat is the one that plays next.
    EXPECT_EQ(Game().GetClock().nPointTo, 2 * Game().GetPrevSeat(1));

    // With a replacement its wall record goes and the seat gets the turn time.
    Push(kFlower, Words(28).Set(3, 2).Set(4, 137).Set(5, 20).Set(6, 30));
    EXPECT_EQ(Game().GetWallTile(30)->bUsed, 0);
    EXPECT_EQ(Game().GetClockSeconds(), kTurnTime);
    EXPECT_EQ(Game().GetClock().nPointTo, 2);
}

TEST_F(MovesTest, GangAnnouncementsSetTheSecondsByKindAndOfferTheRobbingHu)
{
    Game().SetOperateButtons(0);
    Game().SetClockSeconds(11);
    // Kind 1 in word 3 leaves the clock at 11 seconds; kind 2 below sets the claim time, and 0x08
    // for the own chair in word 4 lights hu and pass.
    Push(kGangAnnounced, Words(32).Set(0, 2).Set(1, 2).Set(2, 33).Set(3, 1));
    EXPECT_EQ(Game().GetClockSeconds(), 11);
    EXPECT_EQ(ButtonStates(), "00000");
    Push(kGangAnnounced, Words(32).Set(0, 2).Set(1, 2).Set(2, 33).Set(3, 2).Set(4, 0x08));
    EXPECT_EQ(Game().GetClockSeconds(), kClaimTime);
    EXPECT_EQ(ButtonStates(), "00011");
    const auto &hu = Game().GetOperateRecord(4);
    // RequestHu reads the kind from this record and sends it, so losing it would turn a robbing hu
    // into a plain one.
    EXPECT_EQ(hu.nGangKind, 2);
    EXPECT_EQ(hu.nFace, 33);
    EXPECT_EQ(hu.nChair, 2);
    EXPECT_EQ(Voices(), (std::vector<std::string> {"s1/gang2.wav", "s1/gang2.wav"}));
    EXPECT_FALSE(Called("stop turn timers"));
}

TEST_F(MovesTest, TheEchoOfTheOwnMeldIsNotPlacedTwice)
{
    SetHand(3, {9, 18, 40, 41, 42});
    const Words peng = Meld(0, 1, 0, 9, 18);
    // The note is made by hand here, without a peng request, so unchanged records prove that the
    // push was skipped.
    Game().NoteOwnMeld(kPengDone, peng);
    const std::vector<int32_t> before = Records();
    Push(kPengDone, peng);
    EXPECT_EQ(Records(), before);
    EXPECT_TRUE(Game().m_calls.empty());

    // The note serves one echo; a meld the client did not make is placed.
    Push(kPengDone, peng);
    EXPECT_NE(Records(), before);
    EXPECT_TRUE(Called("rebuild 3"));

    // An onlooker placed nothing of his own.
    Game().m_bLooker = true;
    SetHand(3, {9, 18, 40, 41, 42});
    Game().NoteOwnMeld(kPengDone, peng);
    Clear();
    Push(kPengDone, peng);
    EXPECT_TRUE(Called("rebuild 3"));
}

TEST_F(MovesTest, AnOwnPengMadeThroughTheConnectionIsNotPlacedAgainByItsEcho)
{
    SetHand(3, {9, 18, 40, 41, 42});
    int32_t copy[16] {};
    Game().GetOperateRecord(1) = {1, 0, 2, {9, 18}, 1, 0, 0};
    ASSERT_EQ(Game().RequestPengMeld(copy), 10u);
    // Taken after the request, so tiles it may move itself do not count; the request must have
    // noted the meld, as this test does not.
    const std::vector<int32_t> before = Records();
    Push(kPengDone, Meld(0, 1, 0, 9, 18));
    EXPECT_EQ(Records(), before);
}

TEST_F(MovesTest, AConcealedGangAddsThreeSecondsAndClearsItsReplacementFromTheWall)
{
    Game().SetWallUsed(1);
    Game().SetClockSeconds(10);
    // Words 5 to 8 are the four tiles, word 10 the replacement and word 11 its wall index; chair 3
    // is seat 2, so the clock aims at 4, and the 10 seconds become 13.
    Push(kConcealedGang, Words(48).Set(3, 3).Set(5, 27).Set(6, 0).Set(7, 9).Set(8, 18).Set(10, 44).Set(11, 100));
    EXPECT_EQ(Game().GetClockSeconds(), 13);
    EXPECT_EQ(Game().GetWallTile(100)->bUsed, 0);
    EXPECT_EQ(Voices(), (std::vector<std::string> {"s2/gang1.wav"}));
    EXPECT_EQ(Game().GetClock().nPointTo, 4);
}

}  // namespace
