// Command routing over 210001-210065, the arrival of replacement tiles and
// the player's commands with their choice state.
#include "TableTestSupport.h"

#include "engine/core/EntityTypeRecord.h"
#include "engine/core/EngineMessage.h"

namespace {

// Sends command numbers straight to OnMessage and checks the result, the recorded calls and the
// state left behind. Send skips the message queue, so it also frees the parameter block that Block
// or EventRecord allocated. The recorded calls stand for steps such as a voice, a request or a
// hand rebuild, and their order is part of what is checked. Gang and chi also keep state between
// two sends: the clock field says which choice is open, and the button's frame shows it.
class TableCommandTest : public TableTest {
protected:
    // A tracked block holding the words, as the engine's requests post them.
    uintptr_t Block(std::initializer_list<int32_t> words)
    {
        auto *p = static_cast<int32_t *>(Game().GetResources().NewMemRes(static_cast<uint32_t>(words.size() * 4)));
        std::copy(words.begin(), words.end(), p);
        return reinterpret_cast<uintptr_t>(p);
    }
    uint32_t Send(uint32_t dwCommand, uintptr_t param = 0)
    {
        const uint32_t dwResult = Game().OnMessage({dwCommand, param, 0});
        // The block is freed whatever the result was, including the 0 that 210040 answers, so a
        // caller must not read or free it after Send returns.
        if (param != 0)
            Game().GetResources().FreeMemRes(reinterpret_cast<void *>(param));
        return dwResult;
    }
    int32_t ButtonFrame(CMJGame::SceneButton e)
    {
        const auto *pRecord = dynamic_cast<const engine::ImageTypeRecord *>(
            Game().GetSceneButton(e)->GetEntity()->GetTypeRecord());
        // The button's pictures stand side by side, 40 pixels each, so the source x gives the
        // frame: 200 means frame 5.
        return pRecord->image.nSourceX / 40;
    }
    void OwnTurnWithDrawnTile()
    {
        Game().GetClock().nPointTo = CMJGameBase::kPointToOwnSeat;
        SetOwnHand({9}, 0);
        SetOwnHand({1, 2, 3});
    }
};

TEST_F(TableCommandTest, RoutesEachCommandAndKeepsTheParamsItMust)
{
    struct Case {
        uint32_t dwCommand;
        std::vector<int32_t> param;  // empty: no param
        uint32_t dwResult;
        std::vector<std::string> calls;
    };
    const Case kCases[] = {
        {210001, {}, 1, {}},
        {210002, {}, 1, {"dice finished"}},
        {210003, {2}, 1, {"dealt 2"}},
        {210004, {}, 1, {"reveal flowers"}},
        {210005, {1}, 1, {"seat flowers 1"}},
        {210006, {}, 1, {"deal finished"}},
        {210009, {}, 1, {}},
        {210015, {}, 1, {}},
        {210028, {}, 1, {"hu"}},
        {210030, {}, 1, {"music"}},
        {210031, {}, 1, {"skin"}},
        {210033, {}, 1, {"toggle auto-play"}},
        {210034, {}, 1, {"toggle auto-play"}},
        {210035, {}, 1, {"toggle auto-play"}},
        {210038, {}, 1, {}},
        {210039, {}, 1, {}},
        {210040, {4, 5}, 0, {}},
        {210054, {}, 0, {}},
        {210059, {}, 1, {"rebuild 3"}},
        {210060, {}, 0, {"rebuild 3"}},
        {210061, {}, 1, {}},
        {210063, {}, 1, {}},
        {210065, {}, 1, {}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.dwCommand);
        Game().m_calls.clear();
        // A block always gets two words, with 0 filling in for a missing second one; {2} is sent
        // as 2, 0.
        const uintptr_t param = c.param.empty() ? 0 : Block({c.param[0], c.param.size() > 1 ? c.param[1] : 0});
        EXPECT_EQ(Send(c.dwCommand, param), c.dwResult);
        // This command hands on the block's address itself, which is known only at run time. The
        // expected text is therefore built here and the table's empty list is not used for it.
        if (c.dwCommand == 210040)
            EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"clock hand " + std::to_string(param)}));
        else
            EXPECT_EQ(Game().m_calls, c.calls);
    }
    EXPECT_TRUE(m_app.m_calls.empty());
}

