// The own claims, flower replacement, discard and draw against a scripted
// connection: each applies on status 10, enters the tile choice on 210050
// and leaves the table alone on a refusal or a lost request.
#include "mahjong/tests/game/OwnMovesTestSupport.h"

#include <array>
#include <climits>
#include <cstring>
#include <functional>
#include <set>

namespace {

constexpr int32_t kFlowerFace = 140;

// A body word by its byte offset.
void PutWord(CMJGameBase::MoveBody &body, size_t nOffset, int32_t nValue)
{
    body[nOffset / 4] = nValue;
}

// A claim body: discarder chair and the three faces of the meld.
CMJGameBase::MoveBody ClaimBody(int32_t nChair, int32_t nClaimed, int32_t nFace2, int32_t nFace3)
{
    CMJGameBase::MoveBody body {};
    PutWord(body, CMJGameBase::kBodyDiscarderChair, nChair);
    PutWord(body, CMJGameBase::kBodyClaimedFace, nClaimed);
    PutWord(body, CMJGameBase::kBodyFace2, nFace2);
    PutWord(body, CMJGameBase::kBodyFace3, nFace3);
    return body;
}

class OwnMovesCase : public OwnMovesTest {
protected:
    void SetUp() override
    {
        OwnMovesTest::SetUp();
        Start();
        // An own turn with a drawn tile: 一万 drawn, 二万 to 五万 in hand.
        SetOwnHand({Wan(1), Wan(2), Wan(3), Wan(4), Wan(5)});
        for (int32_t nPos = 0; nPos < 5; ++nPos) {
            MJTile &tile = *Game().GetHandTile(kOwn, nPos);
            tile.nX = 40 * nPos;
            tile.nY = 4;
        }
        PointClockAt(kOwn);
        Game().GetClock().nSeconds = 5;
        Game().GetClock().bWarning = 1;
    }
    CMJGameBase::ClockBlock &Clock() { return Game().GetClock(); }
    bool Routed(uint32_t dwCommand, CMJGameBase::ReplyWords *pReply = nullptr) const
    {
        for (const auto &routed : m_pGame->m_routed) {
            if (routed.dwCommand == dwCommand) {
                if (pReply != nullptr)
                    *pReply = routed.reply;
                return true;
            }
        }
        return false;
    }
};

TEST_F(OwnMovesCase, DiscardAppliesOnlyWhenTheServerSaysDone)
{
    struct Row {
        const char *name;
        uint32_t dwStatus;
    };
    const Row refusals[] = {{"request lost", 10100}, {"refused discard", 229450}, {"not allowed now", 1010},
                            {"not seated", 10000},   {"table error", 210001},    {"choose tiles", 210050}};
    for (const Row &row : refusals) {
        SCOPED_TRACE(row.name);
        Game().m_dwStatus = row.dwStatus;
        EXPECT_EQ(Game().DiscardOwnTile(2), 0);
        EXPECT_EQ(OwnFaces(0, 4), (std::vector<int32_t> {Wan(1), Wan(2), Wan(3), Wan(4), Wan(5)}));
        EXPECT_EQ(Game().GetCurrentTile(kOwn)->bUsed, 0);
        EXPECT_EQ(Clock().nPointTo, 6);
    }

    Game().m_dwStatus = CMJGameBase::kStatusDone;
    Game().m_calls.clear();
    ASSERT_EQ(Game().DiscardOwnTile(2), 1);
    EXPECT_TRUE(Game().Called("request discard " + std::to_string(Wan(3))));
    const MJTile &current = *Game().GetCurrentTile(kOwn);
    EXPECT_EQ(current.bUsed, 1);
    EXPECT_EQ(current.nFace, Wan(3));
    EXPECT_EQ(current.nShow, kShowFace);
    // The drawn tile took the discarded tile's place in the hand.
    EXPECT_EQ(Game().GetHandTile(kOwn, 0)->bUsed, 0);
    EXPECT_EQ(Game().FindTileInHand(kOwn, Wan(3)), -1);
    EXPECT_GE(Game().FindTileInHand(kOwn, Wan(1)), 1);
    EXPECT_EQ(Clock().nSeconds, kClaimSeconds);
    EXPECT_EQ(Clock().bWarning, 0);
    EXPECT_TRUE(Game().Called("hand 6->4"));
    EXPECT_TRUE(Game().Called("hide operate bar"));
    EXPECT_TRUE(Game().Called("buttons=0"));
    EXPECT_EQ(m_host.m_sounds.back(), std::make_pair(29103, 1u));

    // The spare tile shows the face at the discarded tile's place.
    const engine::GameEntity *pSpare = Game().GetSpareTile();
    ASSERT_NE(pSpare, nullptr);
    EXPECT_TRUE(pSpare->IsShown());
    EXPECT_EQ(pSpare->GetDepth(), CMJGame::kSpareTileDiscardDepth);
    const engine::Rect area = Game().GetSeatRect(kOwn);
    EXPECT_EQ(pSpare->GetX(), area.nLeft + 80 + Game().GetMetric(kMetricLargeWidth) / 2);
    EXPECT_EQ(pSpare->GetY(), area.nTop + 4 + Game().GetMetric(kMetricLargeHeight) / 2);
    EXPECT_EQ(ImageOf(pSpare).nSourceX, Game().GetImageColumn(Wan(3)) * Game().GetMetric(kMetricLargeWidth));
    RunFor(200);
    EXPECT_TRUE(Routed(CMJGame::kCmdDiscardLanded));
}

TEST_F(OwnMovesCase, DrawBringsTheTileAndClearsItsWallPlace)
{
    // The turn before: seat 0's discard lies unclaimed, the own hand has no
    // drawn tile.
    SetOwnHand({-1, Wan(2), Wan(3), Wan(4), Wan(5)});
    Game().GetHandTile(kOwn, 0)->nDepth = 321;
    MJTile &unclaimed = *Game().GetCurrentTile(0);
    unclaimed = MJTile {};
    unclaimed.nFace = Tiao(9);
    unclaimed.bUsed = 1;
    Game().GetWallTile(57)->bUsed = 1;
    Game().SetClaimChoice(1);
    Game().m_reply = {0, Wan(6), 57, CMJGameBase::kHuOptionBit, 0, 0, 0, 0};

    ASSERT_EQ(Game().DrawOwnTile(), 1);
    EXPECT_EQ(OwnFaces(0, 0), std::vector<int32_t> {Wan(6)});
    EXPECT_EQ(Game().GetHandTile(kOwn, 0)->bInHand, 1);
    EXPECT_EQ(Game().GetClaimChoice(), 0);
    EXPECT_EQ(Game().GetWallTile(57)->bUsed, 0);
    EXPECT_EQ(Game().GetCurrentTile(0)->bUsed, 0);
    EXPECT_EQ(Game().GetLastDiscard(0), 0);
    EXPECT_EQ(Game().GetDiscardTile(0, 0)->nFace, Tiao(9));
    EXPECT_TRUE(Game().Called("show wall"));
    EXPECT_TRUE(Game().Called("button 4=1"));  // bit 0x08 of the reply's flags
    EXPECT_EQ(Game().GetOperateRecord(CMJGameBase::kOperateHu).nFace, Wan(6));
    EXPECT_EQ(m_app.m_calls.back(), "flash");

    // The spare tile starts up and left of the place and slides onto it.
    const engine::GameEntity *pSpare = Game().GetSpareTile();
    const engine::Rect area = Game().GetSeatRect(kOwn);
    const int32_t x = area.nLeft + Game().GetHandTile(kOwn, 0)->nX + Game().GetMetric(kMetricLargeWidth) / 2;
    const int32_t y = area.nTop + Game().GetHandTile(kOwn, 0)->nY + Game().GetMetric(kMetricLargeHeight) / 2;
    EXPECT_EQ(pSpare->GetX(), x - 10);
    EXPECT_EQ(pSpare->GetY(), y - 10);
    EXPECT_EQ(pSpare->GetDepth(), 321);
    for (int i = 0; i < 100 && !Routed(CMJGame::kCmdDrawnTileLanded); ++i)
        RunFor(50);
    EXPECT_TRUE(Routed(CMJGame::kCmdDrawnTileLanded));
    EXPECT_EQ(pSpare->GetX(), x);
    EXPECT_EQ(pSpare->GetY(), y);
}

// After a turn that left no current tile (a flower without replacement)
// the draw adds no phantom discard; a wall place outside the wall is
// ignored; a draw without a tile changes nothing.
TEST_F(OwnMovesCase, DrawGuardsTheReplyAndTheCurrentTile)
{
    SetOwnHand({-1, Wan(2), Wan(3)});
    Game().GetCurrentTile(0)->nFace = Tiao(9);  // stale face, not in use
    for (int32_t nWall : {168, -1, 100000}) {
        SCOPED_TRACE(nWall);
        Game().GetHandTile(kOwn, 0)->bUsed = 0;
        Game().m_reply = {0, Wan(6), nWall, 0, 0, 0, 0, 0};
        Game().m_calls.clear();
        ASSERT_EQ(Game().DrawOwnTile(), 1);
        EXPECT_FALSE(Game().Called("show wall"));
        EXPECT_EQ(Game().GetLastDiscard(0), -1);
        EXPECT_TRUE(Game().Called("button 4=0"));  // no hu flag
    }

    SetOwnHand({-1, Wan(2), Wan(3)});
    Game().m_dwStatus = ScriptedMainGame::kStatusNoTile;
    EXPECT_EQ(Game().DrawOwnTile(), 0);
    EXPECT_EQ(Game().GetHandTile(kOwn, 0)->bUsed, 0);
}

// A face no tile has, in whatever reply or push would put it into the own
// hand, is refused with its log line: the hand stays as it was and nothing
// is offered on it. An onlooker's hand may hold hidden faces.
TEST_F(OwnMovesCase, FaceOfNoTileNeverEntersTheOwnHand)
{
    const int32_t nOwnChair = Game().SeatToChair(kOwn);
    const auto push = [](std::vector<int32_t> words) {
        std::vector<uint8_t> bytes(words.size() * 4);
        std::memcpy(bytes.data(), words.data(), bytes.size());
        return bytes;
    };
    const struct {
        const char *name;
        std::function<void(int32_t nFace)> deliver;
    } paths[] = {
        {"draw reply", [&](int32_t nFace) {
             Game().m_reply = {0, nFace, 21, CMJGameBase::kHuOptionBit, 0, 0, 0, 0};
             EXPECT_EQ(Game().DrawOwnTile(), 0);
         }},
        {"flower reply", [&](int32_t nFace) {
             const std::array<int32_t, 8> reply = {0, nFace, 21, CMJGameBase::kHuOptionBit, 0, 0, 0, 0};
             Game().OnReplacementTileArrived(210008, reply);
         }},
        {"gang reply", [&](int32_t nFace) {
             const std::array<int32_t, 8> reply = {0, nFace, 21, CMJGameBase::kHuOptionBit, 0, 0, 0, 0};
             Game().OnReplacementTileArrived(210007, reply);
         }},
        {"draw push", [&](int32_t nFace) { Game().OnTileDrawn(push({nOwnChair, nFace, 21})); }},
        {"flower push", [&](int32_t nFace) {
             Game().OnFlowerReplaced(push({0, 0, 0, nOwnChair, kFlowerFace, nFace, 21}));
         }},
        {"own hand list", [&](int32_t nFace) {
             Game().OnHandTiles(push({200002, nOwnChair, 3, Wan(2), nFace, Wan(3)}));
         }},
    };
    for (const auto &path : paths) {
        for (int32_t nFace : {152, kFaceHidden, -2, INT32_MIN, INT32_MAX}) {
            SCOPED_TRACE(std::string(path.name) + " " + std::to_string(nFace));
            SetOwnHand({-1, Wan(2), Wan(3), kFlowerFace});
            Game().GetWallTile(21)->bUsed = 1;
            const std::vector<int32_t> before = OwnFaces(0, 17);
            Game().m_calls.clear();
            path.deliver(nFace);
            EXPECT_EQ(OwnFaces(0, 17), before);
            EXPECT_FALSE(Game().Called("button 4=1"));
            EXPECT_EQ(Game().GetWallTile(21)->bUsed, 1);
            EXPECT_TRUE(Game().Called("log " + std::string(path.name) + " refused: face " + std::to_string(nFace) +
                                      " is no tile"));
        }
    }

    // The same paths with a real tile still put it into the hand.
    SetOwnHand({-1, Wan(2), Wan(3)});
    Game().m_reply = {0, Wan(6), 21, 0, 0, 0, 0, 0};
    ASSERT_EQ(Game().DrawOwnTile(), 1);
    EXPECT_EQ(Game().GetHandTile(kOwn, 0)->nFace, Wan(6));
    SetOwnHand({-1, Wan(2), Wan(3)});
    Game().OnTileDrawn(push({nOwnChair, Wan(7), 22}));
    EXPECT_EQ(OwnFaces(0, 2), (std::vector<int32_t> {Wan(7), Wan(2), Wan(3)}));

    // An onlooker may be shown a hand whose faces it may not see.
    Game().m_bLooker = true;
    SetOwnHand({-1, Wan(2), Wan(3)});
    Game().m_calls.clear();
    Game().OnHandTiles(push({200002, nOwnChair, 2, kFaceHidden, kFaceHidden}));
    EXPECT_FALSE(Game().Called("log own hand list refused: face 200 is no tile"));
}

TEST_F(OwnMovesCase, DrawnFlowerWaitsForItsReplacementWithoutOffers)
{
    SetOwnHand({-1, Wan(2), Wan(3)});
    Game().m_reply = {0, kFlowerFace, 3, CMJGameBase::kHuOptionBit, 0, 0, 0, 0};
    m_app.m_calls.clear();
    ASSERT_EQ(Game().DrawOwnTile(), 1);
    EXPECT_TRUE(m_app.m_calls.empty());
    EXPECT_FALSE(Game().Called("button 4=1"));
    EXPECT_FALSE(Game().Called("button 2=0"));
    EXPECT_EQ(Game().GetHandTile(kOwn, 1)->bDisabled, 1);  // only the flower may be chosen
}

TEST_F(OwnMovesCase, FlowerWithoutReplacementPassesTheTurn)
{
    SetOwnHand({kFlowerFace, Wan(2), Wan(3)});
    Game().m_dwStatus = ScriptedMainGame::kStatusNoTile;
    EXPECT_EQ(Game().ReplaceOwnFlower(0), 0);
    EXPECT_TRUE(Game().Called("voice 3 hua0"));
    EXPECT_EQ(Game().GetFlowerTile(kOwn, 0)->nFace, kFlowerFace);
    EXPECT_EQ(Game().FindTileInHand(kOwn, kFlowerFace), -1);
    EXPECT_EQ(Clock().nSeconds, kClaimSeconds);
    EXPECT_EQ(Game().m_calls.back(), "hand 6->4");
    RunFor(400);
    EXPECT_FALSE(Routed(CMJGame::kCmdFlowerReplacement));
}

// A flower added at any seat lies in that seat's flower area with that
// seat's cell (lying at the side seats, upright across the table), at its
// row place: the same place the deal and the restore give it.
TEST_F(OwnMovesCase, FlowerRowUsesTheSeatsFlowerAreaAndCell)
{
    std::set<int32_t> widths;
    for (int32_t nSeat = 0; nSeat < 4; ++nSeat) {
        SCOPED_TRACE(nSeat);
        Game().AddFlower(nSeat, kFlowerFace);
        Game().AddFlower(nSeat, kFlowerFace + 1);
        Game().ShowFlowerRow(nSeat);
        const engine::Rect area = Game().GetFlowerArea(nSeat);
        for (int32_t nPos = 0; nPos < 2; ++nPos) {
            const MJTile &tile = *Game().GetFlowerTile(nSeat, nPos);
            ASSERT_GT(tile.nObject, 0);
            const engine::GameEntity *pEntity = Game().GetBinding(static_cast<size_t>(tile.nObject)).pEntity;
            const CMJGame::TileCell cell = Game().GetTileCell(kRowFlower, nSeat, tile);
            EXPECT_TRUE(pEntity->IsShown());
            EXPECT_EQ(ImageOf(pEntity).nSourceX, cell.nSourceX);
            EXPECT_EQ(pEntity->GetWidth(), cell.nWidth);
            EXPECT_EQ(pEntity->GetX(), area.nLeft + tile.nX + cell.nWidth / 2 + 1);
            EXPECT_EQ(pEntity->GetY(), area.nTop + tile.nY + cell.nHeight / 2 + 1);
            widths.insert(cell.nWidth);
        }
        // Shown again, a bound flower keeps its one entity.
        const int32_t nEntry = Game().GetFlowerTile(nSeat, 0)->nObject;
        Game().ShowFlowerRow(nSeat);
        EXPECT_EQ(Game().GetFlowerTile(nSeat, 0)->nObject, nEntry);
    }
    EXPECT_GT(widths.size(), 1u) << "every seat drew the same cell";
    // A seat outside the table shows nothing and touches nothing.
    Game().ShowFlowerRow(4);
    Game().ShowFlowerRow(-1);
}

TEST_F(OwnMovesCase, FlowerReplacementFliesInAfterTheWait)
{
    SetOwnHand({kFlowerFace, Wan(2), Wan(3)});
    Game().m_reply = {0, Wan(9), 12, 0, 0, 0, 0, 0};
    ASSERT_EQ(Game().ReplaceOwnFlower(0), 1);
    EXPECT_EQ(Clock().nSeconds, kTurnSeconds);
    EXPECT_EQ(Clock().nPointTo, 6);
    EXPECT_EQ(m_host.m_sounds.back(), std::make_pair(29104, 0x11u));
    // The flower got an entity of the pool showing its face.
    const int32_t nEntry = Game().GetFlowerTile(kOwn, 0)->nObject;
    ASSERT_GT(nEntry, 0);
    EXPECT_EQ(Game().GetBinding(static_cast<size_t>(nEntry)).words[CMJGame::kBindKind], kRowFlower);
    EXPECT_TRUE(Game().GetBinding(static_cast<size_t>(nEntry)).pEntity->IsShown());
    EXPECT_FALSE(Routed(CMJGame::kCmdFlowerReplacement));
    CMJGameBase::ReplyWords reply {};
    RunFor(400);
    ASSERT_TRUE(Routed(CMJGame::kCmdFlowerReplacement, &reply));
    EXPECT_EQ(reply, Game().m_reply);

    // A refused replacement keeps the flower in the hand.
    SetOwnHand({kFlowerFace, Wan(2), Wan(3)});
    *Game().GetFlowerTile(kOwn, 0) = MJTile {};
    Game().m_dwStatus = CMJGameBase::kStatusRequestFailed;
    EXPECT_EQ(Game().ReplaceOwnFlower(0), 0);
    EXPECT_EQ(Game().FindTileInHand(kOwn, kFlowerFace), 0);
    EXPECT_EQ(Game().GetFlowerTile(kOwn, 0)->bUsed, 0);
}

TEST_F(OwnMovesCase, PengChoosesOrMeldsTheDiscard)
{
    const int32_t nDiscarder = Game().SeatToChair(0);
    Game().GetOperateRecord(CMJGameBase::kOperatePeng).nChair = nDiscarder;
    SetOwnHand({-1, Wan(7), Wan(7, 1), Wan(2), Wan(3)});
    Game().GetCurrentTile(0)->bUsed = 1;
    Game().GetCurrentTile(0)->nFace = Wan(7, 2);
    PointClockAt(0);
    Game().m_body = ClaimBody(nDiscarder, Wan(7, 2), Wan(7), Wan(7, 1));

    Game().m_dwStatus = CMJGameBase::kStatusChooseTiles;
    EXPECT_EQ(Game().ExecutePeng(), 0);
    EXPECT_EQ(Game().GetClaimChoice(), 1);
    EXPECT_EQ(Game().GetClockField(), CMJGameBase::kFieldPeng);
    EXPECT_EQ(Game().GetCurrentTile(0)->bUsed, 1);

    Game().m_dwStatus = CMJGameBase::kStatusDone;
    ASSERT_EQ(Game().ExecutePeng(), 1);
    EXPECT_EQ(Game().GetClaimChoice(), 0);
    EXPECT_EQ(Game().GetClockField(), CMJGameBase::kFieldNone);
    EXPECT_EQ(Clock().nSeconds, kTurnSeconds);
    EXPECT_EQ(Clock().bWarning, 0);
    EXPECT_TRUE(Game().Called("hand 0->6"));
    EXPECT_EQ(Game().GetCurrentTile(0)->bUsed, 0);
    EXPECT_TRUE(Game().Called("show current 0"));
    for (int32_t nPos = 15; nPos <= 17; ++nPos)
        EXPECT_EQ(Game().GetHandTile(kOwn, nPos)->nMeldType, kMeldTypePeng) << nPos;
    EXPECT_EQ(Game().FindTileInHand(kOwn, Wan(7)), 16);

    Game().m_dwStatus = CMJGameBase::kStatusRequestFailed;
    EXPECT_EQ(Game().ExecutePeng(), 0);
}

TEST_F(OwnMovesCase, ConcealedGangAddsThreeSecondsAndBringsTheReplacement)
{
    SetOwnHand({Wan(4, 3), Wan(4), Wan(4, 1), Wan(4, 2), Wan(2)});
    Game().m_body = ClaimBody(Game().SeatToChair(kOwn), Wan(4, 3), Wan(4), Wan(4, 1));
    PutWord(Game().m_body, CMJGameBase::kBodyFace4, Wan(4, 2));
    Game().m_reply = {0, Tiao(5), 30, 0, 0, 0, 0, 0};
    ASSERT_EQ(Game().ExecuteConcealedGang(Wan(4, 3)), 1);
    EXPECT_EQ(Clock().nSeconds, 5 + 3);
    EXPECT_EQ(Clock().bWarning, 0);
    EXPECT_EQ(Game().GetHandTile(kOwn, 0)->bUsed, 0);
    EXPECT_TRUE(Game().Called("button 2=0"));
    RunFor(100);
    EXPECT_FALSE(Routed(CMJGame::kCmdGangReplacement));
    CMJGameBase::ReplyWords reply {};
    RunFor(300);
    ASSERT_TRUE(Routed(CMJGame::kCmdGangReplacement, &reply));
    EXPECT_EQ(reply[1], Tiao(5));

    // A refused gang offers the choice again and leaves the hand.
    SetOwnHand({Wan(4, 3), Wan(4), Wan(4, 1), Wan(4, 2), Wan(2)});
    Game().m_dwStatus = CMJGameBase::kStatusRequestFailed;
    EXPECT_EQ(Game().ExecuteConcealedGang(Wan(4, 3)), 0);
    EXPECT_EQ(Game().m_calls.back(), "gang command");
    EXPECT_EQ(Game().GetHandTile(kOwn, 0)->bUsed, 1);
}

TEST_F(OwnMovesCase, AddedGangAnnouncesOnceAndWaitsForTheOthers)
{
    Game().m_dwStatus = CMJGameBase::kStatusChooseTiles;
    EXPECT_EQ(Game().ExecuteAddedGang(Wan(8, 3)), 0);
    EXPECT_TRUE(Game().Called("announce added gang " + std::to_string(Wan(8)) + "," + std::to_string(Wan(8, 1)) +
                              "," + std::to_string(Wan(8, 2))));
    EXPECT_TRUE(Game().Called("button 4=0"));
    EXPECT_EQ(Clock().nSeconds, kClaimSeconds);
    EXPECT_EQ(Game().GetClaimChoice(), 1);
    EXPECT_EQ(Game().GetClockField(), CMJGameBase::kFieldGang);
    EXPECT_EQ(Game().GetOperateRecord(CMJGameBase::kOperateGang).nFace, Wan(8, 3));

    // While the choice stands the gang is not announced again.
    Game().m_calls.clear();
    Game().m_dwStatus = CMJGameBase::kStatusDone;
    Game().m_reply = {0, Tiao(1), 40, 0, 0, 0, 0, 0};
    ASSERT_EQ(Game().ExecuteAddedGang(Wan(8, 3)), 1);
    EXPECT_EQ(Game().m_calls.front(), "hide operate bar");
    EXPECT_FALSE(Game().m_calls[1].starts_with("announce"));
    EXPECT_EQ(Game().GetClaimChoice(), 0);
    EXPECT_EQ(Clock().nSeconds, kTurnSeconds);

    // A failed announcement stops before the gang request.
    Game().m_bAnnounceOk = false;
    Game().m_calls.clear();
    EXPECT_EQ(Game().ExecuteAddedGang(Wan(8, 3)), 0);
    EXPECT_FALSE(Game().Called("request added gang " + std::to_string(Wan(8)) + "," + std::to_string(Wan(8, 1)) +
                               "," + std::to_string(Wan(8, 2))));
}

TEST_F(OwnMovesCase, ExposedGangTakesTheDiscardAndTheTurn)
{
    const int32_t nDiscarder = Game().SeatToChair(1);
    Game().GetOperateRecord(CMJGameBase::kOperateGang).nChair = nDiscarder;
    Game().GetCurrentTile(1)->bUsed = 1;
    PointClockAt(1);
    Game().m_body = ClaimBody(nDiscarder, Wan(3, 3), Wan(3), Wan(3, 1));
    PutWord(Game().m_body, CMJGameBase::kBodyFace4, Wan(3, 2));
    Game().m_reply = {0, Tiao(2), 50, 0, 0, 0, 0, 0};
    ASSERT_EQ(Game().ExecuteExposedGang(), 1);
    EXPECT_TRUE(Game().Called("hand 2->6"));
    EXPECT_EQ(Game().GetCurrentTile(1)->bUsed, 0);
    EXPECT_EQ(Clock().nSeconds, kTurnSeconds);
    RunFor(400);
    EXPECT_TRUE(Routed(CMJGame::kCmdGangReplacement));

    Game().m_bLooker = true;
    Game().m_calls.clear();
    EXPECT_EQ(Game().ExecuteExposedGang(), 0);
    EXPECT_FALSE(Game().Called("request exposed gang"));
}

TEST_F(OwnMovesCase, ChiTakesTwoRaisedTilesOrTheOfferedPair)
{
    CMJGameBase::OperateRecord &chi = Game().GetOperateRecord(CMJGameBase::kOperateChi);
    chi.nFace = Wan(4, 1);
    chi.nChair = Game().SeatToChair(0);
    Game().GetCurrentTile(0)->bUsed = 1;
    Game().m_body = ClaimBody(chi.nChair, Wan(4, 1), Wan(2), Wan(3));

    // Nothing raised, or one raised while the offer is not a single pair.
    EXPECT_EQ(Game().ExecuteChi(), 0);
    Game().GetHandTile(kOwn, 1)->bRaised = 1;
    chi.nCount = 4;
    EXPECT_EQ(Game().ExecuteChi(), 0);
    EXPECT_FALSE(Game().Called("request chi " + std::to_string(Wan(2)) + "," + std::to_string(Wan(3))));

    // One raised with an offer of exactly two tiles: the offer is sent.
    chi.nCount = 2;
    chi.nFaces[0] = Wan(2);
    chi.nFaces[1] = Wan(3);
    Game().m_dwStatus = CMJGameBase::kStatusChooseTiles;
    EXPECT_EQ(Game().ExecuteChi(), 0);
    EXPECT_TRUE(Game().Called("request chi " + std::to_string(Wan(2)) + "," + std::to_string(Wan(3))));
    EXPECT_EQ(Game().GetClockField(), CMJGameBase::kFieldChi);

    // Two raised tiles that make no run with the discard are not sent.
    Game().m_calls.clear();
    Game().GetHandTile(kOwn, 4)->bRaised = 1;  // 二万 and 五万 with 四万
    EXPECT_EQ(Game().ExecuteChi(), 0);
    EXPECT_TRUE(Game().m_calls.size() == 1);  // only the operate bar was hidden

    Game().GetHandTile(kOwn, 4)->bRaised = 0;
    Game().GetHandTile(kOwn, 2)->bRaised = 1;  // 二万 and 三万
    Game().m_dwStatus = CMJGameBase::kStatusDone;
    ASSERT_EQ(Game().ExecuteChi(), 1);
    EXPECT_EQ(Game().GetCurrentTile(0)->bUsed, 0);
    EXPECT_EQ(Game().GetClaimChoice(), 0);
    EXPECT_EQ(Clock().nPointTo, 6);  // the hand already points at the own seat
    EXPECT_FALSE(Game().Called("hand 6->6"));
    EXPECT_EQ(Game().GetHandTile(kOwn, 1)->bRaised, 0);
}

TEST_F(OwnMovesCase, HuIsMadeOnlyWhenOfferedAndAnswered)
{
    CMJGameBase::OperateRecord &hu = Game().GetOperateRecord(CMJGameBase::kOperateHu);
    EXPECT_EQ(Game().ExecuteHu(), 0);
    EXPECT_FALSE(Game().Called("request self-drawn hu"));

    hu.bEnabled = 1;
    EXPECT_EQ(Game().ExecuteHu(), 1);
    EXPECT_TRUE(Game().Called("request self-drawn hu"));

    Game().GetHandTile(kOwn, 0)->bUsed = 0;
    struct Row {
        uint32_t dwStatus;
        int32_t nResult;
    };
    for (Row row : {Row {0, 0}, Row {10100, 0}, Row {1010, 0}, Row {210050, 0}, Row {10, 1}}) {
        SCOPED_TRACE(row.dwStatus);
        Game().m_dwStatus = row.dwStatus;
        EXPECT_EQ(Game().ExecuteHu(), row.nResult);
        EXPECT_EQ(Game().m_calls.back() == "request hu" || Game().m_calls.back() == "rebuild 3", true);
    }
    EXPECT_EQ(Game().GetClockField(), CMJGameBase::kFieldHu);
    EXPECT_EQ(Game().GetClaimChoice(), 1);

    Game().m_bLooker = true;
    Game().m_calls.clear();
    EXPECT_EQ(Game().ExecuteHu(), 0);
    EXPECT_FALSE(Game().Called("request hu"));
}

TEST_F(OwnMovesCase, DrawnWildTileIsMarkedForASecond)
{
    MJTile &drawn = *Game().GetHandTile(kOwn, 0);
    drawn.nObject = 5;
    Game().MarkDrawnWildTile();
    EXPECT_EQ(drawn.bHighlight, 1);
    EXPECT_EQ(ImageOf(Game().GetBinding(5).pEntity).dwResourceId, Game().GetImageId(kImgJoker));
    RunFor(900);
    EXPECT_FALSE(Routed(CMJGame::kCmdWildMarkEnd));
    RunFor(300);
    ASSERT_TRUE(Routed(CMJGame::kCmdWildMarkEnd));
    EXPECT_EQ(m_pGame->m_routed.back().param, 5u);
}

// Four 六万 with two of them in a peng, and the joker room's 白板 kept out.
TEST_F(OwnMovesCase, GangCheckOffersOnlyWhatTheHandStillHolds)
{
    SetOwnHand({Wan(6, 3), Wan(2), Wan(3)});
    for (int32_t nPos : {15, 16, 17}) {
        MJTile &tile = *Game().GetHandTile(kOwn, nPos);
        tile = MJTile {};
        tile.bUsed = 1;
        tile.nMeldType = kMeldTypePeng;
        tile.nFace = Wan(6, 17 - nPos);
    }
    Game().CheckOwnGang();
    EXPECT_TRUE(Game().Called("button 2=1"));
    EXPECT_EQ(Game().GetOperateRecord(CMJGameBase::kOperateGang).nCount, 4);

    // The fourth copy leaves the hand: nothing of the gang is concealed.
    Game().GetHandTile(kOwn, 0)->bInHand = 0;
    Game().m_calls.clear();
    Game().CheckOwnGang();
    EXPECT_TRUE(Game().Called("button 2=0"));

    // A gang of the joker's tile is not offered in a joker room.
    SetOwnHand({Wan(9, 3), Wan(9), Wan(9, 1), Wan(9, 2)});
    SetStateWord(CGameRule::kStateWildFace1, Wan(9));
    m_app.m_dwRoomOptions = 8;  // the joker room's option bit
    Game().m_calls.clear();
    Game().CheckOwnGang();
    EXPECT_TRUE(Game().Called("button 2=0"));
    m_app.m_dwRoomOptions = 0;
    Game().m_calls.clear();
    Game().CheckOwnGang();
    EXPECT_TRUE(Game().Called("button 2=1"));
}

}  // namespace
