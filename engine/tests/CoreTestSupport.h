/*
 * Gives each test a fresh GameCore whose surroundings are all under the test's control. SetUp
 * installs the clock, hands the renderer over to the core and connects the handler; a test then
 * acts through Core() and reads back what the doubles stored in their public vectors and maps. The
 * core owns the renderer, the entities and the registered owners, so the raw pointers and
 * references given to tests are borrowed. TearDown destroys the core before it removes the clock.
 */
#pragma once
// Shared fixture of the engine core tests: a recording renderer, an owner
// object that records what its control receives, a recording message
// handler, a manual engine clock, and the engine log in a temp folder.
#include "engine/core/CoreObject.h"
#include "engine/core/EngineClock.h"
#include "engine/core/EngineMessageHandler.h"
#include "engine/core/EntityRenderer.h"
#include "engine/core/GameCore.h"
#include "engine/resource/ResourceManager.h"
#include "engine/testing/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine::testing {

// Layers of handle -> entity id; every call that changes an entry is logged.
class RecordingRenderer : public IEntityRenderer {
public:
    struct Update {
        int32_t nLayer;
        uint32_t dwHandle;
        uint32_t nVisible;
        double dOpacity;
        bool bGeometry;
    };

    // Handles count from 1 separately in each layer, so 0 can stand for failure and the same
    // handle may exist in two layers. A removed handle is not given out again, which lets tests
    // detect a stale one.
    uint32_t AddEntity(int32_t nLayer, uint32_t dwEntityId, EntityGeometry *, double, uint32_t,
                       const EntityTypeRecord *) override
    {
        if (nLayer < 0 || nLayer >= kLayerCount)
            return 0;
        uint32_t dwHandle = ++m_nextHandle[nLayer];
        m_entries[nLayer][dwHandle] = dwEntityId;
        return dwHandle;
    }
    void UpdateEntry(int32_t nLayer, uint32_t dwHandle, uint32_t, uint32_t nVisible, double dOpacity) override
    {
        m_updates.push_back({nLayer, dwHandle, nVisible, dOpacity, false});
    }
    void UpdateEntryGeometry(int32_t nLayer, uint32_t dwHandle, uint32_t, uint32_t nVisible, double dOpacity,
                             EntityGeometry *) override
    {
        m_updates.push_back({nLayer, dwHandle, nVisible, dOpacity, true});
    }
    // The removal is counted even when the layer or the handle is unknown.
    void RemoveEntity(int32_t nLayer, uint32_t dwHandle) override
    {
        if (nLayer >= 0 && nLayer < kLayerCount) {
            m_entries[nLayer].erase(dwHandle);
            m_interactive[nLayer].erase(dwHandle);
        }
        ++m_nRemovals;
    }
    // For an unknown entry, clearing the flag succeeds with 1 because there is nothing to clear,
    // while setting it fails with 0.
    uint32_t SetInteractive(int32_t nLayer, uint32_t dwHandle, uint32_t nFlag) override
    {
        if (GetEntityId(nLayer, dwHandle) == 0)
            return nFlag != 0 ? 0 : 1;
        if (nFlag != 0)
            m_interactive[nLayer][dwHandle] = true;
        else
            m_interactive[nLayer].erase(dwHandle);
        return 1;
    }
    uint32_t GetEntityId(int32_t nLayer, uint32_t dwHandle) override
    {
        if (nLayer < 0 || nLayer >= kLayerCount)
            return 0;
        auto it = m_entries[nLayer].find(dwHandle);
        return it != m_entries[nLayer].end() ? it->second : 0;
    }
    uint32_t HitTest(int32_t, int32_t) override { return 0; }
    void SetFocus(uint32_t dwHandle) override { m_focus.push_back(dwHandle); }
    // SetFocus appends without looking for duplicates, so every occurrence of the handle is taken
    // out here.
    void ReleaseFocus(uint32_t dwHandle) override
    {
        m_focus.erase(std::remove(m_focus.begin(), m_focus.end(), dwHandle), m_focus.end());
    }
    // Returns an entity id, not a handle. The latest focused handle is looked up in kFocusLayer,
    // so an entry that has since been removed gives 0.
    uint32_t GetFocus() override { return m_focus.empty() ? 0 : GetEntityId(kFocusLayer, m_focus.back()); }
    EnginePoint ScreenToWorld(int32_t nLayer, int32_t x, int32_t y) override
    {
        // The world layers scroll; the screen layers do not.
        return nLayer <= 2 ? EnginePoint {x + 100, y + 50} : EnginePoint {x, y};
    }

    // nLayer indexes the array directly and must lie between 0 and kLayerCount - 1; a detached
    // entity's layer of -1 does not qualify.
    bool IsInteractive(int32_t nLayer, uint32_t dwHandle) const { return m_interactive[nLayer].count(dwHandle) != 0; }

