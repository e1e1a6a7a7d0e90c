// The seats as a player sees them through the whole program at the
// stand-in's table: the plates beside the table follow who sits where, light
// up after the deal with the banker marked, the voices come from the
// program's folder by gender and dialect, and an onlooker the hall announces
// joins the player list, where the player grants and withdraws his look.
#include "shell/tests/StandinTableFixture.h"

#include "controls/CColumnListCtrl.h"
#include "controls/COwnerDrawMenu.h"
#include "controls/testing/FakeMenuTracker.h"
#include "engine/core/PlaneEntity.h"
#include "shell/CMainSeatPanel.h"
#include "shell/CPlayerView.h"
#include "shell/ShellText.h"

#include <QDialog>
#include <QTimer>
#include <fstream>

namespace startup_testing {
namespace {

using namespace StandinCode;

constexpr uint32_t kSeed = 7;
constexpr int32_t kLookerId = 900001;
constexpr uint32_t kPlayerLeft = 211010;
constexpr uint32_t kPlayerEntered = 211011;
constexpr uint32_t kTablePlayers = 211028;

QString Q(std::u8string_view text)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(text.data()), qsizetype(text.size()));
}

WireUserRecord Wire(int32_t nUserId, const std::string &strName, int32_t nChair, int32_t nGender = 0)
{
    WireUserRecord record {};
    record.nUserId = nUserId;
    record.nChair = nChair;
    record.nServerWord5 = nGender;
    WriteTextField(record.szName, strName);
    return record;
}

class StandinTableSeats : public StandinTableProgram {
protected:
    void PushToProgram(uint32_t dwCode, const std::vector<uint8_t> &body)
    {
        CStandinReply push;
        push.dwStatus = dwCode;
        push.data = body;
        {
            auto order = Channel().LockOrder();
            ASSERT_TRUE(Channel().PushTo(nSession, push));
        }
        ASSERT_TRUE(Settle());
    }
    // The seat panel's caption of a seat and what its plate on the table
    // shows: whether it is up and how many of its pixels are drawn, in all
    // and in one colour.
    struct Plate {
        std::string strCaption;
        bool bShown = false;
        size_t nInk = 0;
        size_t nInColour = 0;
    };
    Plate PlateOf(int32_t nSeat, platform::COLORREF colour = 0xFFFFFF)
    {
        Plate plate;
        const CSeatPanel::SeatRecord *pSeat = App().GetSeatPanel()->GetSeat(nSeat);
        plate.strCaption = ReadTextField(pSeat->szCaption);
        engine::GameEntity *pEntity = Game().GetSeatPlate(nSeat);
        plate.bShown = pEntity->IsShown() != 0;
        const engine::PixelPlane plane = engine::PlaneEntity(*pEntity).GetPlane();
        const uint32_t dwColour = engine::PixelFromColor(colour, plane.dwColorKey);
        for (size_t i = 0; i < size_t(plane.nWidth) * size_t(plane.nHeight); ++i) {
            plate.nInk += (plane.pPixels[i] >> 24) != 0 ? 1 : 0;
            plate.nInColour += plane.pPixels[i] == dwColour ? 1 : 0;
        }
        return plate;
    }
    // Names by relative seat: left, top, right, own.
    void ExpectPlates(const std::array<std::string, 4> &names)
    {
        for (int32_t nSeat = 0; nSeat < 4; ++nSeat) {
            SCOPED_TRACE("seat " + std::to_string(nSeat));
            const Plate plate = PlateOf(nSeat);
            EXPECT_EQ(plate.strCaption, names[size_t(nSeat)]);
            EXPECT_TRUE(plate.bShown);
            if (names[size_t(nSeat)].empty())
                EXPECT_EQ(plate.nInk, 0u) << "an empty chair's plate shows something";
            else
                EXPECT_GT(plate.nInk, 0u) << "no name written on the plate";
        }
    }
    std::string VoiceDir(int32_t nSeat) { return App().GetSeatPanel()->GetSeat(nSeat)->strVoiceDir; }
    // The program started on a snapshot of the test's own.
    void StartProgramOn(const std::vector<UserRecord> &seated)
    {
        hall.SetSnapshot(BuildTableSnapshot(room, kTableNo, seated, {}));
        pApp = std::make_unique<CTableProgramApp>();
        pApp->SetExeDir(exeDir.GetPath());
        pApp->SetScreenSize(1280, 1024);
        platform::WritePrivateProfileString("GAMESET", "fangyan", "1", pApp->GetGameIniPath());
        ASSERT_TRUE(pApp->InitInstance(CommandLine(0)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Frame()->GetTableView()->GetStartSequence() != 0; }, kBoundMs));
        nSession = Channel().GetSessionNumber();
        ASSERT_TRUE(Settle());
    }
};

