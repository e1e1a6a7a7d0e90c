#pragma once
// The network channel: one TCP connection, one worker thread that polls the
// socket and an eventfd, cuts and checks frames, assembles messages and
// replies, and moves every received message to the owner's sink; and the
// sending half with the blocking request.
//
// Threads: the owner calls Connect/Attach, Close and the sends (in the client
// all from the UI thread); the worker receives. Sends of whole messages are
// serialised, so two threads may send on one channel.
//
// Loss: an orderly close by the peer is reported once as code 1; a reset, a
// socket error, a bad frame or a reply-protocol error once as code 2; either
// report stops reading, and the channel stays open until the owner closes it.
//
// Back-pressure: the worker stops reading while the bytes of delivered
// messages that the owner has not finished with reach the backlog's cap
// (ZelBacklog), and reads again once they fall below it. The server's further
// bytes wait in TCP; nothing is dropped. A waited request is not exempt: its
// reply shares the one ordered stream with the pushes, and a reply that the
// server sends behind more than the cap of pushes cannot be reached without
// keeping those pushes in memory or dropping them. While the UI thread waits
// it does not take pushes, so such a request ends at its own time-out (every
// wait has one: no deadlock); the held pushes then go to the window in order,
// reading resumes and the reply, now late, is discarded. A reply behind fewer
// pushes than the cap is read while they wait, as before; the cap holds one
// push of the largest size the channel accepts besides its room for ordinary
// ones, so no single legal push holds a reply back.
//
// Request and reply: one waited request per connection at a time. Its
// expectation (the message id it waits for) is set in the same critical
// section that clears the reply slot, and a reply is stored with its message
// id, so a waiter only ever takes its own reply.
//
// Who reads: one reader at a time holds the read lock and runs the receive
// pass (the socket, the frame assembler, delivery). Normally the worker; but
// a waited request reads for itself while it waits, so its reply is read,
// checked and decoded on the requesting thread without a hand-off through
// the worker (one thread switch less per request, and no wake-up of the
// worker). The request withdraws the socket from the worker's epoll set,
// which changes what the worker waits for without waking it; pushes that the
// requester reads go to the sink from its thread, in order. The worker takes
// the socket back shortly after the last request's wait, on a timer, so
// requests in a row do not each pay for the change.
//
// Sleeping in the receive: the socket is blocking, and every call on it
// passes MSG_DONTWAIT but the one receive that a reader sleeps in instead of
// polling first (a system call less per message): a client's waiting
// requester (bounded by the socket's receive time-out of one wait slice),
// and a server's worker while the socket is its alone (no time-out, so an
// idle server sleeps). Close shuts the socket's reading side to end either.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/channel/ZelFrame.h"
#include "net/channel/ZelFrameAssembler.h"
#include "net/channel/ZelGreetingReader.h"
#include "net/channel/ZelMessageCodec.h"
#include "net/channel/ZelNetMessage.h"
#include "net/channel/ZelReadLock.h"
#include "net/channel/ZelSocketIo.h"

enum class ZelSocketMode { Client, Server };

struct ZelStartOptions {
    ZelSocketMode eMode = ZelSocketMode::Client;
    // Client mode: sent as [u32 length][text][0] before anything else.
    std::string_view greetingText = kZelGreetingText;
    // Server mode: how long Start waits for the peer's greeting.
    std::chrono::milliseconds serverWait{5000};
    std::chrono::milliseconds connectTimeout{10000};
};

struct ZelConnection;

class ZelSocket {
public:
    explicit ZelSocket(const ZelChannelParams &params, ZelCrcMode eCrc = ZelCrcMode::With);
    // Closes a channel its owner left running, so that no worker outlives it.
    virtual ~ZelSocket();
    ZelSocket(const ZelSocket &) = delete;
    ZelSocket &operator=(const ZelSocket &) = delete;

    // Replaces the transform settings (key, cipher and compression flags,
    // sizes). Only while the channel is closed: the worker and the senders
    // read them without a lock. False, and nothing changed, while open.
    bool SetTransform(const ZelChannelParams &params);

    // Resolves host, connects with the time-out, greets (client mode) and
    // starts the worker. False leaves the channel closed.
    bool Connect(const std::string &strHost, uint16_t wPort, IZelMessageSink *pSink, const ZelStartOptions &options);
    // Starts the channel on a connected socket, which it owns from now on
    // (closed by Close, also when the start fails). Server mode waits for
    // the peer's greeting.
    bool Attach(int fd, IZelMessageSink *pSink, const ZelStartOptions &options);
    // Wakes and joins the worker, ends a waiting request at once (as timed
    // out), closes the socket, waits up to 3 s for requests in flight.
    void Close();

    // Transforms, cuts and sends a message; with bReplyWanted waits up to
    // timeout for the reply with the same message id and moves it to *pReply.
    // *pbTimedOut: untouched when the channel is closed or closing, false for
    // send or transform failures, true for a time-out or a Close. Flags of 0
    // take the channel's own.
    bool SendRequest(const ZelAppHeader &header, std::span<const uint8_t> data, bool bReplyWanted,
                     ZelMessage *pReply, bool *pbTimedOut, std::chrono::milliseconds timeout,
                     uint32_t dwCipherFlags = 0, uint32_t dwCompressFlags = 0);
    // One frame per unit of a composed buffer under a new message id (stored
    // in *pdwMessageId). With bReplyWanted the expectation is set first.
    bool SendParts(std::span<const uint8_t> composed, bool bReplyWanted, uint32_t *pdwMessageId = nullptr);
    // [u32 length][data], outside frames: the greeting.
    bool SendRaw(std::span<const uint8_t> data);
    // Bytes as they are, whole or as far as the socket takes them.
    size_t SendAll(std::span<const uint8_t> bytes);

