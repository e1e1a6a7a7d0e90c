// Tile bindings and tile controls: handing out and releasing entries, the
// check against the records, the control events by seat and clock, the
// tile events through the engine's queue, the choices and the drag, and the
// row refresh by kind.
#include "TableTestSupport.h"

#include "engine/core/ImageEntity.h"
#include "engine/core/InputDispatcher.h"

namespace {

using B = CMJGame;

// Checks the links between a tile record, the numbered binding entry that shows it, the entry's
// entity and the control that takes its mouse events. BindForTest makes the link and the tile's
// nObject holds the entry number; a release undoes both sides, and CheckBindings drops entries
// whose tile no longer matches. Other tests send commands with a record naming a control, or call
// RefreshRows, then read back the calls and log lines that were recorded. Clock, choice and
// onlooker state must be set before binding, since a control's events are chosen at that moment.
TEST_F(TableTest, ReleasedEntryIsTheNextOneHandedOut)
{
    SetOwnHand({5, 6, 7});
    const int32_t e1 = Game().BindForTest(kRowHandShown, kOwn, 1, true);
    const int32_t e2 = Game().BindForTest(kRowHandShown, kOwn, 2, true);
    // The third tile is bound without a control, so entries and controls are counted apart: three
    // entries are taken here but only two controls.
    const int32_t e3 = Game().BindForTest(kRowHandShown, kOwn, 3, false);
    ASSERT_EQ((std::vector<int32_t> {e1, e2, e3}), (std::vector<int32_t> {1, 2, 3}));
    engine::GameEntity *pEntity = Game().GetBinding(2).pEntity;
    pEntity->SetAlpha(0.5);
    // Controls are fetched by an index from 0 while entries are numbered from 1, so index 1 is the
    // control that belongs to entry 2.
    engine::GameControl *pControl = Game().GetTileControl(1);
    ASSERT_EQ(pControl->GetEntityId(), pEntity->GetId());

    // A release has to undo everything the next user of the entry would inherit: the
    // half-transparent alpha set above, the back colour, the visibility, and the control's entity
    // and owned data.
    Game().ReleaseTileBinding(Game().GetHandTile(kOwn, 2));
    EXPECT_EQ(Game().GetHandTile(kOwn, 2)->nObject, 0);
    EXPECT_EQ(Game().GetBinding(2).words[B::kBindKind], 0);
    // An empty entry holds face 200, not 0, since 0 can be the face of a real tile.
    EXPECT_EQ(Game().GetBinding(2).words[B::kBindFace], 200);
    EXPECT_EQ(Game().GetBinding(2).words[B::kBindControl], 0);
    EXPECT_DOUBLE_EQ(pEntity->GetAlpha(), 1.0);
    EXPECT_EQ(engine::ImageEntity(*pEntity).GetBackColor(), 0xFF00FFu);
    EXPECT_FALSE(pEntity->IsShown());
    EXPECT_EQ(pControl->GetEntityId(), 0u);
    EXPECT_EQ(pControl->GetOwnedData(), nullptr);

    // The search answers the lowest free number. Entry 3 is still bound, yet 2 comes back; the
    // control search also counts from 1, so its 2 means the control at index 1.
    EXPECT_EQ(Game().FindFreeBinding(), 2);
    EXPECT_EQ(Game().FindFreeTileControl(), 2);
    Game().ReleaseAllBindings();
    EXPECT_EQ(Game().FindFreeBinding(), 1);
    EXPECT_EQ(Game().GetHandTile(kOwn, 1)->nObject, 0);
    EXPECT_TRUE(Game().m_log.empty());
}

TEST_F(TableTest, ExhaustedPoolsLogAndAnswerZero)
{
    for (int32_t i = 0; i < CMJGameBase::kWallTiles; ++i) {
        MJTile &tile = *Game().GetWallTile(i);
        tile = {};
        tile.nFace = i % 136;
        tile.bUsed = 1;
    }
    // Binding a wall tile again takes a fresh entry even though the first one is still held. Two
    // passes over 168 wall tiles therefore use up all 336 entries.
    for (int32_t n = 0; n < 2; ++n) {
        for (int32_t i = 0; i < CMJGameBase::kWallTiles; ++i)
            Game().BindForTest(kRowWall, 0, i, false);
    }
    // Entry numbers start at 1, which leaves 0 free to mean that nothing was found. This one call
    // also accounts for the single log line expected below.
    EXPECT_EQ(Game().FindFreeBinding(), 0);
    // 336 entries for 336 bindings: none was refused on the way.
    EXPECT_EQ(Game().m_log, (std::vector<std::string> {platform::Gbk(u8"实体请求错误，已无空闲实体!")}));

    Game().m_log.clear();
    SetOwnHand({1});
    // Attaching an entity directly is enough to make a control count as taken; no tile has to be
    // bound for it. Control i gets the entity of entry i + 1 because of the two numberings.
    for (size_t i = 0; i < CMJGame::kTileControlCount; ++i)
        Game().BindControl(Game().GetTileControl(i), Game().GetBinding(i + 1).pEntity, 0);
    EXPECT_EQ(Game().FindFreeTileControl(), 0);
    EXPECT_EQ(Game().m_log, (std::vector<std::string> {platform::Gbk(u8"控件请求错误，已无空闲实体!")}));
}

// An entry keeps a copy of the tile's state from the time of binding, and CheckBindings compares
// that copy with the live record. Each row changes at most one field after the bind, so a release
// can be traced to that field alone.
TEST_F(TableTest, CheckReleasesBindingsWhoseRecordChanged)
{
    struct Case {
        const char *pszName;
        int32_t nKind;
        void (*change)(MJTile &);
        bool bReleased;
    };
    // The two hidden-kind rows show that the row kind itself must fit the tile. A concealed tile
    // bound as hidden is released although nothing changed, while the same entry survives once the
    // tile belongs to a meld.
    const Case kCases[] = {
        {"unchanged", kRowHandShown, [](MJTile &) {}, false},
        {"no longer used", kRowHandShown, [](MJTile &t) { t.bUsed = 0; }, true},
        {"shown hand tile now in a meld", kRowHandShown, [](MJTile &t) { t.nMeldType = kMeldTypePeng; }, true},
        {"shown hand tile left the hand", kRowHandShown, [](MJTile &t) { t.bInHand = 0; }, true},
        {"hidden kind for a concealed tile", kRowHandHidden, [](MJTile &) {}, true},
        {"hidden kind for a meld tile", kRowHandHidden, [](MJTile &t) { t.nMeldType = kMeldTypeChi; }, false},
        {"face", kRowHandShown, [](MJTile &t) { t.nFace = 9; }, true},
        {"show", kRowHandShown, [](MJTile &t) { t.nShow = kShowBackStanding; }, true},
        {"direction", kRowHandShown, [](MJTile &t) { t.nDirection = 2; }, true},
        {"disabled", kRowHandShown, [](MJTile &t) { t.bDisabled = 1; }, true},
        {"place", kRowHandShown, [](MJTile &t) { t.nPlace = 1; }, true},
        {"raised", kRowHandShown, [](MJTile &t) { t.bRaised = 1; }, true},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Game().ReleaseAllBindings();
        SetOwnHand({5});
        const int32_t nEntry = Game().BindForTest(c.nKind, kOwn, 1, false);
        c.change(*Game().GetHandTile(kOwn, 1));
        Game().CheckBindings();
        // Both sides must agree: an emptied entry goes with a tile whose nObject is 0, and a kept
        // entry with a tile that still names it. Clearing one side only would leave a stale link.
        EXPECT_EQ(Game().GetBinding(static_cast<size_t>(nEntry)).words[B::kBindKind] == 0, c.bReleased);
        EXPECT_EQ(Game().GetHandTile(kOwn, 1)->nObject == 0, c.bReleased);
    }
    // A tile that changed is ordinary play, so these releases must stay out of the log, unlike the
    // duplicate in the next test.
    EXPECT_TRUE(Game().m_log.empty());
}

// After two binds of one tile, nObject names only the later entry. The check reaches the earlier
// one, finds that the tile points elsewhere, and reports both numbers: with entries 1 and 2 the
// message ends in nObject:2,i:1. The earlier entry stays bound.
TEST_F(TableTest, DuplicateBindingIsLoggedAndKept)
{
    SetOwnHand({5});
    const int32_t e1 = Game().BindForTest(kRowHandShown, kOwn, 1, false);
    const int32_t e2 = Game().BindForTest(kRowHandShown, kOwn, 1, false);
    Game().CheckBindings();
    EXPECT_EQ(Game().m_log,
              (std::vector<std::string> {platform::Gbk(u8"麻将实体绑定错误，一个重复的可用绑定") + ":mj->nObject:" +
                                         std::to_string(e2) + ",i:" + std::to_string(e1) + "\r\n"}));
    EXPECT_EQ(Game().GetBinding(static_cast<size_t>(e1)).words[B::kBindKind], kRowHandShown);
}

// The click command depends on several conditions with an order among them. An onlooker gets none;
// on the own turn an open choice of 1, 2 or 3 gives 210015, 210016 or 210017 whether or not a tile
// was drawn, and 4 gives none. Only with no choice open does the drawn tile matter, and then the
// click is 210018, the discard.
TEST_F(TableTest, ControlEventsFollowSeatClockAndChoice)
{
    struct Case {
        const char *pszName;
        bool bLooker;
        int32_t nPointTo;
        int32_t nField;
        bool bDrawn;
        int32_t nClick;  // 0 = unbound
    };
    const Case kCases[] = {
        {"other seat's turn", false, 2, 0, true, 0},       {"own turn, not drawn", false, 6, 0, false, 0},
        {"own turn, drawn", false, 6, 0, true, 210018},    {"choice mode 1", false, 6, 1, false, 210015},
        {"gang choice", false, 6, 2, true, 210016},        {"chi choice", false, 6, 3, false, 210017},
        {"hu in progress", false, 6, 4, true, 0},          {"onlooker", true, 6, 0, true, 0},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        // Releasing everything first makes control 0 free again, so the bind below takes it in
        // every round and GetTileControl(0) is the right one to inspect.
        Game().ReleaseAllBindings();
        Game().m_bLooker = c.bLooker;
        Game().GetClock().nPointTo = c.nPointTo;
        Game().SetClockField(c.nField);
        SetOwnHand({5});
        // Position 0 is the slot of the drawn tile. It is emptied explicitly when a case has none,
        // because the previous round may have left a tile there.
        if (c.bDrawn)
            SetOwnHand({7}, 0);
        else
            *Game().GetHandTile(kOwn, 0) = {};
        const int32_t nEntry = Game().BindForTest(kRowHandShown, kOwn, 1, true);
        const engine::GameControl *pControl = Game().GetTileControl(0);
        // The control carries a pointer to its binding entry as owned data. That pointer must be
        // cleared on release, as the first test checks, or the control would still lead to an
        // entry that now belongs to another tile.
        EXPECT_EQ(pControl->GetOwnedData(), &Game().GetBinding(static_cast<size_t>(nEntry)));
        const engine::EventBinding *pClick = pControl->GetEvent(engine::kEventClick);
        EXPECT_EQ(pClick != nullptr ? pClick->nCommand : 0, c.nClick);
        const auto command = [pControl](uint32_t dwCode) {
            const engine::EventBinding *p = pControl->GetEvent(dwCode);
            return p != nullptr ? p->nCommand : 0;
        };
        // Hover commands exist for both roles but under different numbers, so an onlooker's hover
        // runs other code. The right-button commands that drive dragging are not bound for an
        // onlooker at all.
        EXPECT_EQ(command(engine::kEventEnter), c.bLooker ? 210011 : 210013);
        EXPECT_EQ(command(engine::kEventLeave), c.bLooker ? 210012 : 210014);
        EXPECT_EQ(command(engine::kEventRightDown), c.bLooker ? 0 : 210019);
        EXPECT_EQ(command(engine::kEventRightUp), c.bLooker ? 0 : 210021);
        EXPECT_EQ(command(engine::kEventRightDrag), c.bLooker ? 0 : 210020);
    }
    Game().m_bLooker = false;
}

// Entry 0 and the unassigned entry 200 give the empty-record message, while an entry that holds a
// tile but has no control gives the other one. The call must return after logging in all three
// cases.
TEST_F(TableTest, EventsOnEmptyOrUncontrolledEntriesOnlyLog)
{
    SetOwnHand({5});
    const int32_t nEntry = Game().BindForTest(kRowHandShown, kOwn, 1, false);
    Game().SetTileControlEvents(0);
    Game().SetTileControlEvents(200);
    Game().SetTileControlEvents(nEntry);
    EXPECT_EQ(Game().m_log, (std::vector<std::string> {platform::Gbk(u8"麻将牌控件设置错误，一个为空的麻将结构!"),
                                                        platform::Gbk(u8"麻将牌控件设置错误，一个为空的麻将结构!"),
                                                        platform::Gbk(u8"麻将牌控件设置错误，麻将控件未绑定!")}));
}

// A discard click is queued; when the tile's binding goes before the
// message is delivered, the click is dropped, and its record freed.
TEST_F(TableTest, QueuedTileCommandAfterReleaseIsIgnored)
{
    Game().GetClock().nPointTo = CMJGameBase::kPointToOwnSeat;
    SetOwnHand({7}, 0);
    SetOwnHand({5, 6});
    const int32_t nEntry = Game().BindForTest(kRowHandShown, kOwn, 2, true);
    // The byte count is taken before any event record exists. Comparing it again at the end shows
    // that the records were freed on every path, including the dropped click and the record that
    // was too short.
    const uint64_t nBytes = Game().GetResources().GetMemResBytes();

    // Posting only queues the command. The release on the next line therefore happens between the
    // click and its handling, which is the order that has to be survived.
    Game().GetGameCore().PostMessage(210018, EventRecord(ControlOf(nEntry)));
    Game().ReleaseBinding(Game().GetHandTile(kOwn, 2), nEntry);
    Game().DispatchMessages();
    EXPECT_FALSE(Called("discard 2"));

    const int32_t nAgain = Game().BindForTest(kRowHandShown, kOwn, 2, true);
    PostAndDispatch(210018, EventRecord(ControlOf(nAgain)));
    EXPECT_TRUE(Called("discard 2"));
    EXPECT_EQ(Game().GetConsecutiveTimeOuts(), 0);
    // An unknown control, a record too short for the control word, no record.
    PostAndDispatch(210018, EventRecord(99999));
    void *pShort = Game().GetResources().NewMemRes(12);
    PostAndDispatch(210018, reinterpret_cast<uintptr_t>(pShort));
    PostAndDispatch(210018, 0);
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"discard 2"}));
    EXPECT_EQ(Game().GetResources().GetMemResBytes(), nBytes);
}

