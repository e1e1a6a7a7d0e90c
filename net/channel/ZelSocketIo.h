#pragma once
// POSIX socket helpers of the channel: address resolution, a non-blocking
// connect with a real time-out, whole-buffer sends and the liveness test.
// Every wait that can block the calling thread for long runs in slices of at
// most kZelWaitSliceMs and runs the installed wait pump between them.
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

using ZelClock = std::chrono::steady_clock;
using ZelDeadline = ZelClock::time_point;

// A blocked UI thread must get back to its event loop this often.
inline constexpr int kZelWaitSliceMs = 20;
// A send that would block waits this long for the socket to take bytes again.
inline constexpr int kZelSendWaitMs = 1000;
// Host fields of the game's settings hold at most 31 characters.
inline constexpr size_t kZelMaxHostChars = 31;

// AF_INET address of host and port: the empty host is INADDR_ANY, a dotted
// address is taken as it is, anything else is resolved. False when the name
// does not resolve or is longer than kZelMaxHostChars.
bool ZelResolveAddress(const std::string &strHost, uint16_t wPort, sockaddr_in &address);

// A new TCP socket, non-blocking and close-on-exec; -1 on failure.
int ZelCreateTcpSocket();

enum class ZelWaitResult { Ready, TimedOut, Aborted, Failed };

// Waits until fd reports one of nEvents, the deadline passes or *pAbort turns
// true, in slices with the wait pump between them. pAbort may be null.
ZelWaitResult ZelWaitForSocket(int fd, short nEvents, ZelDeadline deadline, const std::atomic<bool> *pAbort);

// Starts a connect on a non-blocking socket and waits for it; true only when
// the socket error after the wait is 0.
bool ZelConnectSocket(int fd, const sockaddr_in &address, ZelDeadline deadline, const std::atomic<bool> *pAbort);

// Sends the bytes whole with MSG_NOSIGNAL, never blocking in the send (also
// on a blocking socket). When the socket would block it
// waits up to kZelSendWaitMs for writability (restarted after every partial
// write) or for nStopFd (an eventfd, -1 for none) to turn readable. Returns
// the number of bytes sent.
size_t ZelSendAll(int fd, std::span<const uint8_t> bytes, int nStopFd);

// True while the socket is connected: established, or closed by the peer
// only in its sending direction. A Unix-domain stream counts while it has a peer.
bool ZelIsSocketAlive(int fd);

// Process-wide channel ids: 1, 2, 3 ... never reused.
uint32_t ZelNextChannelId();

// Closes fd when it is not -1 and sets it to -1.
void ZelCloseSocket(int &fd);