TEST_F(TableCommandTest, DebugCommandsWriteTheirChatLines)
{
    // The last debug command prints the number of the hovered entity, so 41 must come back as its
    // chat line, while the other four print fixed text.
    Game().GetInputState()->dwHoveredEntity = 41;
    for (uint32_t dwCommand : {210042u, 210045u, 210046u, 210049u, 210055u})
        EXPECT_EQ(Send(dwCommand), 1u);
    EXPECT_EQ(m_window.m_chat, (std::vector<std::string> {"111\r\n", "111\r\n", "222\r\n", "222\r\n", "41\r\n"}));
}

TEST_F(TableCommandTest, ExitCommandClearsTheFirstOwnTileRebuildsAndQuits)
{
    SetOwnHand({33}, 0);
    EXPECT_EQ(Send(kCmdExit), 1u);
    EXPECT_EQ(Game().GetHandTile(kOwn, 0)->nFace, 0);
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"rebuild 3"}));
    EXPECT_EQ(m_app.m_calls, (std::vector<std::string> {"quit"}));
}

TEST_F(TableCommandTest, ButtonCommandsResetTheTimeOutsButTheEnterSound)
{
    for (uint32_t dwCommand = 210023; dwCommand <= 210038; ++dwCommand) {
        SCOPED_TRACE(dwCommand);
        Game().SetConsecutiveTimeOuts(2);
        Send(dwCommand);
        // Pressing a button shows that the player is there and clears the count of missed turns.
        // Merely moving the mouse onto one does not, so the enter command must leave the 2 alone.
        EXPECT_EQ(Game().GetConsecutiveTimeOuts(), dwCommand == kCmdButtonEnter ? 2 : 0);
    }
    m_host.m_sounds.clear();
    Send(kCmdButtonEnter);
    EXPECT_EQ(m_host.m_sounds, (std::vector<std::pair<int32_t, uint32_t>> {{29011, 1}}));

    engine::GameEntity *pPeng = Game().GetSceneButton(CMJGame::kBtnPeng)->GetEntity();
    pPeng->SetAlpha(0.3);
    // With an event record the enter command also finds the button and restores its full opacity;
    // without one, as in the send above, it only plays the sound.
    Send(kCmdButtonEnter, EventRecord(Game().GetSceneButton(CMJGame::kBtnPeng)->GetId()));
    EXPECT_DOUBLE_EQ(pPeng->GetAlpha(), 1.0);
}

TEST_F(TableCommandTest, StartSendsReadyAndMarksTheSeatAtOnce)
{
    m_host.m_nMyChair = 2;
    engine::GameEntity *pStart = Game().GetSceneButton(CMJGame::kBtnStart)->GetEntity();
    Game().ShowEntity(pStart, 1);

    Game().m_bLooker = true;
    Send(kCmdStart);
    EXPECT_EQ(m_connection.m_nReady, 0);
    Game().m_bLooker = false;

    // Without a ready connection the start must have no visible effect besides the message box.
    // The button stays shown so that the player can try again.
    m_connection.m_bReady = false;
    Send(kCmdStart);
    EXPECT_EQ(m_app.m_calls, (std::vector<std::string> {"box no server 30 65"}));
    EXPECT_TRUE(pStart->IsShown());
    EXPECT_TRUE(m_host.m_sounds.empty());

    m_app.m_calls.clear();
    m_connection.m_bReady = true;
    // The marker has to be shown before the direct call further down, because it is what makes the
    // start command keep the count.
    Game().ShowEntity(Game().GetAutoPlayMarker(), 1);
    Game().SetConsecutiveTimeOuts(3);
    EXPECT_EQ(Game().OnMessage({kCmdStart, 0, 0}), 1u);
    EXPECT_EQ(m_app.m_calls, (std::vector<std::string> {"player started"}));
    EXPECT_EQ(m_app.m_started, (std::vector<int32_t> {12, 7, 5, 2, 0, 0, 0, 0}));
    EXPECT_EQ(m_host.m_sounds, (std::vector<std::pair<int32_t, uint32_t>> {{29010, 5}}));
    EXPECT_FALSE(pStart->IsShown());
    // The router zeroed the counter before the command; the command itself
    // keeps it while auto-play's marker shows.
    Game().SetConsecutiveTimeOuts(3);
    // Calling the command directly goes round the router, which would have set the count to 0
    // first and hidden what the command itself does with it.
    Game().OnStartCommand();
    EXPECT_EQ(Game().GetConsecutiveTimeOuts(), 3);
    EXPECT_EQ(Game().GetAutoPlayTicks(), 0);
}