TEST_F(TableTest, ClickOnFlowerReplacesItAndLockedTileDoesNothing)
{
    Game().GetClock().nPointTo = CMJGameBase::kPointToOwnSeat;
    // Face 140 is treated as a flower, so the same 210018 command that discards an ordinary tile
    // must lead to a flower replacement here.
    SetOwnHand({140}, 0);
    SetOwnHand({5});
    Game().GetHandTile(kOwn, 1)->bDisabled = 1;
    const int32_t nFlower = Game().BindForTest(kRowHandShown, kOwn, 0, true);
    const int32_t nLocked = Game().BindForTest(kRowHandShown, kOwn, 1, true);
    Game().SetConsecutiveTimeOuts(2);
    PostAndDispatch(210018, EventRecord(ControlOf(nLocked)));
    // A click on a locked tile does nothing to the hand but still proves that the player is
    // present, so the count of missed turns drops from 2 to 0.
    EXPECT_EQ(Game().GetConsecutiveTimeOuts(), 0);
    PostAndDispatch(210018, EventRecord(ControlOf(nFlower)));
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"flower 0"}));
}

TEST_F(TableTest, HoverRaisesAndLowersUnlessRaisedOrLocked)
{
    SetOwnHand({5, 6, 7});
    Game().GetHandTile(kOwn, 2)->bDisabled = 1;
    Game().GetHandTile(kOwn, 3)->bRaised = 1;
    const int32_t e1 = Game().BindForTest(kRowHandShown, kOwn, 1, true);
    const int32_t e2 = Game().BindForTest(kRowHandShown, kOwn, 2, true);
    const int32_t e3 = Game().BindForTest(kRowHandShown, kOwn, 3, true);
    // The start height of 700 differs from both the raised height 500 and the resting height 510,
    // so a tile that was not moved can be told from one that was put in its row.
    for (int32_t e : {e1, e2, e3})
        Game().MoveEntity(Game().GetBinding(static_cast<size_t>(e)).pEntity, 300, 700);
    for (int32_t e : {e1, e2, e3})
        PostAndDispatch(210013, EventRecord(ControlOf(e)));
    const auto y = [this](int32_t e) { return Game().GetBinding(static_cast<size_t>(e)).pEntity->GetY(); };
    // Entering lifts only the first tile; the locked and the already raised one stay at 700.
    EXPECT_EQ((std::vector<int32_t> {y(e1), y(e2), y(e3)}), (std::vector<int32_t> {500, 700, 700}));
    EXPECT_EQ(Game().GetInputDispatcher()->GetCursor(), 32649u);
    for (int32_t e : {e1, e2, e3})
        PostAndDispatch(210014, EventRecord(ControlOf(e)));
    // Leaving is less strict than entering: the locked tile is put at the resting height 510
    // although it was never lifted. Only the tile raised by choice keeps its position.
    EXPECT_EQ((std::vector<int32_t> {y(e1), y(e2), y(e3)}), (std::vector<int32_t> {510, 510, 700}));
    EXPECT_EQ(Game().GetInputDispatcher()->GetCursor(), 32512u);
    // The total equals the events sent, three enters and three leaves, so skipping the move of a
    // locked or raised tile must not change the count.
    EXPECT_EQ(m_host.m_sounds.size(), 6u);
    EXPECT_EQ(m_host.m_sounds[0], (std::pair<int32_t, uint32_t> {29100, 17}));

    // An onlooker's hover only dims.
    Game().m_bLooker = true;
    PostAndDispatch(210011, EventRecord(ControlOf(e1)));
    EXPECT_DOUBLE_EQ(Game().GetBinding(static_cast<size_t>(e1)).pEntity->GetAlpha(), 0.8);
    PostAndDispatch(210012, EventRecord(ControlOf(e1)));
    EXPECT_DOUBLE_EQ(Game().GetBinding(static_cast<size_t>(e1)).pEntity->GetAlpha(), 1.0);
    Game().m_bLooker = false;
}

