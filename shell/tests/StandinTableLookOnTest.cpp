// Look-on through the whole program at the stand-in's table: as a player it
// is asked, grants and withdraws; as an onlooker it asks, shows the watched
// hand with its real draws once granted, and hides it again when the
// permission is withdrawn.
#include "shell/tests/StandinTableFixture.h"

#include "controls/CColumnListCtrl.h"
#include "shell/CLookOnRequestPopup.h"
#include "shell/CPlayerView.h"
#include "shell/ShellMessages.h"

namespace startup_testing {
namespace {

using namespace StandinCode;

constexpr uint32_t kLookOnSeed = 7;
constexpr int32_t kLookOnLookerId = 900001;
constexpr int32_t kWatchedId = 200000 + kOwnChair;

class StandinTableLookOn : public StandinTableProgram {
protected:
    // The one the program's player list opened.
    CLookOnRequestPopup *FindLookOnPopup()
    {
        for (CNotifyPopup *pOpen : Frame()->GetPlayerView()->GetOpenRequestPopups())
            if (auto *pPopup = dynamic_cast<CLookOnRequestPopup *>(pOpen))
                return pPopup;
        return nullptr;
    }
    // Through the deal, until the first move is due.
    void RunThroughTheDeal()
    {
        ASSERT_TRUE(RunUntil([&] { return CountPushes(kHandStart) > 0; }, 30000));
        ASSERT_TRUE(RunUntil([&] { return !TablePhaseIs(StandinPhase::Dealing); }, 30000));
    }
    std::vector<uint8_t> Head(int32_t nUserId) const { return W::Make(10, { nUserId, kRoomId, kTableNo, kOwnChair }); }
};

TEST_F(StandinTableLookOn, PlayerGrantsTheOnlookerItsHandAndWithdrawsIt)
{
    StartTable(Desc(kLookOnSeed));
    StartProgram(0, { kLookOnLookerId });
    PressStart();
    RunThroughTheDeal();
    TableSocket looker;
    ASSERT_TRUE(looker.Connect(Channel()));
    ASSERT_EQ(looker.Enter(kLookOnLookerId, kRoomId, kTableNo, kOwnChair, true), kEntered);
    ASSERT_TRUE(looker.Request(kSeeCards, Head(kLookOnLookerId)));

    // The request reaches the player as the pop-up; "同意" answers it.
    CLookOnRequestPopup *pPopup = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (pPopup = FindLookOnPopup()) != nullptr; }, 5000));
    EXPECT_EQ(pPopup->GetRequester(), uint32_t(kLookOnLookerId));
    pPopup->OnAnswer(1);
    ASSERT_TRUE(RunUntil([&] { return !Requests(kLookOnAnswer).empty(); }, 5000));
    const std::vector<uint8_t> grant = Requests(kLookOnAnswer).back().data;
    EXPECT_EQ(W::Get(grant, 4), kLookOnLookerId);
    EXPECT_EQ(W::Get(grant, 5), 1);
    ASSERT_TRUE(looker.WaitForPushes(kLookOnPermission));
    ASSERT_TRUE(looker.WaitForPushes(kHandTiles));
    const std::vector<uint8_t> granted = looker.Pushes(kLookOnPermission).back();
    EXPECT_EQ(W::Get(granted, 3), kOwnChair);
    EXPECT_EQ(W::Get(granted, 4), kLookOnLookerId);
    EXPECT_EQ(W::Get(granted, 5), 1);
    // The onlooker gets the player's real hand.
    const std::vector<uint8_t> tiles = looker.Pushes(kHandTiles).back();
    EXPECT_EQ(W::Get(tiles, 1), kOwnChair);
    std::vector<int32_t> faces;
    for (int32_t n = 0; n < W::Get(tiles, 2); ++n)
        faces.push_back(W::Get(tiles, size_t(3 + n)));
    std::sort(faces.begin(), faces.end());
    EXPECT_EQ(faces, ShownHandOf(kOwnChair).concealed);

    // The player list's look-on toggle on the onlooker's row withdraws it.
    CPlayerView *pPlayers = Frame()->GetPlayerView();
    CColumnListCtrl &list = pPlayers->GetList();
    bool bListed = false;
    for (int n = 0; n < list.GetItemCount(); ++n)
        bListed = bListed || list.GetItemData(n) == uint32_t(kLookOnLookerId);
    EXPECT_TRUE(bListed) << "the onlooker is not in the player list";
    EXPECT_TRUE(pPlayers->IsLookOnAllowed(kLookOnLookerId));
    platform::SendMessage(pPlayers->GetHandle(), WM_PLAYER_LOOKONPERMIT, platform::WPARAM(kLookOnLookerId), 0);
    ASSERT_TRUE(RunUntil([&] { return Requests(kLookOnAnswer).size() == 2; }, 5000));
    EXPECT_EQ(W::Get(Requests(kLookOnAnswer).back().data, 4), kLookOnLookerId);
    EXPECT_EQ(W::Get(Requests(kLookOnAnswer).back().data, 5), 0);
    ASSERT_TRUE(looker.WaitForPushes(kLookOnPermission, 2));
    EXPECT_EQ(W::Get(looker.Pushes(kLookOnPermission).back(), 5), 0);
    EXPECT_FALSE(pPlayers->IsLookOnAllowed(kLookOnLookerId));
}

