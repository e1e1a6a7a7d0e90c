#pragma once
// The record of one connection of a channel. Held by shared pointer, so a
// request still in flight when Close gives up waiting for it keeps the
// record it locks alive.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "net/channel/ZelFrame.h"
#include "net/channel/ZelMessage.h"

struct ZelConnection {
    // Above 0 once the channel is closing: no request may start.
    std::atomic<int> nClosing{0};
    ZelFrameCounters counters;
    // Keeps the frames of one message together when two threads send.
    std::mutex sendLock;

    // Guards everything below; signalled when a reply is stored, the
    // greeting arrived or the channel stops.
    std::mutex lock;
    std::condition_variable signal;
    bool bStopping = false;
    bool bLost = false;  // the loss was reported
    uint32_t dwExpectedId = 0;  // 0: no reply expected
    uint32_t nPartsReceived = 0;
    std::vector<uint8_t> replyAssembly;
    // The last complete reply and the message id it answers.
    bool bReplyReady = false;
    uint32_t dwReplyId = 0;
    // dwReplyId while bReplyReady, else 0; read without the lock by a
    // requester that looks for its reply before it sleeps.
    std::atomic<uint32_t> dwReadyId{0};
    ZelMessage reply;
    // Server mode.
    bool bGreetingDone = false;
    std::vector<uint8_t> greeting;

    void ClearExpectation()
    {
        dwExpectedId = 0;
        nPartsReceived = 0;
        replyAssembly.clear();
    }
};