TEST_F(TableTest, ChiChoiceRunsWithTwoTilesRaised)
{
    SetOwnHand({1, 2, 5});
    const int32_t e1 = Game().BindForTest(kRowHandShown, kOwn, 1, true);
    const int32_t e2 = Game().BindForTest(kRowHandShown, kOwn, 2, true);
    PostAndDispatch(210017, EventRecord(ControlOf(e1)));
    EXPECT_EQ(Game().GetHandTile(kOwn, 1)->bRaised, 1);
    // The raised flag is written to the record and to the entry's copy together. If only the
    // record changed, CheckBindings would see a difference and release the tile the player has
    // just picked.
    EXPECT_EQ(Game().GetBinding(static_cast<size_t>(e1)).words[B::kBindRaised], 1);
    EXPECT_EQ(Game().GetBinding(static_cast<size_t>(e1)).pEntity->GetY(), 500);
    EXPECT_TRUE(Game().m_calls.empty());
    PostAndDispatch(210017, EventRecord(ControlOf(e2)));
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"chi"}));
    // A second click on a raised tile lowers it again.
    Game().m_calls.clear();
    PostAndDispatch(210017, EventRecord(ControlOf(e2)));
    EXPECT_EQ(Game().GetHandTile(kOwn, 2)->bRaised, 0);
    EXPECT_EQ(Game().GetBinding(static_cast<size_t>(e2)).pEntity->GetY(), 510);
    // Lowering one tile brings the raised count from two back to one, and the chi must not run
    // again.
    EXPECT_TRUE(Game().m_calls.empty());
}