TEST_F(StandinTableSeats, PlatesFollowPlayersWhoSitDownLeaveAndAreReseated)
{
    StartTable(Desc(kSeed));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // At chair 2: chair 3 sits left, chair 0 on top, chair 1 right.
    ExpectPlates({"p3", "p0", "p1", "me"});

    auto leave = W::Make(8, {200000, 0});
    W::Set(leave, 7, kTableNo);
    ASSERT_NO_FATAL_FAILURE(PushToProgram(kPlayerLeft, leave));
    ExpectPlates({"p3", "", "p1", "me"});

    ASSERT_NO_FATAL_FAILURE(PushToProgram(kPlayerEntered, RecordBytes(Wire(300000, "newbie", 0, 1))));
    ExpectPlates({"p3", "newbie", "p1", "me"});
    // His own voice, not the one of the chair's last player.
    EXPECT_EQ(VoiceDir(1), exeDir.GetPath() + "sound/10/");

    // A random reseat puts the program at chair 0.
    const int32_t order[4] = {kOwnId, 200001, 300000, 200003};
    const std::string names[4] = {"me", "p1", "newbie", "p3"};
    auto players = W::Make(16, {0, kTableNo, 4, order[0], order[1], order[2], order[3]});
    for (int32_t nChair = 0; nChair < 4; ++nChair) {
        const std::vector<uint8_t> record = RecordBytes(Wire(order[nChair], names[nChair], nChair));
        players.insert(players.end(), record.begin(), record.end());
    }
    ASSERT_NO_FATAL_FAILURE(PushToProgram(kTablePlayers, players));
    ASSERT_EQ(App().GetMyChair(), 0);
    ExpectPlates({"p1", "newbie", "p3", "me"});
}

TEST_F(StandinTableSeats, AfterTheDealThePlatesLightUpAndTheBankersSeatIsMarked)
{
    StartTable(Desc(kSeed));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    PressStart();
    ASSERT_TRUE(RunUntil([&] { return CountPushes(kHandStart) > 0; }, 30000));
    ASSERT_TRUE(RunUntil([&] { return !TablePhaseIs(StandinPhase::Dealing); }, 30000));
    const int32_t nBankerSeat = Game().ChairToSeat(App().GetGameRule()->GetBankerChair());
    ASSERT_GE(nBankerSeat, 0);
    for (int32_t nSeat = 0; nSeat < 4; ++nSeat) {
        SCOPED_TRACE("seat " + std::to_string(nSeat));
        const CSeatPanel::SeatRecord &seat = *App().GetSeatPanel()->GetSeat(nSeat);
        EXPECT_EQ(seat.bBanker != 0, nSeat == nBankerSeat);
        EXPECT_NE(seat.bHighlight, 0);
        // The names are written in the highlight's yellow.
        EXPECT_GT(PlateOf(nSeat, 0x00FFFF).nInColour, 0u);
    }
    // The banker's dice come beside his seat once the deal is drawn.
    EXPECT_TRUE(RunUntil([&] {
        return Game().GetDealerDie(0) != nullptr && Game().GetDealerDie(0)->IsShown() &&
               Game().GetDealerDie(1) != nullptr && Game().GetDealerDie(1)->IsShown();
    }, 30000));
}

