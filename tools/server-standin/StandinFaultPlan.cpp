#include "tools/server-standin/StandinFaultPlan.h"

#include "tools/server-standin/CStandinGame.h"

#include <algorithm>
#include <iterator>
#include <random>

namespace {

// A hand's client gets some 60 to 150 pushes; the first ones are the deal,
// which every fault should be able to meet as well as the play.
constexpr uint32_t kLatestPush = 60;

}  // namespace

std::vector<StandinFaultPoint> MakeStandinFaultPlan(uint32_t dwSeed, uint32_t nHands)
{
    std::mt19937 random(dwSeed);
    const StandinHandFault kinds[] = { StandinHandFault::DroppedReply, StandinHandFault::LateReply,
                                       StandinHandFault::Reset, StandinHandFault::PushCutShort };
    const uint32_t codes[] = { StandinCode::kDraw, StandinCode::kDiscard };
    std::vector<StandinFaultPoint> plan(nHands);
    for (StandinFaultPoint &point : plan) {
        // Drawn for every hand, struck or not, so one hand's fault does not
        // move the others'.
        const bool bStruck = std::uniform_int_distribution<int>(0, 1)(random) == 1;
        const StandinHandFault eKind = kinds[std::uniform_int_distribution<size_t>(0, std::size(kinds) - 1)(random)];
        const uint32_t nAfter = std::uniform_int_distribution<uint32_t>(1, kLatestPush)(random);
        const uint32_t dwCode = codes[std::uniform_int_distribution<size_t>(0, std::size(codes) - 1)(random)];
        if (!bStruck)
            continue;
        point.eFault = eKind;
        point.nAfterPushes = nAfter;
        if (eKind == StandinHandFault::DroppedReply || eKind == StandinHandFault::LateReply)
            point.dwCode = dwCode;
    }
    return plan;
}

bool IsPushCuttable(const CStandinReply &push)
{
    return push.data.size() >= kMinCutBodyBytes;
}

CStandinReply CutPushShort(const CStandinReply &push)
{
    CStandinReply cut = push;
    cut.data.resize(std::min(cut.data.size(), kCutBodyBytes));
    return cut;
}

const char *GetStandinHandFaultName(StandinHandFault eFault)
{
    switch (eFault) {
    case StandinHandFault::None: return "none";
    case StandinHandFault::DroppedReply: return "dropped reply";
    case StandinHandFault::LateReply: return "late reply";
    case StandinHandFault::Reset: return "reset";
    case StandinHandFault::PushCutShort: return "push cut short";
    }
    return "?";
}