TEST_F(TableTest, GangChoiceTakesTheKindFromTheOtherCopy)
{
    // The clicked tile stays concealed in every case; what varies is the meld type of the other
    // copies. Copies of one kind lie nine faces apart here, so 3, 12, 21 and 30 form a set, while
    // 14, 22 and 31 in the last case match nothing and no gang may run.
    struct Case {
        const char *pszName;
        int32_t nOtherMeld;  // -1: no other copy in the hand
        const char *pszCall;
    };
    for (const Case &c : {Case {"concealed", kMeldTypeNone, "concealed gang 3"},
                          Case {"added to a peng", kMeldTypePeng, "added gang 3"}, Case {"none", -1, nullptr}}) {
        SCOPED_TRACE(c.pszName);
        Game().ReleaseAllBindings();
        Game().m_calls.clear();
        SetOwnHand({3, 12, 21, 30, 8});
        if (c.nOtherMeld < 0) {
            SetOwnHand({3, 14, 22, 31, 8});
        } else {
            for (int32_t nPos = 2; nPos <= 4; ++nPos)
                Game().GetHandTile(kOwn, nPos)->nMeldType = c.nOtherMeld;
        }
        const int32_t nEntry = Game().BindForTest(kRowHandShown, kOwn, 1, true);
        PostAndDispatch(210016, EventRecord(ControlOf(nEntry)));
        EXPECT_EQ(Game().m_calls, c.pszCall != nullptr ? std::vector<std::string> {c.pszCall}
                                                       : std::vector<std::string> {});
    }
}

