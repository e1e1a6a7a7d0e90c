#pragma once
// Fixture of the turn-flow tests: this game's object on the generated art,
// started on a headless engine with a manual clock, reached through the
// real push dispatcher (the application's last notification layer over
// fake panes), sending through a scripted connection, with voices going to
// a recording system-sound device and built-in sounds to the rule host.
// The own chair is 0, so chairs 1, 2, 3 sit at relative seats 0, 1, 2.
#include "mahjong/testing/MainGameTestSupport.h"

#include "mahjong/testing/RecordingMJGameConnection.h"
#include "mahjong/testing/TurnFlowMainGame.h"

#include <cstring>

// A push or request body written word by word.
class Words {
public:
    explicit Words(size_t nBytes) : m_bytes(nBytes, 0) {}
    Words &Set(size_t nWord, int32_t nValue)
    {
        std::memcpy(&m_bytes.at(4 * nWord + 3) - 3, &nValue, 4);
        return *this;
    }
    operator std::span<const uint8_t>() const { return m_bytes; }
    const std::vector<uint8_t> &Bytes() const { return m_bytes; }
    std::vector<uint8_t> &Bytes() { return m_bytes; }
    Words Cut(size_t nBytes) const
    {
        Words cut(nBytes);
        std::memcpy(cut.m_bytes.data(), m_bytes.data(), std::min(nBytes, m_bytes.size()));
        return cut;
    }

private:
    std::vector<uint8_t> m_bytes;
};

class TurnFlowTest : public EngineGameTest<TurnFlowMainGame> {
protected:
    static constexpr int32_t kTurnTime = 15;
    static constexpr int32_t kClaimTime = 8;

    void SetUp() override
    {
        EngineGameTest::SetUp();
        m_app.m_strIni = m_dir.GetPath() + "game.ini";
        m_app.m_pConnection = &m_connection;
        m_app.m_dwUserId = 501;
        m_app.m_dwRoomId = 7;
        m_app.m_nTableNo = 12;
        m_app.m_seatUserIds = {501, 502, 503, 504};
        m_app.m_strMachineId = "MID-42";
        m_app.m_voiceDirs = {"voice\\s0\\", "voice\\s1\\", "voice\\s2\\", "voice\\own\\"};
        m_host.m_nMyChair = 0;
        m_host.m_seatNames = {"p0", "p1", "p2", "p3"};
        m_pGame = std::make_unique<TurnFlowMainGame>(m_host, &m_rule, &m_app);
        auto *pPlayer = dynamic_cast<engine::SoundPlayer *>(&m_pGame->GetGameCore().GetSoundPlayer());
        auto pSound = std::make_unique<platform::FakeSystemSound>();
        m_pSound = pSound.get();
        pPlayer->SetSystemSound(std::move(pSound));
        pPlayer->SetMusicDevice(std::make_unique<platform::FakeMusicDevice>());
        // No output for the sample library: effects take the system-sound path.
        // The registry is the process's: an earlier test may have left the
        // mixer's library loaded.
        m_samples.bInitSucceeds = false;
        m_pGame->GetResources().UnloadBass();
        m_pGame->GetResources().SetSampleLibrary(&m_samples);
        m_pDriver = std::make_unique<engine::GameHostDriver>(m_window);
        ASSERT_NO_FATAL_FAILURE(Start());
        m_pushes.Attach(m_rule, *m_pGame);
        m_connection.m_app.m_pGame = m_pGame.get();
        SetStateWord(CGameRule::kStateTurnTime, kTurnTime);
        SetStateWord(CGameRule::kStateClaimTime, kClaimTime);
        SetStateWord(CGameRule::kStateOptions, CGameRule::kOptionHandRunning);
        Clear();
    }
    void TearDown() override
    {
        engine::ResourceManager &registry = m_pGame->GetResources();
        ReleaseGame();
        registry.UnloadBass();
        registry.SetSampleLibrary(nullptr);
        ClearEngineHooks();
    }

