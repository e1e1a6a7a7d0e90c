#pragma once
// Faults a long run of hands meets at seeded points: which hand, which fault,
// how far into the hand (counted in the pushes its client has been sent) and,
// for a spoiled reply, which request's. Pure: the run applies them.
#include <cstdint>
#include <vector>

#include "tools/server-standin/CStandinReply.h"

enum class StandinHandFault {
    None,
    DroppedReply,  // the reply never comes: the client's network check
    LateReply,     // the reply comes after the client stopped waiting, ahead
                   // of the answer to its next request
    Reset,         // the connection reset mid-hand; the client comes back
    PushCutShort,  // a copy of a push, cut short, ahead of the whole one
};

struct StandinFaultPoint {
    StandinHandFault eFault = StandinHandFault::None;
    // The fault strikes once the client has this many of the hand's pushes.
    uint32_t nAfterPushes = 0;
    // The request whose next reply is spoiled (DroppedReply, LateReply).
    uint32_t dwCode = 0;
};

// One point per hand; about half the hands run clean, the others take one
// fault each, every kind turning up within a few dozen hands.
std::vector<StandinFaultPoint> MakeStandinFaultPlan(uint32_t dwSeed, uint32_t nHands);

// A push of at least kMinCutBodyBytes, cut to its first kCutBodyBytes: short
// of every push's fixed part, so a client must drop it whole.
constexpr size_t kCutBodyBytes = 3;
constexpr size_t kMinCutBodyBytes = 8;
bool IsPushCuttable(const CStandinReply &push);
CStandinReply CutPushShort(const CStandinReply &push);

const char *GetStandinHandFaultName(StandinHandFault eFault);
