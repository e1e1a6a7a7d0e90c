#pragma once
// Fixture of the built-in library tests: a facade without a window whose
// script host has one function of its own, 快照, which keeps the calling
// instance's values and locals. Scripts are written as UTF-8 bodies of one
// script "主" and run through the facade's StartScript; popups are read back
// from the engine queue as system command 88.
#include "engine/resource/EngineText.h"
#include "engine/resource/ImageRecord.h"
#include "engine/script/GameScriptLink.h"
#include "engine/script/ScriptHost.h"
#include "engine/testing/FacadeTestSupport.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace engine::testing {

class SnapshotHost : public ScriptHost {
public:
    using ScriptHost::ScriptHost;

    uint32_t CallOwnFunction(ScriptRecord *pCaller) override
    {
        if (pCaller->GetCalledName() != platform::Gbk(u8"快照"))
            return kScriptNoSuchFunction;
        m_snapshots.push_back(*pCaller);
        return kScriptContinue;
    }

    std::vector<ScriptRecord> m_snapshots;
};

class ScriptGame : public FakeGame {
public:
    using FakeGame::FakeGame;
    std::unique_ptr<IScriptHost> NewScriptHost() override
    {
        return std::make_unique<SnapshotHost>(std::make_unique<GameScriptLink>(*this));
    }
    void CreatePopup(PopupRecord &record) override
    {
        m_shownPopups.push_back(record.text);
        FakeGame::CreatePopup(record);
    }

    std::vector<std::string> m_shownPopups;
};

class ScriptEngineTest : public FacadeTest {
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        auto pRenderer = std::make_unique<StandInRenderer>();
        m_pRenderer = pRenderer.get();
        m_pGame = std::make_unique<ScriptGame>(std::move(pRenderer), m_resources);
        StartGame(320, 240);
    }

    SnapshotHost &Scripts() { return static_cast<SnapshotHost &>(*Game().GetScriptHost()); }
    static std::string G(std::u8string_view text) { return platform::Gbk(text); }

    static std::u8string Id(uint32_t dwId)
    {
        std::string digits = std::to_string(dwId);
        return std::u8string(digits.begin(), digits.end());
    }
    // Loads the body as a script of a name not used before (the first
    // script of a name stays loaded) and starts it; m_strName is its name.
    uint32_t Run(std::u8string_view body, std::string_view arguments = "")
    {
        m_strName = G(u8"主") + std::to_string(++m_nRuns);
        std::string source = G(u8"脚本开始 ") + m_strName + "();\n" + G(body) + G(u8"\n脚本结束;");
        EXPECT_EQ(Scripts().LoadScripts(source), 1);
        return Game().StartScript(m_strName, arguments);
    }
    // The failure popup of a call the last Run made, by its ending.
    std::string CallFailure(std::u8string_view function, std::u8string_view ending)
    {
        return G(u8"<color=255>脚本<rgb=0,0,255;>") + m_strName + G(u8"<rgb=255,255,255>调用函数<rgb=0,255,0>") +
               G(function) + G(u8"<rgb=255,255,255>") + G(ending);
    }
    std::string Unsupported(std::u8string_view function)
    {
        return G(u8"<color=255>脚本<rgb=0,0,255;>") + m_strName +
               G(u8"<rgb=255,255,255>调用了一个不支持的函数<rgb=0,255,0>") + G(function);
    }
    // The values of the last 快照, joined by ",".
    std::string Snapshot()
    {
        return Scripts().m_snapshots.empty() ? "<none>" : Scripts().m_snapshots.back().JoinValues();
    }
    // The popup texts queued since the last call; other messages stay.
    std::vector<std::string> TakePopups()
    {
        std::vector<std::string> popups;
        std::vector<EngineMessage> others;
        for (EngineMessage message = Core().PopMessage(); message.dwCommand != 0; message = Core().PopMessage()) {
            if (message.dwCommand != kCommandPopupText) {
                others.push_back(message);
                continue;
            }
            const void *pBlock = reinterpret_cast<const void *>(message.param);
            uint32_t dwSize = m_resources.GetMemResSize(pBlock);
            popups.emplace_back(static_cast<const char *>(pBlock), strnlen(static_cast<const char *>(pBlock), dwSize));
            m_resources.FreeMemRes(const_cast<void *>(pBlock));
        }
        for (EngineMessage &message : others)
            Core().PostEngineMessage(message, 1);
        return popups;
    }
    // An image of nFrames frames of 8 x 6 under a name, as a loaded resource;
    // every pixel is opaque COLORREF 0x102030.
    uint32_t AddImage(std::u8string_view name, uint16_t nFrames)
    {
        auto pImage = std::make_unique<ImageRecord>();
        pImage->m_wWidth = 8;
        pImage->m_wHeight = 6;
        pImage->m_wFrameCount = nFrames;
        for (int i = 0; i < 8 * 6 * nFrames; ++i)
            pImage->m_pixels.insert(pImage->m_pixels.end(), {0x10, 0x20, 0x30, 0xFF});
        ResourceRecord record;
        record.m_dwFlags = kRecordLoadedAtRegistration;
        record.m_pImage = std::move(pImage);
        std::string key = G(name) + ".imge";
        return m_resources.AddRecordWithHashes(RSHash(key), JSHash(key), Hash31(key), std::move(record));
    }

    std::string m_strName;
    int m_nRuns = 0;
};

}  // namespace engine::testing