// Lays out four bound tiles in an own area that spans 100 to 900 across and 800 to 900 down. Tile
// centres fall at x 181, 235, 289 and 343. The mouse position and the tile named in a command are
// set separately, so a test must move the mouse before it sends the press or drag. Index 0 of
// m_entries stays unused.
class TableDragTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        Game().m_seatRects[kOwn] = {100, 800, 900, 900};
        SetOwnHand({1, 2, 3, 4});
        for (int32_t nPos = 1; nPos <= 4; ++nPos) {
            m_entries[static_cast<size_t>(nPos)] = Game().BindForTest(kRowHandShown, kOwn, nPos, true);
            // Laid out as the hand lays it: area left + x + half the width.
            Game().MoveEntity(Entity(nPos), 100 + 54 * nPos + 27, 840);
        }
    }
    engine::GameEntity *Entity(int32_t nPos) { return Game().GetBinding(static_cast<size_t>(m_entries[nPos])).pEntity; }
    void Mouse(int32_t x, int32_t y)
    {
        Game().GetInputState()->nX = x;
        Game().GetInputState()->nY = y;
    }
    void Send(uint32_t dwCommand, int32_t nPos) { PostAndDispatch(dwCommand, EventRecord(ControlOf(m_entries[nPos]))); }
    std::array<int32_t, 5> m_entries {};
};