    std::map<uint32_t, uint32_t> m_entries[kLayerCount];
    std::map<uint32_t, bool> m_interactive[kLayerCount];
    uint32_t m_nextHandle[kLayerCount] {};
    std::vector<uint32_t> m_focus;
    std::vector<Update> m_updates;
    int m_nRemovals = 0;
};

// Records every message its control receives and answers m_dwResult.
class RecordingOwner : public CoreObject {
public:
    // The journal is borrowed and must outlive this object, whose destructor still writes to it.
    // With a null journal nothing is noted, but messages are recorded all the same.
    explicit RecordingOwner(std::vector<std::string> *pJournal = nullptr, std::string name = {})
        : m_pJournal(pJournal), m_strName(std::move(name))
    {
    }
    ~RecordingOwner() override
    {
        if (m_pJournal != nullptr)
            m_pJournal->push_back("delete " + m_strName);
    }
    void Uninit() override
    {
        if (m_pJournal != nullptr)
            m_pJournal->push_back("uninit " + m_strName);
    }
    uint32_t HandleMessage(const EngineMessage &message) override
    {
        m_messages.push_back(message);
        return m_dwResult;
    }

    std::vector<EngineMessage> m_messages;
    uint32_t m_dwResult = 1;

private:
    std::vector<std::string> *m_pJournal;
    std::string m_strName;
};

class RecordingHandler : public IEngineMessageHandler {
public:
    uint32_t OnMessage(const EngineMessage &message) override
    {
        m_game.push_back(message);
        return m_dwGameResult;
    }
    uint32_t OnHostSystemCommand(const EngineMessage &message) override
    {
        m_host.push_back(message);
        return 1;
    }
    void WriteFacadeLog(const std::string &gbkText) override { m_log.push_back(gbkText); }

    std::vector<EngineMessage> m_game;
    std::vector<EngineMessage> m_host;
    std::vector<std::string> m_log;
    // Answer given to the core for game messages; a test may change it, whereas host commands are
    // answered with 1.
    uint32_t m_dwGameResult = 1;
};

class CoreTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        // The clock is in place and the last engine time is reset before the core is constructed,
        // so no time from an earlier test reaches it.
        SetEngineClock(&m_clock);
        ResetLastEngineTime();
        auto pRenderer = std::make_unique<RecordingRenderer>();
        // Taken before the move, which leaves pRenderer empty. The pointer is valid only while the
        // core lives.
        m_pRenderer = pRenderer.get();
        m_pCore = std::make_unique<GameCore>(std::move(pRenderer), m_resources);
        m_pCore->SetMessageHandler(&m_handler);
    }
    void TearDown() override
    {
        // The core goes first, while the clock, the handler and the resource manager it was given
        // still exist.
        m_pCore.reset();
        SetEngineClock(nullptr);
        ResetLastEngineTime();
        ResourceTest::TearDown();
    }

    GameCore &Core() { return *m_pCore; }
    // A plain entity of 20 x 10 at (x, y), attached to a layer and shown.
    GameEntity &MakeEntity(int32_t x = 100, int32_t y = 100, int32_t nLayer = 1)
    {
        GameEntity *pEntity = Core().CreateEntity(kEntityPlain, "", x, y, 20, 10, 0.0, 1, 1, 1.0);
        // A layer the renderer refuses leaves the entity unattached, and this helper does not
        // report it.
        pEntity->Attach(m_pRenderer, nLayer);
        return *pEntity;
    }
    RecordingOwner *MakeOwner(std::vector<std::string> *pJournal = nullptr, std::string name = {})
    {
        // Ownership passes to the core; the returned pointer dangles once the owner is
        // unregistered or its control is deleted.
        return Core().RegisterObject(std::make_unique<RecordingOwner>(pJournal, std::move(name)));
    }
    uintptr_t StateWithHover(uint32_t dwControl, int32_t dx = 0, int32_t dy = 0)
    {
        InputState state;
        state.dwHoveredControl = dwControl;
        state.nDx = dx;
        state.nDy = dy;
        return Core().CopyInputState(state);
    }
    // Expected text is written as UTF-8 in the tests and has to be converted before it is searched
    // for in the log.
    std::string LogLine(std::u8string_view text) { return Gbk(text); }

    platform::ManualClock m_clock {1000};
    ResourceManager m_resources;
    RecordingRenderer *m_pRenderer = nullptr;
    RecordingHandler m_handler;
    // Declared last, so that it would be destroyed before the members it refers to even without
    // the reset in TearDown.
    std::unique_ptr<GameCore> m_pCore;
};

}  // namespace engine::testing