TEST_F(TableCommandTest, OnlookersCommandNothing)
{
    Game().m_bLooker = true;
    // The own turn with a drawn tile is the state in which gang and chi would otherwise act, so
    // the silence below can only come from the onlooker flag.
    OwnTurnWithDrawnTile();
    for (uint32_t dwCommand : {kCmdStart, kCmdPeng, kCmdGang, kCmdChi, kCmdPass})
        Send(dwCommand);
    EXPECT_TRUE(Game().m_calls.empty());
    EXPECT_EQ(m_connection.m_nReady, 0);
}

TEST_F(TableCommandTest, PengAndPassDisableTheBarAndSend)
{
    Send(kCmdPeng);
    // The bar is disabled before the request goes out, and the local move comes last. Pass follows
    // the same order but has neither a voice nor a local move.
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"voice 3 peng0", "buttons 0", "peng request", "peng"}));
    Game().m_calls.clear();
    Send(kCmdPass);
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"buttons 0", "pass request"}));
}

TEST_F(TableCommandTest, GangOnOwnTurnOpensAndCancelsTheChoice)
{
    OwnTurnWithDrawnTile();
    ASSERT_EQ(ButtonFrame(CMJGame::kBtnGang), 1);
    Send(kCmdGang);
    // On the own turn the first press only opens a choice: no request is sent, the possible tiles
    // are marked, and the button changes from frame 1 to frame 5 to offer the cancel.
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"voice 3 gang0", "gang choices", "rebuild 3"}));
    EXPECT_EQ(Game().GetClockField(), CMJGameBase::kFieldGang);
    EXPECT_EQ(ButtonFrame(CMJGame::kBtnGang), 5);

    // A claim waiting for its tiles holds the gang choice open.
    Game().m_calls.clear();
    // While this flag is set, a second press must not cancel. The same press works again once the
    // flag is back at 0.
    Game().SetClaimChoiceFlag(1);
    Send(kCmdGang);
    EXPECT_TRUE(Game().m_calls.empty());
    EXPECT_EQ(ButtonFrame(CMJGame::kBtnGang), 5);

    Game().SetClaimChoiceFlag(0);
    Send(kCmdGang);
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"clear marks", "rebuild 3"}));
    EXPECT_EQ(Game().GetClockField(), CMJGameBase::kFieldNone);
    EXPECT_EQ(ButtonFrame(CMJGame::kBtnGang), 1);
}

TEST_F(TableCommandTest, GangOnADiscardRunsOnlyAfterTheAnnouncement)
{
    // With the clock on another seat there is no choice to open, so the request is sent at once
    // and the gang is placed locally after it.
    Game().GetClock().nPointTo = 2;
    Send(kCmdGang);
    EXPECT_EQ(Game().m_calls,
              (std::vector<std::string> {"voice 3 gang0", "buttons 0", "gang request", "exposed gang"}));
    Game().m_calls.clear();
    Game().m_bRequestsSucceed = false;
    Send(kCmdGang);
    // The voice and the disabled bar come before the request and so happen even when it fails.
    // Only the local gang is held back, which keeps the hand from showing a move that was never
    // announced.
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"voice 3 gang0", "buttons 0", "gang request"}));
}

TEST_F(TableCommandTest, ChiTwiceOpensAndCancelsTheChoice)
{
    OwnTurnWithDrawnTile();
    ASSERT_EQ(ButtonFrame(CMJGame::kBtnChi), 2);
    Send(kCmdChi);
    // Unlike the gang on the own turn, chi sends its request before the choice opens. Cancelling
    // later only undoes the local side: button 5 is enabled again, while button 2 gets no such
    // call.
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"voice 3 chi0", "button 2 0", "button 5 0", "chi request",
                                                          "chi choices", "rebuild 3"}));
    EXPECT_EQ(Game().GetClockField(), CMJGameBase::kFieldChi);
    EXPECT_EQ(ButtonFrame(CMJGame::kBtnChi), 5);

    Game().m_calls.clear();
    Send(kCmdChi);
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"button 5 1", "clear marks", "rebuild 3"}));
    EXPECT_EQ(Game().GetClockField(), CMJGameBase::kFieldNone);
    EXPECT_EQ(ButtonFrame(CMJGame::kBtnChi), 2);

    // A failed announcement leaves the choice closed; off the own turn chi
    // does nothing.
    Game().m_calls.clear();
    Game().m_bRequestsSucceed = false;
    Send(kCmdChi);
    EXPECT_EQ(Game().GetClockField(), CMJGameBase::kFieldNone);
    EXPECT_EQ(ButtonFrame(CMJGame::kBtnChi), 2);
    Game().m_calls.clear();
    // Chi depends on the clock pointing to the own seat. With any voice or request missing from
    // the calls, the press is seen to stop before its first step.
    Game().GetClock().nPointTo = 0;
    Send(kCmdChi);
    EXPECT_TRUE(Game().m_calls.empty());
}

