#pragma once
// Fixture of the table's bindings, commands and furniture: this game's
// object with those parts running and the rest recorded, on the generated
// art tree, attached through the host driver to a recording host window,
// with a manual engine clock, a recording table pane, a fake connection and
// the own hand area laid out by the test.
#include "mahjong/testing/MainGameTestSupport.h"

#include "mahjong/testing/TableRecordingGame.h"
#include "net/CMJGameConnection.h"
#include "net/testing/FakeConnectionApp.h"

#include "engine/core/GameControl.h"
#include "engine/core/InputState.h"
#include "engine/resource/ResourceManager.h"

// A connection whose ready and look-at-tiles requests answer what the test
// sets, without a server.
class FakeTableConnection : public CMJGameConnection {
public:
    using CMJGameConnection::CMJGameConnection;
    bool SendReady(std::string &strText) override
    {
        ++m_nReady;
        if (!m_bReady)
            strText = m_strError;
        return m_bReady;
    }
    bool RequestLookAtTiles() override
    {
        ++m_nLookAt;
        return true;
    }
    bool m_bReady = true;
    std::string m_strError = "no server";
    int m_nReady = 0;
    int m_nLookAt = 0;
};

class TableTest : public EngineGameTest<TableRecordingGame> {
protected:
    static constexpr int32_t kOwn = CMJGameBase::kOwnSeat;

    void SetUp() override
    {
        EngineGameTest::SetUp();
        m_app.m_strProgramDir = m_dir.GetPath();
        m_app.m_pConnection = &m_connection;
        m_pGame = std::make_unique<TableRecordingGame>(m_host, &m_rule, &m_app);
        m_pGame->m_seatRects = {engine::Rect {10, 100, 70, 600}, engine::Rect {200, 10, 700, 80},
                                engine::Rect {935, 100, 995, 600}, engine::Rect {150, 880, 900, 960}};
        m_pDriver = std::make_unique<engine::GameHostDriver>(m_window);
        ASSERT_NO_FATAL_FAILURE(Start());
        Game().m_calls.clear();
        m_app.m_calls.clear();
        m_host.m_sounds.clear();
    }

    // Own concealed tiles at positions nFirst.., 54 apart as the engine
    // hand lays them.
    void SetOwnHand(const std::vector<int32_t> &faces, int32_t nFirst = 1)
    {
        for (size_t i = 0; i < faces.size(); ++i) {
            const int32_t nPos = nFirst + static_cast<int32_t>(i);
            MJTile &tile = *Game().GetHandTile(kOwn, nPos);
            tile = {};
            tile.nFace = faces[i];
            tile.bUsed = 1;
            tile.bInHand = 1;
            tile.nShow = kShowFace;
            tile.nPlace = kOwn;
            tile.nX = 54 * nPos;
        }
    }
    // The engine's event record of a control, as a tracked block.
    uintptr_t EventRecord(uint32_t dwControlId)
    {
        auto *pState = static_cast<engine::InputState *>(Game().GetResources().NewMemRes(sizeof(engine::InputState)));
        pState->dwHoveredControl = dwControlId;
        return reinterpret_cast<uintptr_t>(pState);
    }
    uint32_t ControlOf(int32_t nEntry)
    {
        const int32_t nControl = Game().GetBinding(static_cast<size_t>(nEntry)).words[CMJGame::kBindControl];
        return nControl > 0 ? Game().GetTileControl(static_cast<size_t>(nControl - 1))->GetId() : 0;
    }
    // Posted through the engine's queue and delivered as the frame timer
    // does, which frees the param when the game asks for it.
    void PostAndDispatch(uint32_t dwCommand, uintptr_t param)
    {
        Game().GetGameCore().PostMessage(dwCommand, param);
        Game().DispatchMessages();
    }

    FakeConnectionApp m_connectionApp;
    FakeTableConnection m_connection {m_connectionApp};
};
