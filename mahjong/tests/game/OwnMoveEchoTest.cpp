// The server's echo of an own move (a flower laid, a peng, a chi, a gang),
// sent back to the player who made it before or after the replacement tile
// has arrived, leaves the table as the move alone left it and redoes none of
// the move's steps (the clock, the operate bar, the rebuilt hand).
#include "mahjong/tests/game/OwnMovesTestSupport.h"

#include <cstring>
#include <functional>

namespace {

constexpr int32_t kEchoFlowerFace = 140;
constexpr uint32_t kFlowerEcho = 229210;
constexpr uint32_t kPengEcho = 229185;
constexpr uint32_t kChiEcho = 229190;
constexpr uint32_t kExposedGangEcho = 229195;
constexpr uint32_t kConcealedGangEcho = 229197;
constexpr uint32_t kAddedGangEcho = 229199;

// The scripted game, with the replacement tile's arrival run for real.
class EchoGame : public ScriptedMainGame {
public:
    using ScriptedMainGame::ScriptedMainGame;
    uint32_t OnAnimationCommand(const engine::EngineMessage &m) override
    {
        ScriptedMainGame::OnAnimationCommand(m);
        return CMainGame::OnAnimationCommand(m);
    }
};

std::vector<uint8_t> Bytes(std::span<const int32_t> words)
{
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

class OwnMoveEchoTest : public OwnMovesTest {
protected:
    enum class Echo { kNone, kBeforeReplacement, kAfterReplacement };
    struct Case {
        const char *pszName;
        std::function<void()> prepare;
        std::function<int32_t()> move;
        uint32_t dwEchoCode;
    };

    void SetUp() override
    {
        OwnMovesTest::SetUp();
        Start();
    }
    std::unique_ptr<ScriptedMainGame> MakeGame() override
    {
        return std::make_unique<EchoGame>(m_host, &m_rule, &m_app);
    }
    int32_t OwnChair() { return Game().SeatToChair(kOwn); }
    // A claim or gang body as the request returns it: discarder, then the
    // faces of the meld from word 5.
    void SetBody(int32_t nDiscarder, std::initializer_list<int32_t> faces)
    {
        Game().m_body = {};
        Game().m_body[CMJGameBase::kBodyDiscarderChair / 4] = nDiscarder;
        size_t i = CMJGameBase::kBodyClaimedFace / 4;
        for (int32_t nFace : faces)
            Game().m_body[i++] = nFace;
    }
    // What the server broadcasts for the move: the body with the mover's
    // chair and the replacement tile (face, wall place) of the reply.
    std::vector<uint8_t> EchoBody(uint32_t dwCode)
    {
        const CMJGameBase::ReplyWords &reply = Game().m_reply;
        if (dwCode == kFlowerEcho) {
            const std::array<int32_t, 7> words = {0, 0, 0, OwnChair(), kEchoFlowerFace, reply[1], reply[2]};
            return Bytes(words);
        }
        std::array<int32_t, 16> words {};
        std::copy_n(Game().m_body.begin(), words.size(), words.begin());
        words[3] = OwnChair();
        words[10] = reply[1];
        words[11] = reply[2];
        return Bytes(words);
    }
    void SendEcho(uint32_t dwCode)
    {
        const std::vector<uint8_t> body = EchoBody(dwCode);
        if (dwCode == kFlowerEcho)
            Game().OnFlowerReplaced(body);
        else if (dwCode == kPengEcho)
            Game().OnPengDone(body);
        else if (dwCode == kChiEcho)
            Game().OnChiDone(body);
        else
            Game().OnGangDone(dwCode, body);
    }
    // The own hand, the own flowers, the wall and the current tiles.
    std::vector<int32_t> Table()
    {
        std::vector<int32_t> words;
        for (int32_t p = 0; p < CMJGameBase::kHandRowTiles; ++p) {
            const MJTile &t = *Game().GetHandTile(kOwn, p);
            words.insert(words.end(), {t.bUsed, t.bUsed != 0 ? t.nFace : 0, t.bInHand, t.nMeldType});
        }
        for (int32_t p = 0; p < CMJGameBase::kFlowerRowTiles; ++p)
            words.push_back(Game().GetFlowerTile(kOwn, p)->bUsed);
        for (int32_t i = 0; i < CMJGameBase::kWallTiles; ++i)
            words.push_back(Game().GetWallTile(i)->bUsed);
        for (int32_t s = 0; s < CMJGameBase::kSeatCount; ++s)
            words.push_back(Game().GetCurrentTile(s)->bUsed);
        return words;
    }
    // The table afterwards, and the steps the game took from the move on.
    struct Outcome {
        std::vector<int32_t> table;
        std::vector<std::string> calls;
    };
    Outcome Play(const Case &c, Echo echo)
    {
        Game().ResetScene();
        Game().m_dwStatus = CMJGameBase::kStatusDone;
        Game().m_reply = {};
        c.prepare();
        Game().m_calls.clear();
        EXPECT_EQ(c.move(), 1);
        if (echo == Echo::kBeforeReplacement)
            SendEcho(c.dwEchoCode);
        RunFor(600);
        if (echo == Echo::kAfterReplacement)
            SendEcho(c.dwEchoCode);
        RunFor(600);
        return {Table(), Game().m_calls};
    }
};

TEST_F(OwnMoveEchoTest, EchoOfAnOwnMoveChangesNothingBeforeOrAfterTheReplacement)
{
    const Case kCases[] = {
        {"flower",
         [this] {
             SetOwnHand({kEchoFlowerFace, Wan(2), Wan(3), Wan(4)});
             Game().m_reply = {0, Wan(9), 12, 0, 0, 0, 0, 0};
         },
         [this] { return Game().ReplaceOwnFlower(0); }, kFlowerEcho},
        {"concealed gang",
         [this] {
             SetOwnHand({Wan(4, 3), Wan(4), Wan(4, 1), Wan(4, 2), Wan(2)});
             SetBody(OwnChair(), {Wan(4, 3), Wan(4), Wan(4, 1), Wan(4, 2)});
             Game().m_reply = {0, Tiao(5), 30, 0, 0, 0, 0, 0};
         },
         [this] { return Game().ExecuteConcealedGang(Wan(4, 3)); }, kConcealedGangEcho},
        {"gang on a discard",
         [this] {
             const int32_t nDiscarder = Game().SeatToChair(1);
             SetOwnHand({-1, Wan(3), Wan(3, 1), Wan(3, 2), Wan(5)});
             Game().GetOperateRecord(CMJGameBase::kOperateGang).nChair = nDiscarder;
             Game().GetCurrentTile(1)->bUsed = 1;
             Game().GetCurrentTile(1)->nFace = Wan(3, 3);
             PointClockAt(1);
             SetBody(nDiscarder, {Wan(3, 3), Wan(3), Wan(3, 1), Wan(3, 2)});
             Game().m_reply = {0, Tiao(2), 50, 0, 0, 0, 0, 0};
         },
         [this] { return Game().ExecuteExposedGang(); }, kExposedGangEcho},
        {"peng",
         [this] {
             const int32_t nDiscarder = Game().SeatToChair(0);
             SetOwnHand({-1, Wan(7), Wan(7, 1), Wan(2), Wan(3)});
             Game().GetOperateRecord(CMJGameBase::kOperatePeng).nChair = nDiscarder;
             Game().GetCurrentTile(0)->bUsed = 1;
             Game().GetCurrentTile(0)->nFace = Wan(7, 2);
             PointClockAt(0);
             SetBody(nDiscarder, {Wan(7, 2), Wan(7), Wan(7, 1)});
         },
         [this] { return Game().ExecutePeng(); }, kPengEcho},
        {"chi",
         [this] {
             const int32_t nDiscarder = Game().SeatToChair(0);
             SetOwnHand({-1, Wan(2), Wan(3), Wan(5), Wan(9)});
             Game().GetHandTile(kOwn, 1)->bRaised = 1;
             Game().GetHandTile(kOwn, 2)->bRaised = 1;
             CMJGameBase::OperateRecord &chi = Game().GetOperateRecord(CMJGameBase::kOperateChi);
             chi.nFace = Wan(4, 1);
             chi.nChair = nDiscarder;
             Game().GetCurrentTile(0)->bUsed = 1;
             Game().GetCurrentTile(0)->nFace = Wan(4, 1);
             PointClockAt(kOwn);
             SetBody(nDiscarder, {Wan(4, 1), Wan(2), Wan(3)});
         },
         [this] { return Game().ExecuteChi(); }, kChiEcho},
        {"added gang",
         [this] {
             // 八万 drawn; its other copies lie in a peng (the group at 17).
             SetOwnHand({Wan(8, 3), Wan(2), Wan(3), Wan(5)});
             for (int32_t nPos : {15, 16, 17}) {
                 MJTile &tile = *Game().GetHandTile(kOwn, nPos);
                 tile = MJTile {};
                 tile.bUsed = 1;
                 tile.nMeldType = kMeldTypePeng;
                 tile.nFace = Wan(8, 17 - nPos);
             }
             PointClockAt(kOwn);
             SetBody(OwnChair(), {Wan(8, 3)});
             Game().m_reply = {0, Tiao(6), 60, 0, 0, 0, 0, 0};
         },
         [this] { return Game().ExecuteAddedGang(Wan(8, 3)); }, kAddedGangEcho},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        const Outcome before = Play(c, Echo::kBeforeReplacement);
        const Outcome after = Play(c, Echo::kAfterReplacement);
        // The move alone, last, so that no note of it is left for the runs
        // above.
        const Outcome alone = Play(c, Echo::kNone);
        EXPECT_EQ(before.table, alone.table) << "echo before the replacement";
        EXPECT_EQ(after.table, alone.table) << "echo after the replacement";
        EXPECT_EQ(before.calls, alone.calls) << "echo before the replacement";
        EXPECT_EQ(after.calls, alone.calls) << "echo after the replacement";
    }
}

// The guard keeps each own move apart: two flowers laid in a row are both
// recognised whatever order their echoes come in, and a flower the client
// did not lay itself (the server playing the seat) is laid.
TEST_F(OwnMoveEchoTest, EachOwnFlowerIsRecognisedOnceByCodeFaceAndSeat)
{
    Game().ResetScene();
    SetOwnHand({kEchoFlowerFace, Wan(2), Wan(3), kEchoFlowerFace + 1});
    Game().m_reply = {0, Wan(9), 12, 0, 0, 0, 0, 0};
    ASSERT_EQ(Game().ReplaceOwnFlower(0), 1);
    RunFor(600);
    ASSERT_EQ(Game().ReplaceOwnFlower(Game().FindTileInHand(kOwn, kEchoFlowerFace + 1)), 1);
    RunFor(600);
    const std::vector<int32_t> laid = Table();
    const std::array<int32_t, 7> second = {0, 0, 0, OwnChair(), kEchoFlowerFace + 1, Wan(9), 12};
    const std::array<int32_t, 7> first = {0, 0, 0, OwnChair(), kEchoFlowerFace, Wan(9), 12};
    Game().OnFlowerReplaced(Bytes(second));
    Game().OnFlowerReplaced(Bytes(first));
    EXPECT_EQ(Table(), laid);

    // The same push again is no echo of anything the client did.
    Game().OnFlowerReplaced(Bytes(first));
    int32_t nFlowers = 0;
    for (int32_t p = 0; p < CMJGameBase::kFlowerRowTiles; ++p)
        nFlowers += Game().GetFlowerTile(kOwn, p)->bUsed;
    EXPECT_EQ(nFlowers, 3);
}

}  // namespace