    int GetSocket() const { return m_fd.load(); }
    uint32_t GetChannelId() const { return m_nChannelId.load(); }
    // The id that delivered messages and loss reports carry from now on.
    void SetChannelId(uint32_t dwChannelId) { m_nChannelId.store(dwChannelId); }
    bool IsConnected() const;
    const ZelChannelParams &GetParams() const { return m_params; }
    // Server mode: the text of the peer's greeting.
    std::vector<uint8_t> GetGreeting() const;
    uint64_t GetBytesReceived() const { return m_nBytesReceived.load(); }
    // Bytes of delivered messages the owner still holds, and their highest
    // count since the start.
    size_t GetBacklogBytes() const { return m_pBacklog->GetBytes(); }
    size_t GetBacklogPeakBytes() const { return m_pBacklog->GetPeakBytes(); }

    // Test seam: the backlog's cap from the next start on.
    void SetBacklogCap(size_t nBytes) { m_nBacklogCap = nBytes; }

    // Test seam: runs in a waited or plain send after the expectation is set
    // and before the first frame leaves, with the new message id.
    void SetBeforeSendHook(std::function<void(uint32_t)> hook) { m_beforeSend = std::move(hook); }

protected:
    // The reading thread (the worker, or a requester waiting for its reply):
    // sees every block of received bytes before the frame assembler. True takes the bytes away from it (the channel then neither
    // cuts nor checks them); the default leaves them.
    virtual bool OnReceiveData(ZelConnection &record, std::span<const uint8_t> bytes);

private:
    bool Start(int fd, IZelMessageSink *pSink, const ZelStartOptions &options, const sockaddr_in *pAddress);
    bool WaitForGreeting(std::chrono::milliseconds wait);
    std::shared_ptr<ZelConnection> GetConnection() const;
    bool SendFrames(ZelConnection &record, const std::vector<std::vector<uint8_t>> &frames);
    bool WaitForReply(ZelConnection &record, uint32_t dwId, ZelMessage *pReply, std::chrono::milliseconds timeout);
    bool ReadForReply(ZelConnection &record, uint32_t dwId, std::chrono::milliseconds slice);
    void LookForReply(ZelConnection &record, uint32_t dwId, ZelDeadline until);
    // Whether the worker's epoll set holds the socket: while reading goes on,
    // no requester reads and the backlog has room.
    bool OpenWorkerEvents();
    void UpdateArming();
    void UpdateArmingLocked();
    void OnHandBackTimer();
    void StartHandBackTimer(ZelClock::duration wait, ZelClock::time_point now);
    class ReaderClaim;
    // SendParts; with pClaim, a waited request's claim on reading is taken
    // before the first frame leaves.
    bool SendMessageParts(std::span<const uint8_t> composed, bool bReplyWanted, uint32_t *pdwMessageId,
                          std::optional<ReaderClaim> *pClaim);
    void WaitForRequestsInFlight();

    // The reading thread, under the read lock.
    void RunWorker();
    bool ReceivePass(ZelConnection &record, const ZelBacklog &backlog, bool bWaitFirst = false);
    bool ReceiveWaiting(ZelConnection &record, const ZelBacklog &backlog);
    bool HandleBytes(ZelConnection &record, std::span<const uint8_t> bytes);
    bool HandleItem(ZelConnection &record, ZelReceivedItem &item);
    bool HandleReplyPart(ZelConnection &record, ZelReceivedItem &item);
    void DeliverReply(ZelConnection &record, uint32_t dwId, std::vector<uint8_t> assembled);
    void DeliverMessage(ZelReceivedItem &item);
    void ReportLoss(uint32_t dwCode);

    ZelChannelParams m_params;
    ZelCrcMode m_eCrc;
    ZelSocketMode m_eMode = ZelSocketMode::Client;
    IZelMessageSink *m_pSink = nullptr;
    std::atomic<int> m_fd{-1};
    std::atomic<int> m_nStopFd{-1};
    std::atomic<uint32_t> m_nChannelId{0};
    std::atomic<bool> m_bStopping{false};
    std::atomic<bool> m_bReported{false};
    std::atomic<int> m_nInFlight{0};
    std::atomic<uint64_t> m_nBytesReceived{0};
    size_t m_nBacklogCap = kZelBacklogCapBytes;
    // Replaced at each start, before the worker runs; tickets of an earlier
    // start give their bytes back to the backlog they came from.
    std::shared_ptr<ZelBacklog> m_pBacklog = std::make_shared<ZelBacklog>();
    std::thread m_worker;
    // Held by whoever reads the socket and runs the assembler.
    ZelReadLock m_readLock;
    // Guards the worker's epoll set and what decides its arming.
    std::mutex m_armLock;
    int m_nEpollFd = -1;
    int m_nTimerFd = -1;
    int m_nRequesterReads = 0;
    ZelClock::time_point m_lastClaimEnd;
    ZelClock::time_point m_handBackDue;  // when the hand-back timer runs out
    // A requester has had the socket, and the timer will hand it back.
    bool m_bHandBackPending = false;
    bool m_bArmed = false;
    // Guards the record pointer only; never held with a record's locks.
    mutable std::mutex m_objectLock;
    std::shared_ptr<ZelConnection> m_pConnection;
    // Under the read lock.
    std::unique_ptr<ZelFrameAssembler> m_pAssembler;
    std::unique_ptr<ZelGreetingReader> m_pGreetingReader;
    std::function<void(uint32_t)> m_beforeSend;
};
