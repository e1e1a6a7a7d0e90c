// Cancelling and finishing animation requests; the tick that runs them comes
// with the animation code.
#include "engine/core/GameCore.h"
#include "engine/resource/ResourceManager.h"

namespace engine {

template <class Match>
uint32_t GameCore::CancelMatching(Match match, uint32_t dwHighestPriority, uint32_t nMode, bool bFirstOnly)
{
    uint32_t nCancelled = 0;
    for (ApplyRecord &record : m_active) {
        if (record.dwId == 0 || !match(record) || record.dwPriority > dwHighestPriority)
            continue;
        record.dwId = 0;
        if (nMode >= kCancelFreeMessage) {
            record.params.dwMessageCommand = 0;
            if (nMode == kCancelFreeMessage)
                FreeMessageParam(EngineMessage {0, record.params.messageParam, 0});
            record.params.messageParam = 0;
        }
        ++nCancelled;
        if (bFirstOnly)
            break;
    }
    return nCancelled;
}

uint32_t GameCore::CancelApply(uint32_t dwRequestId, uint32_t dwHighestPriority, uint32_t nMode)
{
    auto match = [dwRequestId](const ApplyRecord &record) { return record.dwId == dwRequestId; };
    return CancelMatching(match, dwHighestPriority, nMode, true);
}

uint32_t GameCore::CancelEntityApplies(uint32_t dwEntityId, uint32_t dwHighestPriority, uint32_t nMode)
{
    auto match = [dwEntityId](const ApplyRecord &record) { return record.dwEntityId == dwEntityId; };
    return CancelMatching(match, dwHighestPriority, nMode, false);
}

uint32_t GameCore::CancelAppliesByKey(uint32_t dwChainKey, uint32_t dwHighestPriority, uint32_t nMode)
{
    auto match = [dwChainKey](const ApplyRecord &record) { return record.dwChainKey == dwChainKey; };
    return CancelMatching(match, dwHighestPriority, nMode, false);
}

void GameCore::FinishWithoutMessage(ApplyRecord &record)
{
    if (record.params.bFreeOwnedBlock != 0 && record.params.pOwnedBlock != nullptr)
        m_resources.FreeMemRes(record.params.pOwnedBlock);
    record.params.pOwnedBlock = nullptr;
}

void GameCore::DrainBatches()
{
    std::vector<ApplyBatch> batches = std::move(m_batches);
    m_batches.clear();
    for (ApplyBatch &batch : batches) {
        if (batch.dwMessageCommand != 0)
            m_messages.push_back(EngineMessage {batch.dwMessageCommand, batch.messageParam, 0});
        if (batch.bOwnsBlock && batch.pBlock != nullptr)
            m_resources.FreeMemRes(batch.pBlock);
        if (batch.bCancel) {
            for (uint32_t dwRequest : batch.requestIds)
                CancelApply(dwRequest, 3, kCancelKeepMessage);
        }
    }
}

void GameCore::ClearApplies()
{
    DrainBatches();
    m_active.splice(m_active.end(), m_pending);
    for (ApplyRecord &record : m_active)
        FinishWithoutMessage(record);
    m_active.clear();
    m_groups.clear();
    m_dwCurrentGroup = 0;
    m_dwGroupStackTop = 0;
}

}  // namespace engine