TEST_F(TableDragTest, DragFollowsTheMouseAndDropsWhereTheTileIs)
{
    const int32_t nDepth = Entity(1)->GetDepth();
    // The press lands at x 184 and y 850, which is 3 right of and 10 below the tile's centre. That
    // offset is kept during the drag: with the mouse at 292 the tile stands at 289, and its y
    // stays 840.
    Mouse(100 + 54 + 30, 850);
    Send(210019, 1);
    ASSERT_TRUE(Game().IsDragActive());
    // The dragged tile is given depth 2900 for the time of the drag, and the drop must restore the
    // depth it had before.
    EXPECT_EQ(Entity(1)->GetDepth(), 2900);
    Mouse(100 + 54 * 3 + 30, 850);
    Send(210020, 1);
    EXPECT_EQ(Entity(1)->GetX(), 100 + 54 * 3 + 27);
    EXPECT_EQ(Entity(1)->GetY(), 840);
    Send(210021, 1);
    EXPECT_FALSE(Game().IsDragActive());
    EXPECT_EQ(Entity(1)->GetDepth(), nDepth);
    // Dropped on the third tile: it takes that place, the tiles between
    // move one place toward where it came from.
    EXPECT_EQ((std::vector<int32_t> {Game().GetHandTile(kOwn, 1)->nFace, Game().GetHandTile(kOwn, 2)->nFace,
                                     Game().GetHandTile(kOwn, 3)->nFace, Game().GetHandTile(kOwn, 4)->nFace}),
              (std::vector<int32_t> {2, 3, 1, 4}));
    EXPECT_TRUE(Called("rebuild 3"));
}