    void Clear()
    {
        Game().m_calls.clear();
        Game().m_handFrames.clear();
        m_app.m_calls.clear();
        m_host.m_sounds.clear();
        m_pSound->vecCalls.clear();
        m_pushes.m_log.m_calls.clear();
        m_connection.m_sent.clear();
    }
    void Push(uint32_t dwCode, std::span<const uint8_t> body) { m_pushes.Dispatch(dwCode, body); }
    // Engine frames every 10 ms for that long.
    void RunFor(uint32_t dwMs)
    {
        for (uint32_t t = 0; t < dwMs; t += 10) {
            m_clock.Advance(10);
            m_pDriver->OnFrameTimer();
        }
    }
    std::vector<int32_t> HandFrames() const
    {
        std::vector<int32_t> frames;
        for (const auto &[nFrame, dwTime] : m_pGame->m_handFrames)
            frames.push_back(nFrame);
        return frames;
    }
    // The voice files played, as paths relative to the voice folder's root.
    std::vector<std::string> Voices() const
    {
        std::vector<std::string> voices;
        for (const std::string &call : m_pSound->vecCalls) {
            const size_t n = call.find("voice/");
            voices.push_back(n == std::string::npos ? call : call.substr(n + 6));
        }
        return voices;
    }
    // Whether an operate button answers clicks (the enabled look).
    bool IsButtonEnabled(int32_t nCode)
    {
        engine::GameControl *pButton = Game().GetOperateButton(nCode);
        return pButton != nullptr && pButton->GetEntity()->GetAlpha() > 0.5;
    }
    std::string ButtonStates()
    {
        std::string states;
        for (int32_t nCode = 1; nCode <= 5; ++nCode)
            states += IsButtonEnabled(nCode) ? '1' : '0';
        return states;
    }
    // Concealed faces at hand positions 1.. of the seat, shown.
    void SetHand(int32_t nSeat, const std::vector<int32_t> &faces, int32_t nDrawn = -1)
    {
        *Game().GetHandRow(nSeat) = {};
        for (size_t i = 0; i < faces.size(); ++i) {
            MJTile &tile = *Game().GetHandTile(nSeat, static_cast<int32_t>(i) + 1);
            tile.nFace = faces[i];
            tile.bUsed = 1;
            tile.bInHand = 1;
            tile.nShow = faces[i] == kFaceHidden ? kShowBackStanding : kShowFace;
        }
        if (nDrawn >= 0) {
            MJTile &drawn = *Game().GetHandTile(nSeat, 0);
            drawn.nFace = nDrawn;
            drawn.bUsed = 1;
            drawn.bInHand = 1;
            drawn.nShow = nDrawn == kFaceHidden ? kShowBackStanding : kShowFace;
        }
    }
    // A snapshot of every tile row, to compare before and after.
    std::vector<int32_t> Records()
    {
        std::vector<int32_t> words;
        auto add = [&words](const MJTile *pTile) {
            const auto *p = reinterpret_cast<const int32_t *>(pTile);
            words.insert(words.end(), p, p + 18);
        };
        for (int32_t i = 0; i < CMJGameBase::kWallTiles; ++i)
            add(Game().GetWallTile(i));
        for (int32_t s = 0; s < 4; ++s) {
            for (int32_t p = 0; p < CMJGameBase::kHandRowTiles; ++p)
                add(Game().GetHandTile(s, p));
            for (int32_t p = 0; p < CMJGameBase::kDiscardRowTiles; ++p)
                add(Game().GetDiscardTile(s, p));
            for (int32_t p = 0; p < CMJGameBase::kFlowerRowTiles; ++p)
                add(Game().GetFlowerTile(s, p));
            add(Game().GetCurrentTile(s));
        }
        const auto *pClock = reinterpret_cast<const int32_t *>(&Game().GetClock());
        words.insert(words.end(), pClock, pClock + 21);
        return words;
    }

    RecordingMJGameConnection m_connection;
    platform::FakeSampleLibrary m_samples;
    platform::FakeSystemSound *m_pSound = nullptr;
    PushDispatcher m_pushes;
};
