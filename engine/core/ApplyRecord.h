#pragma once
// Animation requests: the records GameCore keeps in its pending and active
// lists, the command records that travel in the same queue, and the request
// groups. The target entity is named by id and resolved at each use, so a
// request never reaches an entity that is gone.
#include <cstdint>
#include <vector>

namespace engine {

class GameCore;
class GameEntity;

// The request's parameter block. The game writes words 1, 17 and 18
// directly, so the word positions are kept.
struct ApplyParams {
    uint32_t dwLastStep = 0;          // 0: time of the last due step
    uint32_t dwDuration = 0;          // 1: duration or limit, by callback
    uint32_t dwStart = 0;             // 2
    uint32_t dwStepTime = 0;          // 3: ms
    int32_t nTargetX = -100;          // 4
    int32_t nTargetY = -100;          // 5
    int32_t nWords[11] {};            // 6-16: the callback's own
    void *pOwnedBlock = nullptr;      // 17: a tracked block owned by the request
    uint32_t bFreeOwnedBlock = 0;     // 18
    uint32_t dwMessageCommand = 0;    // 19: completion message
    uintptr_t messageParam = 0;       // 20
    uint32_t dwMessageTarget = 0;     // 21

    // The callback's own words by their number (6-16).
    int32_t &Word(uint32_t nWord) { return nWords[nWord - kFirstOwnWord]; }
    int32_t Word(uint32_t nWord) const { return nWords[nWord - kFirstOwnWord]; }
    static constexpr uint32_t kFirstOwnWord = 6;
};

// Nonzero when the request is finished.
using ApplyCallback = uint32_t (*)(GameEntity *pEntity, ApplyParams *pParams, GameCore *pCore, uint32_t dwNow);

enum ApplyFlags : uint32_t {
    kApplyDeleteEntity = 1,
    kApplySequenceHead = 16,
};

// Types of command records (id 0, the type in the flags word).
enum ApplyCommand : uint32_t {
    kCommandEnterGroup = 1,
    kCommandBeginGroup = 2,
    kCommandLeaveGroup = 4,
    kCommandFireGroup = 8,
    kCommandResumeHead = 16,
    kCommandRestartEntity = 64,
    kCommandCancel = 256,
    kCommandCancelEntity = 512,
    kCommandPauseEntity = 4096,
    kCommandResumeEx = 8192,
};

// A command record keeps its arguments in the request words: entity or
// request id in dwSuccessor (31), highest priority in dwPriority (30), mode
// in bPaused (29), key or flags in dwStartPaused (28), group in dwGroup (27),
// chain key in dwChainKey (26).
struct ApplyRecord {
    uint32_t dwId = 0;           // 0: a command record, or a cancelled request
    uint32_t dwFlags = 0;        // ApplyFlags; a command record's type
    ApplyParams params;
    uint32_t dwEntityId = 0;     // target entity, resolved when used; 0 = none
    ApplyCallback pfnCallback = nullptr;
    uint32_t dwChainKey = 0;
    uint32_t dwGroup = 0;
    uint32_t dwStartPaused = 0;
    uint32_t bPaused = 0;
    uint32_t dwPriority = 0;
    uint32_t dwSuccessor = 0;
};

// The builders' priority, and the highest one that deleting an entity and
// MoveEntityTo cancel.
constexpr uint32_t kBuilderPriority = 2;
constexpr uint32_t kMovePreemptPriority = 3;
constexpr uint32_t kDeletePreemptPriority = 7;

struct ApplyGroup {
    uint32_t dwParent = 0;
    uint32_t nOpenMembers = 0;
    uint32_t dwPredecessor = 0;
    uint32_t dwFollowUp = 0;
    uint32_t dwResumeKey = 0;
    uint32_t dwResumeRequest = 0;
    uint32_t dwMessageCommand = 0;
    uintptr_t messageParam = 0;
    uint32_t dwMessageTarget = 0;
};

// A batch runs once: its message is queued, its block freed and, with the
// cancel flag, its requests cancelled.
struct ApplyBatch {
    bool bCancel = false;
    std::vector<uint32_t> requestIds;
    void *pBlock = nullptr;      // tracked block
    bool bOwnsBlock = false;
    uint32_t dwMessageCommand = 0;
    uintptr_t messageParam = 0;
};

// Cancel modes: 0 keeps the completion message; 1 drops it and frees its
// param; 2 and above drop it.
enum CancelMode : uint32_t {
    kCancelKeepMessage = 0,
    kCancelFreeMessage = 1,
    kCancelDropMessage = 2,
};

}  // namespace engine