TEST_F(TableDragTest, LeavingTheSeatDropsAndAnotherTileEndsTheDrag)
{
    Mouse(100 + 54 * 4 + 30, 850);
    Send(210019, 4);
    Mouse(100 + 54 * 2 + 30, 850);
    Send(210020, 4);
    // Out of the own area: dropped where it left, at position 2.
    Mouse(100 + 54 * 2 + 30, 700);
    Send(210020, 4);
    EXPECT_FALSE(Game().IsDragActive());
    EXPECT_EQ(Game().GetHandTile(kOwn, 2)->nFace, 4);

    Game().ReleaseAllBindings();
    // Running the setup again restores the order 1 to 4 and the starting places that the first
    // drag disturbed.
    SetUp();
    Mouse(100 + 54 + 30, 850);
    Send(210019, 1);
    Mouse(100 + 54 * 2 + 30, 850);
    Send(210020, 1);
    // A drag command for a different tile cancels instead of dropping: tile 1 goes back to x 181
    // and the order stays as it was, although the tile already stood over position 2.
    Send(210020, 2);
    EXPECT_FALSE(Game().IsDragActive());
    EXPECT_EQ(Entity(1)->GetX(), 100 + 54 + 27);
    EXPECT_EQ(Game().GetHandTile(kOwn, 1)->nFace, 1);
}

TEST_F(TableDragTest, NoDragWhileAChoiceIsOpenOrATileIsLocked)
{
    Game().SetClockField(CMJGameBase::kFieldChi);
    Send(210019, 1);
    EXPECT_FALSE(Game().IsDragActive());
    Game().SetClockField(CMJGameBase::kFieldNone);
    // The lock is on tile 4 while the press is on tile 1, so one locked tile elsewhere in the hand
    // is enough to refuse the drag.
    Game().GetHandTile(kOwn, 4)->bDisabled = 1;
    Send(210019, 1);
    EXPECT_FALSE(Game().IsDragActive());
    Game().GetHandTile(kOwn, 4)->bDisabled = 0;
    // The same press now succeeds, which shows that the two refusals came from the choice and the
    // lock and not from the setup.
    Send(210019, 1);
    EXPECT_TRUE(Game().IsDragActive());
}

TEST_F(TableTest, RefreshRowsLaysOutOnlyTheKindAsked)
{
    struct Case {
        int32_t nKind;
        std::vector<std::string> calls;
    };
    const Case kCases[] = {
        {1, {"show wall"}},
        {3, {}},
        {4, {"flowers 0", "flowers 1", "flowers 2", "flowers 3"}},
        {5, {"discards 0", "discards 1", "discards 2", "discards 3"}},
        {6, {"current 0", "current 1", "current 2", "current 3"}},
    };
    m_host.m_nMyChair = 1;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.nKind);
        Game().m_calls.clear();
        Game().RefreshRows(c.nKind);
        EXPECT_EQ(Game().m_calls, c.calls);
    }
    // Kind 2 rebuilds every chair's hand, each at its own seat.
    Game().m_calls.clear();
    Game().RefreshRows(2);
    // Hands are rebuilt chair by chair but recorded by seat, so the order of the calls depends on
    // the own chair. Sorting leaves only the demand that each seat is rebuilt once.
    std::sort(Game().m_calls.begin(), Game().m_calls.end());
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"rebuild 0", "rebuild 1", "rebuild 2", "rebuild 3"}));
    Game().m_calls.clear();
    // Kind 100 refreshes all the rows and the clock as well. The list below samples one call from
    // each group instead of fixing their order.
    Game().RefreshRows(100);
    for (const char *pszCall : {"show wall", "rebuild 3", "discards 2", "flowers 1", "current 0", "refresh clock"})
        EXPECT_TRUE(Called(pszCall)) << pszCall;
}

}  // namespace