TEST_F(StandinTableLookOn, OnlookerShowsTheGrantedHandWithItsDrawsUntilWithdrawn)
{
    StandinTableDesc desc = Desc(kLookOnSeed);
    desc.seats[size_t(kOwnChair)].nUserId = kWatchedId;
    StartTable(desc);
    // The watched player, whose answers the test gives.
    TableSocket player;
    ASSERT_TRUE(player.Connect(Channel()));
    ASSERT_EQ(player.Enter(kWatchedId, kRoomId, kTableNo, kOwnChair, false), kEntered);
    StartProgram(1);
    ASSERT_TRUE(player.Request(kReady, Head(kWatchedId)));
    RunThroughTheDeal();
    auto hidden = [&] {
        const std::vector<int32_t> faces = ShownHandOf(kOwnChair).concealed;
        return !faces.empty() && std::all_of(faces.begin(), faces.end(), [](int32_t f) { return f == kFaceHidden; });
    };
    EXPECT_TRUE(hidden());

    Game().GetGameCore().PostMessage(kCmdSeeCards, 0);
    ASSERT_TRUE(RunUntil([&] { return !player.Pushes(kSeeCards).empty(); }, 5000));
    EXPECT_EQ(W::Get(player.Pushes(kSeeCards).back(), 0), int32_t(kOwnId));
    auto allow = Head(kWatchedId);
    W::Set(allow, 4, kOwnId);
    W::Set(allow, 5, 1);
    ASSERT_TRUE(player.Request(kLookOnAnswer, allow));
    ASSERT_TRUE(RunUntil([&] { return CountPushes(kHandTiles) > 0; }, 5000));
    ExpectRowsMatch(kOwnChair);

    // The watched player's draw reaches the onlooker with its face.
    ASSERT_TRUE(RunUntil([&] { return TableTurnIs(kOwnChair, StandinPhase::Draw); }, 120000));
    auto draw = Head(kWatchedId);
    W::Set(draw, 5, kTableNo);
    W::Set(draw, 6, kOwnChair);
    W::Set(draw, 7, kWatchedId);
    draw.resize(96, 0);
    ZelMessage reply;
    ASSERT_TRUE(player.Request(kDraw, draw, &reply));
    ASSERT_EQ(reply.header.GetCode(), kSuccess);
    const int32_t nDrawn = W::Get(reply.data, 1);
    std::vector<uint8_t> drawn;
    ASSERT_TRUE(RunUntil([&] {
        for (const CTableProgramApp::Push &push : App().pushes)
            if (push.dwCode == kDrawn && W::Get(push.body, 0) == kOwnChair)
                drawn = push.body;
        return !drawn.empty();
    }, 5000));
    EXPECT_EQ(W::Get(drawn, 1), nDrawn);
    Run(500);
    const std::vector<int32_t> shown = ShownHandOf(kOwnChair).concealed;
    EXPECT_NE(std::find(shown.begin(), shown.end(), nDrawn), shown.end()) << "the drawn face is not shown";
    ExpectRowsMatch(kOwnChair);

    // Withdrawn: the hand shows its backs again.
    W::Set(allow, 5, 0);
    ASSERT_TRUE(player.Request(kLookOnAnswer, allow));
    ASSERT_TRUE(RunUntil([&] { return CountPushes(kLookOnPermission) == 2; }, 5000));
    Run(500);
    EXPECT_TRUE(hidden());
    // The onlooker never moved for the chair it watched.
    for (uint32_t dwCode : { kDraw, kDiscard, kPass, kConnection })
        EXPECT_TRUE(Requests(dwCode).empty()) << dwCode;
}

}  // namespace
}  // namespace startup_testing
