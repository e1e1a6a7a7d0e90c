#pragma once
// Plays one client's side against the stand-in's table core in the tests:
// builds the request bodies the client sends, keeps every push addressed to
// it, and tracks its own hand from what it was told, as the client does.
// Step() plays like auto-play: hu when flagged, peng when flagged, else pass;
// draw when its turn comes; let the drawn tile (or the loneliest) go; ready
// again after a settlement.
#include <cstdint>
#include <span>
#include <vector>

#include "tools/server-standin/CStandinGame.h"

class CStandinClientDriver {
public:
    CStandinClientDriver(CStandinGame &game, int nClient, int32_t nChair, bool bLookOn = false);

    StandinAnswer Send(uint32_t dwCode, const std::vector<uint8_t> &body, bool bWaited);
    // A body of nWords with the own RequestHead filled in.
    std::vector<uint8_t> Body(size_t nWords) const;
    StandinAnswer Enter();
    void Ready();
    StandinAnswer Draw();
    StandinAnswer Discard(int32_t nFace);
    void Pass();
    StandinAnswer Claim(uint32_t dwCode, std::span<const int32_t> handFaces);
    StandinAnswer Hu(int32_t nKind);
    StandinAnswer OwnGang(uint32_t dwCode, int32_t nFace);
    StandinAnswer Flower(int32_t nFace);

    // Hands the table's outbox to the drivers it is addressed to.
    static void Deliver(CStandinGame &game, std::span<CStandinClientDriver *const> drivers);
    void Receive(const StandinPush &push);
    // One auto-play move if one is due; true when it sent something.
    bool Step();

    int GetClient() const { return m_nClient; }
    int32_t GetChair() const { return m_nChair; }
    const std::vector<int32_t> &GetHand() const { return m_hand; }
    const std::vector<StandinPush> &GetPushes() const { return m_pushes; }
    std::vector<StandinPush> PushesOf(uint32_t dwCode) const;
    void ClearPushes() { m_pushes.clear(); }
    int32_t GetHandsEnded() const { return m_nHandsEnded; }

private:
    CStandinGame &m_game;
    int m_nClient;
    int32_t m_nChair;
    bool m_bLookOn;
    std::vector<int32_t> m_hand;
    std::vector<StandinPush> m_pushes;
    // What auto-play owes the table.
    bool m_bReadyDue = false;
    bool m_bDrawDue = false;
    bool m_bDiscardDue = false;
    int32_t m_nClaimFlags = 0;
    int32_t m_nClaimFrom = -1;
    int32_t m_nClaimFace = -1;
    int32_t m_nHandsEnded = 0;
};
