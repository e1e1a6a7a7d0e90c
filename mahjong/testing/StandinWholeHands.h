#pragma once
// Whole hands with the client playing its own chair against the stand-in's
// table core, in one process on fake time: the game object's requests go
// straight to the table, the table's pushes go through the application's
// dispatcher, the game runs on a manual engine clock and fake window timers,
// and the table's turn and claim times run on a clock advanced with them.
// A driver does what the person at the table would: it closes the
// settlement, presses start and turns auto-play on for every hand. Before
// each settlement is shown, the client's rows must hold what the table holds.
#include "tools/server-standin/CStandinGame.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMainGame;

// The table, the game object and the person at the table, on fake time.
class StandinWholeHands {
public:
    explicit StandinWholeHands(const StandinTableDesc &desc);
    ~StandinWholeHands();
    static StandinTableDesc Desc(uint32_t dwSeed);

    bool IsStarted() const { return m_bStarted; }
    // Plays until nHands more hands have ended or dwBoundMs of fake time passed.
    bool PlayHands(int32_t nHands, uint32_t dwBoundMs);
    void Run(uint32_t dwMs);
    // The person presses start at the next step of Run.
    void PressStart() { m_bStartDue = true; }
    CStandinGame &Table();
    CMainGame &Game();
    // The codes the client sent, waited for a reply and not.
    const std::vector<uint32_t> &Requests() const;
    const std::vector<uint32_t> &UnwaitedRequests() const;
    // Every waited request with the status the table answered, and its body;
    // a silenced one with the connection's time-out.
    struct Exchange {
        uint32_t dwCode = 0;
        uint32_t dwStatus = 0;
        std::vector<uint8_t> body;
        uint32_t dwTableMs = 0;  // the table's clock when it answered
    };
    const std::vector<Exchange> &Exchanges() const;
    // The pushes the client was given, in order.
    const std::vector<StandinPush> &Pushes() const { return m_pushes; }
    // The hand result each settlement the client opened was given.
    const std::vector<std::vector<int32_t>> &Settlements() const { return m_settlements; }
    void DropNextReply(uint32_t dwCode);
    // From now on the table never hears a waited request of that code, nor
    // answers it: each times out.
    void SilenceRequests(uint32_t dwCode);
    // Off: the person leaves auto-play alone and the table to the clock.
    void SetAutoPlay(bool bOn) { m_bAutoPlay = bOn; }
    // The voice folder of each relative seat ("" for none: no voice plays).
    void SetSeatVoiceDirs(const std::array<std::string, 4> &voiceDirs);
    int32_t GetHandsEnded() const { return m_nHandsEnded; }
    int32_t GetMismatches() const { return m_mismatches; }
    const std::vector<std::string> &GetReport() const { return m_report; }

private:
    struct Parts;
    void DeliverPushes();
    void Act();
    int32_t CompareRows();

    std::unique_ptr<Parts> m_p;
    bool m_bStarted = false;
    bool m_bStartDue = false;
    bool m_bAutoPlayDue = false;
    bool m_bAutoPlay = true;
    int32_t m_nHandsEnded = 0;
    int32_t m_mismatches = 0;
    std::vector<std::string> m_report;
    std::vector<std::vector<int32_t>> m_settlements;
    std::vector<StandinPush> m_pushes;
};

// Plays nHands seeded hands and reports every difference as a failure; prints
// the client's CPU time per hand.
void ExpectSeededHands(uint32_t dwSeed, int32_t nHands);
