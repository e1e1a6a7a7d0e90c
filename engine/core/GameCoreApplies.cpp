// The animation-request queue: adding, activating, the tick's walk,
// completion, chains, groups, command records and cancelling.
#include "engine/core/ApplyCallbacks.h"
#include "engine/core/EngineClock.h"
#include "engine/core/GameCore.h"
#include "engine/resource/ResourceManager.h"

#include <algorithm>

namespace engine {

namespace {

// Group trees are built by game commands; a parent cycle (a group entered
// into its own descendant) must not make firing recurse for ever.
constexpr uint32_t kMaxGroupDepth = 64;

}  // namespace

// ---- adding ----

uint32_t GameCore::AddApply(uint32_t dwEntityId, const ApplyParams &params, ApplyCallback pfnCallback,
                            uint32_t dwChainKey, uint32_t dwFlags, uint32_t dwStartPaused, uint32_t dwPriority)
{
    // Entity 0 stands for a request bound to no entity. A non-zero id must name an entity that
    // exists and is attached, otherwise the call answers 0 before a request id is taken.
    if (dwEntityId != 0) {
        GameEntity *pEntity = GetEntity(dwEntityId);
        if (pEntity == nullptr || !pEntity->IsAttached())
            return 0;
    }
    ApplyRecord record;
    record.dwId = NewApplyId();
    record.dwFlags = dwFlags;
    record.params = params;
    record.dwEntityId = dwEntityId;
    record.pfnCallback = pfnCallback;
    record.dwChainKey = dwChainKey;
    record.dwStartPaused = dwStartPaused;
    record.dwPriority = dwPriority;
    // The request only joins the pending queue here. FindActive and CancelMatching search the
    // active list, so they do not see this id until a tick has run ProcessPending.
    m_pending.push_back(record);
    return record.dwId;
}

uint32_t GameCore::AddApplyAfter(uint32_t dwEntityId, const ApplyParams *pParams, ApplyCallback pfnCallback,
                                 uint32_t dwChainKey, uint32_t dwFlags, uint32_t dwStartPaused, uint32_t dwPriority)
{
    // A key above the event counter is refused. Key 0 passes and gives an ordinary request that
    // belongs to no chain.
    if (pParams == nullptr || dwChainKey > m_dwEventCounter)
        return 0;
    return AddApply(dwEntityId, *pParams, pfnCallback, dwChainKey, dwFlags, dwStartPaused, dwPriority);
}

uint32_t GameCore::AddCommandRecord(const ApplyRecord &record)
{
    // Commands share the queue with requests, so they take effect in the order they were queued.
    // Id 0 is what tells ProcessPending to run the entry instead of activating it. The result is
    // the queue length, not an id that can be cancelled.
    m_pending.push_back(record);
    m_pending.back().dwId = 0;
    return static_cast<uint32_t>(m_pending.size());
}

// ---- lookups and timing ----

ApplyRecord *GameCore::FindActive(uint32_t dwRequestId)
{
    // Cancelled records stay in the active list with id 0 until the walk drops them, so a search
    // for 0 would return one of those.
    if (dwRequestId == 0)
        return nullptr;
    for (ApplyRecord &record : m_active) {
        if (record.dwId == dwRequestId)
            return &record;
    }
    return nullptr;
}

// True while an active record is still due to hand over to this request. Records without a
// successor hold 0 there, so the caller must pass a non-zero id, as FireGroup does.
bool GameCore::IsChainedRequest(uint32_t dwRequestId) const
{
    for (const ApplyRecord &record : m_active) {
        if (record.dwSuccessor == dwRequestId)
            return true;
    }
    return false;
}

void GameCore::RestartTiming(ApplyRecord &record)
{
    uint32_t dwNow = GetLastEngineTime();
    record.bPaused = 0;
    // Equal times mean the request has not stepped yet, so its start moves to now. With start
    // 1000, last step 1000 and now 5000, both become 5000. With last step 1400 the start stays
    // 1000 and only the last step becomes 5000.
    if (record.params.dwLastStep == record.params.dwStart)
        record.params.dwStart = dwNow;
    record.params.dwLastStep = dwNow;
}

uint32_t GameCore::PauseApply(uint32_t dwRequestId, uint32_t dwKey)
{
    ApplyRecord *pRecord = FindActive(dwRequestId);
    if (pRecord == nullptr)
        return 0;
    // The stored key must be non-zero to mean anything as a key, so a caller that passes none gets
    // the request's own id back as the key.
    if (dwKey == 0)
        dwKey = dwRequestId;
    pRecord->bPaused = 1;
    pRecord->dwStartPaused = dwKey;
    return dwKey;
}

uint32_t GameCore::ResumeApplyEx(uint32_t dwRequestId, uint32_t dwFlags)
{
    ApplyRecord *pRecord = FindActive(dwRequestId);
    if (pRecord == nullptr)
        return 0;
    RestartTiming(*pRecord);
    // The head mark travels along a chain: FinishApply passes the finished record's flags here, so
    // the successor becomes the head that ResumeSequenceHead can find. Other flags are not taken
    // over.
    if ((dwFlags & kApplySequenceHead) != 0)
        pRecord->dwFlags |= kApplySequenceHead;
    return 1;
}

uint32_t GameCore::PauseEntityApplies(uint32_t dwEntityId, uint32_t dwKey)
{
    uint32_t nPaused = 0;
    for (ApplyRecord &record : m_active) {
        // Cancelled records are skipped, as they only wait for the walk to complete them. A
        // request that is already paused is counted again and gets the new key.
        if (record.dwId == 0 || record.dwEntityId != dwEntityId)
            continue;
        record.bPaused = 1;
        record.dwStartPaused = dwKey != 0 ? dwKey : record.dwId;
        ++nPaused;
    }
    return nPaused;
}

uint32_t GameCore::RestartEntityApplies(uint32_t dwEntityId)
{
    uint32_t nResumed = 0;
    for (ApplyRecord &record : m_active) {
        if (record.dwId == 0 || record.dwEntityId != dwEntityId)
            continue;
        RestartTiming(record);
        ++nResumed;
    }
    return nResumed;
}

// Looks at active records alone. A cancelled one still counts until the walk removes it, while one
// still in the pending queue does not count yet.
uint32_t GameCore::IsEventPending(uint32_t dwEventId) const
{
    for (const ApplyRecord &record : m_active) {
        if (record.dwChainKey == dwEventId)
            return 1;
    }
    return 0;
}

bool GameCore::HasRunningWork() const
{
    if (!m_pending.empty() || !m_batches.empty())
        return true;
    // Paused requests are not work, as nothing happens until they are resumed. Cancelled ones are,
    // paused or not, because the walk still has to complete them and post the messages they kept.
    return std::any_of(m_active.begin(), m_active.end(),
                       [](const ApplyRecord &record) { return record.dwId == 0 || record.bPaused == 0; });
}

// ---- the tick ----

uint32_t GameCore::Tick()
{
    // A message delivered from inside the walk may reach the frame step
    // again; the outer walk goes on with everything.
    if (m_nTickDepth != 0)
        return 1;
    // One time is taken for the whole tick, so the due test and the callbacks of this walk agree
    // on it.
    m_dwNow = GetEngineTime();
    // Runs before the walk, so requests queued since the last tick can take their first step in
    // this one. It must not run during the walk, since it appends to the active list; the depth
    // test above keeps it out.
    ProcessPending();
    if (m_active.empty())
        return 0;
    ++m_nTickDepth;
    for (auto it = m_active.begin(); it != m_active.end();) {
        ApplyRecord &record = *it;
        // Cancellation is tested before the pause, so a request cancelled while paused is
        // completed as well instead of staying in the list.
        bool bFinished = record.dwId == 0;
        if (!bFinished) {
            if (record.bPaused != 0 || IsApplyDue(record.params, m_dwNow) == 0) {
                ++it;
                continue;
            }
            bFinished = RunDueRequest(record);
        }
        if (!bFinished) {
            ++it;
            continue;
        }
        // Out of the list before it completes: what completion runs (a
        // message delivered at once, an entity deleted) sees it gone.
        ApplyRecord done = record;
        // During a walk this is the one place that erases from the active list: cancelling just
        // zeroes the id. A successor was activated later and so lies further on, where this same
        // walk can still reach it once it is resumed.
        it = m_active.erase(it);
        // Cancelled requests are completed with posting on too. Whether a message goes out depends
        // on whether the cancel mode left the message command in the record.
        CompleteApply(done, true);
    }
    // ClearApplies reads this depth to decide whether it may empty the active list, so it must be
    // back at 0 once the walk is over.
    --m_nTickDepth;
    return 1;
}

// Answers true when the request is over, either because its target is gone, because it has no
// callback or because the callback returned non-zero.
bool GameCore::RunDueRequest(ApplyRecord &record)
{
    GameEntity *pEntity = nullptr;
    if (record.dwEntityId != 0) {
        pEntity = GetEntity(record.dwEntityId);
        if (pEntity == nullptr) {
            // The target went without cancelling this request (a priority
            // above the one deleting cancels): cancelled now, message kept.
            record.dwId = 0;
            record.dwEntityId = 0;
            record.dwFlags &= ~kApplyDeleteEntity;
            return true;
        }
    }
    // Without a callback the request is a plain delay: the first time it is due it completes and
    // posts its message.
    if (record.pfnCallback == nullptr)
        return true;
    return record.pfnCallback(pEntity, &record.params, this, m_dwNow) != 0;
}

void GameCore::ProcessPending()
{
    // Entries added while these run wait for the next tick.
    std::list<ApplyRecord> pending;
    // The splice empties m_pending in one step, so a command that queues more entries fills the
    // member list and not the one being walked.
    pending.splice(pending.end(), m_pending);
    for (ApplyRecord &record : pending) {
        // Queue order decides group membership: a request joins the group that is current when its
        // turn comes here, so the enter and leave commands around it must have been queued around
        // it.
        if (record.dwId == 0)
            RunCommandRecord(record);
        else
            ActivateRequest(record);
    }
}

void GameCore::ActivateRequest(ApplyRecord record)
{
    bool bChained = false;
    if (record.dwChainKey != 0) {
        for (ApplyRecord &other : m_active) {
            // The record without a successor is the chain's tail. With A, B and C added under key
            // 7, B is hung on A; for C, A is passed over because it has a successor, and C is hung
            // on B.
            if (other.dwId != 0 && other.dwChainKey == record.dwChainKey && other.dwSuccessor == 0) {
                other.dwSuccessor = record.dwId;
                bChained = true;
                break;
            }
        }
    }
    record.dwGroup = m_dwCurrentGroup;
    // A chain counts as one open member, however many links it has, because FinishApply releases
    // the group only for a link without a successor. Three links under one key add 1, three
    // requests without a key add 3.
    bool bCounted = m_dwCurrentGroup != 0 && (record.dwChainKey == 0 || !bChained);
    // The first request under a key has nothing to wait for, so it starts out as the head of its
    // sequence.
    if (record.dwChainKey != 0 && !bChained)
        record.dwFlags |= kApplySequenceHead;
    if (bCounted) {
        // Counted members wait paused until FireGroup restarts them. The index below creates the
        // group entry if there is none yet.
        record.bPaused = 1;
        ++m_groups[m_dwCurrentGroup].nOpenMembers;
    }
    // A chained request waits for its predecessor, and one with a start key waits for an explicit
    // resume.
    if (bChained || record.dwStartPaused != 0)
        record.bPaused = 1;
    m_active.push_back(record);
}

void GameCore::CompleteApply(const ApplyRecord &record, bool bPost)
{
    FinishApply(record, bPost);
    // Deleted as any deletion does, so the entity's other requests are
    // cancelled and its focus released, not left to run on it.
    if ((record.dwFlags & kApplyDeleteEntity) != 0 && record.dwEntityId != 0)
        DeleteEntity(record.dwEntityId);
}

// Everything a completion does short of deleting the entity: the message,
// the successor or the group, the owned block.
void GameCore::FinishApply(const ApplyRecord &record, bool bPost)
{
    const ApplyParams &p = record.params;
    bool bBlockPassedOn = false;
    // The message goes first, then the successor or group, then the block. A targeted message is
    // delivered at once, so the owned block must still exist while the receiver runs.
    if (bPost && p.dwMessageCommand != 0) {
        EngineMessage message {p.dwMessageCommand, p.messageParam, p.dwMessageTarget};
        // A message whose param is the request's own block takes the block
        // with it: freeing it here would leave the queued message pointing
        // at freed memory.
        bBlockPassedOn = PostEngineMessage(message, 0) != 0 && p.pOwnedBlock != nullptr &&
                         reinterpret_cast<uintptr_t>(p.pOwnedBlock) == p.messageParam;
    }
    // A link with a successor resumes it and leaves the group alone. The last link has none and
    // releases the one count its chain holds.
    if (record.dwSuccessor != 0)
        ResumeApplyEx(record.dwSuccessor, record.dwFlags);
    else if (record.dwGroup != 0)
        ReleaseGroupMember(record.dwGroup);
    // The block is freed only when the record asks for it and the message has not taken it over.
    if (!bBlockPassedOn && p.bFreeOwnedBlock != 0 && p.pOwnedBlock != nullptr)
        m_resources.FreeMemRes(p.pOwnedBlock);
}

// ---- command records and groups ----

void GameCore::RunCommandRecord(const ApplyRecord &record)
{
    // A command reuses the record's fields: dwFlags holds the command, dwSuccessor the entity or
    // request id, dwPriority the highest priority to cancel and bPaused the cancel mode.
    // dwStartPaused is a pause key or, for kCommandResumeEx, the flags to pass on.
    switch (record.dwFlags) {
    case kCommandCancelEntity:
        CancelEntityApplies(record.dwSuccessor, record.dwPriority, record.bPaused);
        break;
    case kCommandResumeEx:
        ResumeApplyEx(record.dwSuccessor, record.dwStartPaused);
        break;
    case kCommandCancel:
        // A request id wins over a key. With both at 0 nothing is cancelled, since key 0 would
        // match the requests that have no chain key.
        if (record.dwSuccessor != 0)
            CancelApply(record.dwSuccessor, record.dwPriority, record.bPaused);
        else if (record.dwChainKey != 0)
            CancelAppliesByKey(record.dwChainKey, record.dwPriority, record.bPaused);
        break;
    case kCommandPauseEntity:
        PauseEntityApplies(record.dwSuccessor, record.dwStartPaused);
        break;
    case kCommandRestartEntity:
        RestartEntityApplies(record.dwSuccessor);
        break;
    case kCommandEnterGroup:
        EnterGroup(record.dwGroup);
        break;
    case kCommandBeginGroup:
        BeginGroup();
        break;
    case kCommandLeaveGroup:
        LeaveGroup();
        break;
    case kCommandFireGroup:
        FireGroup(record.dwGroup, 0);
        break;
    case kCommandResumeHead:
        ResumeSequenceHead(record.dwChainKey);
        break;
    default:
        break;
    }
}

void GameCore::EnterGroup(uint32_t dwGroup)
{
    auto it = m_groups.find(dwGroup);
    uint32_t dwPrevious = m_dwCurrentGroup;
    // A group cannot be its own parent.
    if (it == m_groups.end() || dwGroup == dwPrevious)
        return;
    // The group left behind becomes the parent and counts the child as one open member, so it
    // cannot end before the child does. Entering 8 while 5 is current sets 8's parent to 5, adds 1
    // to 5's count and makes 5 the group to return to.
    it->second.dwParent = dwPrevious;
    if (auto previous = m_groups.find(dwPrevious); previous != m_groups.end())
        ++previous->second.nOpenMembers;
    m_dwGroupStackTop = dwPrevious;
    m_dwCurrentGroup = dwGroup;
}

void GameCore::BeginGroup()
{
    uint32_t dwNew = NewEventId();
    // This reference is still used after the old group is erased further down, so m_groups must be
    // a container that keeps references to its other entries valid.
    ApplyGroup &fresh = m_groups[dwNew];
    auto old = m_groups.find(m_dwCurrentGroup);
    // With no usable current group the new one simply becomes current, without a predecessor to
    // wait for.
    if (m_dwCurrentGroup == 0 || old == m_groups.end()) {
        m_dwCurrentGroup = dwNew;
        return;
    }
    // The current group still has open members, so the new one is queued behind it:
    // ReleaseGroupMember fires the follow-up when the last of those members ends.
    if (old->second.nOpenMembers != 0) {
        old->second.dwFollowUp = dwNew;
        fresh.dwPredecessor = m_dwCurrentGroup;
        m_dwCurrentGroup = dwNew;
        return;
    }
    uint32_t dwPredecessor = old->second.dwPredecessor;
    if (dwPredecessor == 0)
        return;  // the empty group stays current; the new one has no members
    // An empty group would never be released and so would never fire its follow-up. It is cut out:
    // with 4 followed by an empty 5, beginning 6 erases 5 and links 4 directly to 6.
    m_groups.erase(old);
    if (auto predecessor = m_groups.find(dwPredecessor); predecessor != m_groups.end())
        predecessor->second.dwFollowUp = dwNew;
    fresh.dwPredecessor = dwPredecessor;
    m_dwCurrentGroup = dwNew;
}

void GameCore::LeaveGroup()
{
    // Goes back one level and then loads the level above from the group's own parent, so nested
    // groups unwind without a separate stack. Leaving the outermost group sets both to 0.
    m_dwCurrentGroup = m_dwGroupStackTop;
    auto it = m_groups.find(m_dwCurrentGroup);
    m_dwGroupStackTop = it != m_groups.end() ? it->second.dwParent : 0;
}

// A group whose parent is the current group waits for that parent. Groups
// without a parent fire whatever group is current: they have nothing to
// wait for.
void GameCore::FireGroup(uint32_t dwGroup, uint32_t nDepth)
{
    auto it = m_groups.find(dwGroup);
    // The first call has depth 0, so 65 levels can fire before the limit stops the descent.
    if (it == m_groups.end() || nDepth > kMaxGroupDepth)
        return;
    if (it->second.dwParent != 0 && it->second.dwParent == m_dwCurrentGroup)
        return;
    for (ApplyRecord &record : m_active) {
        // Chained requests stay paused although they belong to the group, because their
        // predecessor resumes them when it completes.
        if (record.dwId != 0 && record.dwGroup == dwGroup && !IsChainedRequest(record.dwId))
            RestartTiming(record);
    }
    std::vector<uint32_t> children;
    for (const auto &[dwId, group] : m_groups) {
        if (group.dwParent == dwGroup && dwId != dwGroup)
            children.push_back(dwId);
    }
    // Child groups start along with this one, after its own requests. The parent test at the top
    // still holds back children of the group that is current.
    for (uint32_t dwChild : children)
        FireGroup(dwChild, nDepth + 1);
}

void GameCore::ResumeSequenceHead(uint32_t dwChainKey)
{
    for (ApplyRecord &record : m_active) {
        // Restarts one record, the link that carries the head mark now. Links waiting behind it
        // are not touched.
        if (record.dwId != 0 && record.dwChainKey == dwChainKey && (record.dwFlags & kApplySequenceHead) != 0) {
            RestartTiming(record);
            return;
        }
    }
}

void GameCore::ReleaseGroupMember(uint32_t dwGroup)
{
    for (uint32_t nDepth = 0; dwGroup != 0 && nDepth <= kMaxGroupDepth; ++nDepth) {
        auto it = m_groups.find(dwGroup);
        // The zero test keeps the unsigned count from wrapping round on a release without an open
        // member.
        if (it == m_groups.end() || it->second.nOpenMembers == 0)
            return;
        if (--it->second.nOpenMembers != 0)
            return;
        // The entry is copied and erased before anything is fired or posted, because a message can
        // be delivered at once and must find the group already gone.
        ApplyGroup group = it->second;
        m_groups.erase(it);
        if (group.dwFollowUp != 0)
            FireGroup(group.dwFollowUp, 0);
        if (group.dwResumeKey != 0)
            ResumeSequenceHead(group.dwResumeKey);
        if (group.dwResumeRequest != 0)
            ResumeApply(group.dwResumeRequest);
        // A group without a message has command 0, which PostEngineMessage refuses, so nothing
        // needs testing here.
        EngineMessage message {group.dwMessageCommand, group.messageParam, group.dwMessageTarget};
        PostEngineMessage(message, 0);
        // Takes back the count EnterGroup added to the parent. If that was the parent's last open
        // member, the parent ends in the next round of the loop.
        dwGroup = group.dwParent;
    }
}

// ---- cancelling and finishing ----

template <class Match>
uint32_t GameCore::CancelMatching(Match match, uint32_t dwHighestPriority, uint32_t nMode, bool bFirstOnly)
{
    // Cancelling marks records and erases none, so a callback may cancel during the walk. The next
    // pass of the walk completes them: successors are resumed, groups released, and the entity
    // deleted if the record asks for it.
    uint32_t nCancelled = 0;
    for (ApplyRecord &record : m_active) {
        if (record.dwId == 0 || !match(record) || record.dwPriority > dwHighestPriority)
            continue;
        record.dwId = 0;
        // Lower modes keep the message, which is then posted on completion. kCancelFreeMessage
        // drops it and frees its param; higher modes drop it and leave the param's block alone.
        if (nMode >= kCancelFreeMessage) {
            ApplyParams &p = record.params;
            p.dwMessageCommand = 0;
            if (nMode == kCancelFreeMessage) {
                FreeMessageParam(EngineMessage {0, p.messageParam, 0});
                // Game code hands one block as both param and owned block;
                // it is freed once, here.
                if (reinterpret_cast<uintptr_t>(p.pOwnedBlock) == p.messageParam)
                    p.pOwnedBlock = nullptr;
            }
            p.messageParam = 0;
        }
        ++nCancelled;
        if (bFirstOnly)
            break;
    }
    return nCancelled;
}

// Answers 1 if the request was cancelled and 0 if it is not active, was cancelled before or has a
// priority above the limit.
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

// Cancels the whole chain, not just its running link. The key should be non-zero, as 0 matches the
// requests that belong to no chain.
uint32_t GameCore::CancelAppliesByKey(uint32_t dwChainKey, uint32_t dwHighestPriority, uint32_t nMode)
{
    auto match = [dwChainKey](const ApplyRecord &record) { return record.dwChainKey == dwChainKey; };
    return CancelMatching(match, dwHighestPriority, nMode, false);
}

void GameCore::FinishWithoutMessage(ApplyRecord &record)
{
    if (record.params.bFreeOwnedBlock != 0 && record.params.pOwnedBlock != nullptr)
        m_resources.FreeMemRes(record.params.pOwnedBlock);
    // Cleared so that a later completion of the same record cannot free the block again.
    record.params.pOwnedBlock = nullptr;
}

void GameCore::DrainBatches()
{
    // The batches are moved out first, so one added while these run is kept for the next drain.
    // The clear gives the moved-from vector a known empty state.
    std::vector<ApplyBatch> batches = std::move(m_batches);
    m_batches.clear();
    for (ApplyBatch &batch : batches) {
        if (batch.dwMessageCommand != 0)
            m_messages.push_back(EngineMessage {batch.dwMessageCommand, batch.messageParam, 0});
        if (batch.bOwnsBlock && batch.pBlock != nullptr)
            m_resources.FreeMemRes(batch.pBlock);
        if (batch.bCancel) {
            // The cancelled requests keep their messages, which go out when the walk completes
            // them. A priority above 3 survives this.
            for (uint32_t dwRequest : batch.requestIds)
                CancelApply(dwRequest, 3, kCancelKeepMessage);
        }
    }
}

void GameCore::ClearApplies()
{
    // Comes first because it cancels by request id, which needs the active list intact. The
    // batches' messages are still queued; those of the requests are dropped.
    DrainBatches();
    for (ApplyRecord &record : m_active)
        FinishWithoutMessage(record);
    for (ApplyRecord &record : m_pending)
        FinishWithoutMessage(record);
    m_pending.clear();
    // Inside a tick the walk holds an iterator into the active list: the
    // records stay as empty shells (no message, successor, group, block or
    // deletion) that the walk drops.
    if (m_nTickDepth != 0)
        std::fill(m_active.begin(), m_active.end(), ApplyRecord {});
    else
        m_active.clear();
    m_groups.clear();
    m_dwCurrentGroup = 0;
    m_dwGroupStackTop = 0;
}

}  // namespace engine