TEST_F(StandinTableSeats, VoicesComeFromTheProgramsFolderByGenderAndDialect)
{
    StartTable(Desc(kSeed));
    std::vector<UserRecord> seated;
    for (int32_t nChair = 0; nChair < 4; ++nChair) {
        seated.push_back(nChair == kOwnChair ? MakeHallUser(kOwnId, "me", nChair)
                                             : MakeHallUser(200000 + nChair, "p" + std::to_string(nChair), nChair));
        seated.back().nServerWord5 = nChair % 2;  // the gender word
    }
    ASSERT_NO_FATAL_FAILURE(StartProgramOn(seated));
    auto expectVoices = [&](char cDialect) {
        for (int32_t nChair = 0; nChair < 4; ++nChair) {
            const std::string folder = exeDir.GetPath() + "sound/" + char('0' + nChair % 2) + cDialect + "/";
            EXPECT_EQ(VoiceDir(Game().ChairToSeat(nChair)), folder) << "chair " << nChair;
        }
    };
    // [GAMESET] fangyan 1: the dialect voices.
    expectVoices('1');

    // The settings dialog has no dialect box to tick: its OK turns the
    // dialect off, and the voices follow at once.
    QTimer::singleShot(0, [] {
        if (auto *pDialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            pDialog->accept();
    });
    App().ShowSettingsDialog();
    EXPECT_FALSE(App().IsDialectVoice());
    expectVoices('0');
}

TEST_F(StandinTableSeats, AnOnlookerTheHallAnnouncesIsListedAndTheRowMenuGrantsAndWithdrawsHisLook)
{
    StartTable(Desc(kSeed));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    hall.SendCopyData(Frame()->GetHandle(), kHallLookerEnter, RecordBytes(MakeHallUser(kLookerId, "lk", kOwnChair, 1)));
    CPlayerView *pPlayers = Frame()->GetPlayerView();
    CColumnListCtrl &list = pPlayers->GetList();
    auto rowOf = [&]() {
        for (int n = 0; n < list.GetItemCount(); ++n)
            if (list.GetItemData(n) == uint32_t(kLookerId))
                return n;
        return -1;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf() >= 0; }, kBoundMs)) << "the onlooker is not in the player list";

    // The offscreen screen is smaller than the 1280 x 1024 the program was
    // told of: the window takes that size, so the right-hand column has room.
    Frame()->setGeometry(0, 0, 1280, 1024);
    QCoreApplication::processEvents();
    ASSERT_GT(list.width(), 100);

    // The row menu, as the program's menu folder describes it.
    platform::testing::TempDir menus;
    std::ofstream(menus.GetPath() + "130.menu") << "popup \"playerlist\"\n    item 1900 \"hello\"\n    separator\n"
                                                   "    item 1901 \"details\"\n    separator\n    item 1906 \"look\"\n"
                                                   "    separator\n    item 1905 \"call\"\nend\n";
    COwnerDrawMenu::SetResourceDir(menus.GetPath());
    FakeMenuTracker tracker;
    tracker.SetAnswer(CGamePlayerView::kCmdLookOn);
    int nMenus = 0;
    auto chooseLookOn = [&](const QString &expectedText) {
        // The list's rows run past the pane: the player scrolls to the row.
        const QModelIndex cell = list.model()->index(rowOf(), 0);
        list.scrollTo(cell);
        pPlayers->OnContextMenu(list.viewport()->mapToGlobal(list.visualRect(cell).center()));
        ASSERT_EQ(tracker.GetCallCount(), ++nMenus);
        const auto &items = tracker.GetItems();
        auto it = std::find_if(items.begin(), items.end(),
                               [](const FakeMenuTracker::Item &item) { return item.nCommand == CGamePlayerView::kCmdLookOn; });
        ASSERT_NE(it, items.end());
        EXPECT_TRUE(it->bEnabled);
        EXPECT_EQ(it->text, expectedText);
    };
    chooseLookOn(Q(u8"允许lk看牌"));
    ASSERT_TRUE(RunUntil([&] { return Requests(kLookOnAnswer).size() == 1; }, 5000));
    EXPECT_EQ(W::Get(Requests(kLookOnAnswer).back().data, 4), kLookerId);
    EXPECT_EQ(W::Get(Requests(kLookOnAnswer).back().data, 5), 1);
    EXPECT_TRUE(pPlayers->IsLookOnAllowed(kLookerId));

    chooseLookOn(Q(u8"禁止lk看牌"));
    ASSERT_TRUE(RunUntil([&] { return Requests(kLookOnAnswer).size() == 2; }, 5000));
    EXPECT_EQ(W::Get(Requests(kLookOnAnswer).back().data, 5), 0);
    EXPECT_FALSE(pPlayers->IsLookOnAllowed(kLookerId));
    COwnerDrawMenu::SetResourceDir("");
}

}  // namespace
}  // namespace startup_testing