// The wall has 168 records, so positions 0 and 167 are its ends and 168 is the first one past it.
// A position outside must touch no record, yet the tile still has to arrive in the hand and the
// follow-up calls must be the same.
TEST_F(TableCommandTest, ReplacementTileReachesTheHandWhateverItsWallPosition)
{
    struct Case {
        const char *pszName;
        uint32_t dwCommand;
        int32_t nWallPos;
        int32_t nCleared;  // wall record whose bUsed goes to 0, -1 none
    };
    const Case kCases[] = {
        {"flower, first record", 210008, 0, 0},      {"flower, last record", 210008, 167, 167},
        {"flower, past the wall", 210008, 168, -1},  {"gang, far past the wall", 210007, 100000, -1},
        {"gang, negative", 210007, -1, -1},          {"gang, inside", 210007, 50, 50},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Game().m_calls.clear();
        for (int32_t i = 0; i < CMJGameBase::kWallTiles; ++i)
            Game().GetWallTile(i)->bUsed = 1;
        *Game().GetHandTile(kOwn, 0) = {};
        // Face 44 differs from the 20 in the message, so the check below can tell whether the
        // command wrote the face or left it.
        Game().GetHandTile(kOwn, 0)->nFace = 44;
        // The second word is the face, the third the wall position and the fourth the flag word,
        // which reappears in the expected call as hu option 6.
        EXPECT_EQ(Send(c.dwCommand, Block({10, 20, c.nWallPos, 6, 0, 0, 0, 0})), 1u);
        int32_t nCleared = -1;
        for (int32_t i = 0; i < CMJGameBase::kWallTiles; ++i)
            nCleared = Game().GetWallTile(i)->bUsed == 0 ? i : nCleared;
        EXPECT_EQ(nCleared, c.nCleared);
        const MJTile &drawn = *Game().GetHandTile(kOwn, 0);
        EXPECT_EQ(drawn.bUsed, 1);
        // Only the flower's replacement writes the face: the gang's was
        // written when the gang was placed.
        EXPECT_EQ(drawn.nFace, c.dwCommand == 210008 ? 20 : 44);
        EXPECT_EQ(Game().m_calls,
                  (std::vector<std::string> {"show wall", "flash", "check gang", "hu option 6", "rebuild 3"}));
    }
}

TEST_F(TableCommandTest, ReplacementTileMarksWildAndStopsAtFlowers)
{
    // The face in the message equals the wild face, and the marking has to come before the other
    // calls.
    Game().m_nWildFace = 20;
    Send(210007, Block({10, 20, 5, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Game().m_calls.front(), "mark wild");
    Game().m_calls.clear();
    // With flowers still to be replaced, the command stops after showing the wall and rebuilding
    // the hand; the gang and hu checks wait. Face 21 is not wild, so no marking appears either.
    Game().m_nFlowersFirst = 1;
    Send(210008, Block({10, 21, 5, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"show wall", "rebuild 3"}));
    // A reply cut before its flag word changes nothing.
    Game().m_calls.clear();
    Send(210008, Block({10, 21, 5}));
    EXPECT_TRUE(Game().m_calls.empty());
}

TEST_F(TableCommandTest, AnimationCompletionsRebuildTheOwnHand)
{
    SetOwnHand({7}, 0);
    // The tile at position 0 has the wild face, which is why a marking follows. It must come after
    // the rebuild, as the order of the calls shows.
    Game().m_nWildFace = 7;
    Game().ShowEntity(Game().GetSpareTile(), 1);
    Send(210056);
    EXPECT_FALSE(Game().GetSpareTile()->IsShown());
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"rebuild 3", "mark wild"}));

    Game().m_calls.clear();
    // The face of the current tile decides which voice is played, so 15 appears in the call
    // between the tile's display and the rebuild.
    Game().GetCurrentTile(kOwn)->nFace = 15;
    Send(210057);
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"current 3", "tile voice 3 15", "rebuild 3"}));

    Game().m_calls.clear();
    const int32_t nEntry = Game().BindForTest(kRowHandShown, kOwn, 0, true);
    EXPECT_EQ(Send(210060), 0u);
    // This completion also releases the drawn tile's binding, clearing the entry and the tile's
    // nObject together.
    EXPECT_EQ(Game().GetBinding(static_cast<size_t>(nEntry)).words[CMJGame::kBindKind], 0);
    EXPECT_EQ(Game().GetHandTile(kOwn, 0)->nObject, 0);
}

}  // namespace
