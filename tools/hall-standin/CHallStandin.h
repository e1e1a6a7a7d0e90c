#pragma once
// The stand-in hall client on the hall link: it listens, takes one program
// at a time, records every message the program sends or posts, answers the
// window registration with the table snapshot, a details request with a
// player's record and a signature request with a signature (or stays silent,
// or answers late), and sends any payload on request, encrypted as the hall
// does.
//
// Threads: one reader thread, which also sends the scripted answers. The
// public calls may come from any thread.
#include "platform/qt/HallLinkFrame.h"
#include "shell/HallLayouts.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

enum class SignMode {
    Answer,  // at once
    Silent,  // never
    Late,    // held until ReleaseLateSigns
};

class CHallStandin {
public:
    explicit CHallStandin(uint32_t dwHallWindow = 777);
    ~CHallStandin();
    CHallStandin(const CHallStandin &) = delete;
    CHallStandin &operator=(const CHallStandin &) = delete;

    bool Start(const std::string &strSocketPath);
    void Stop();
    uint32_t GetHallWindow() const { return m_dwHallWindow; }

    // The plain snapshot sent as type 1 to the window that registers.
    void SetSnapshot(std::vector<uint8_t> plain);
    // The record sent as type 7 when the program asks for this user.
    void SetUserDetails(int32_t nUserId, const UserRecord &record);
    // The hall signs for the user of its own session.
    void SetSign(int32_t nUserId, const std::string &strSign, SignMode eMode = SignMode::Answer);
    // Sends the answers held back by SignMode::Late; returns how many.
    size_t ReleaseLateSigns();
    // When false, sends from the program get no reply (a hung hall).
    void SetReplyToSends(bool bReply) { m_bReplyToSends.store(bReply); }

    // A WM_COPYDATA payload to the program's window, encrypted unless
    // bEncrypt is false, as a send that wants a reply.
    bool SendCopyData(uint32_t dwTarget, uint32_t dwData, std::span<const uint8_t> plain, bool bEncrypt = true);
    // The program's main window, as it registered with WM_HALL_GAMEWINDOW.
    uint32_t GetGameWindow() const { return m_dwGameWindow.load(); }

    bool WaitForClient(std::chrono::milliseconds timeout);
    // Waits until the program has sent or posted n messages of this number.
    bool WaitForMessages(uint32_t dwMessage, size_t n, std::chrono::milliseconds timeout);
    std::vector<platform::HallLinkFrame> GetReceived(uint32_t dwMessage) const;
    // Everything received, from the nFirst-th message on.
    std::vector<platform::HallLinkFrame> GetReceivedFrom(size_t nFirst) const;
    // The hall goes away: the program's link sees the end.
    void DisconnectClient();
    // Whether the program closed its end.
    bool WaitForClientGone(std::chrono::milliseconds timeout);

private:
    void RunAcceptAndRead();
    void ServeClient(int fd);
    void HandleFrame(const platform::HallLinkFrame &frame);
    void AnswerSignRequest(const platform::HallLinkFrame &frame);
    bool WriteFrame(const platform::HallLinkFrame &frame);
    int GetClient() const;

    const uint32_t m_dwHallWindow;
    std::string m_strPath;
    int m_fdListen = -1;
    int m_fdWake = -1;
    int m_fdClient = -1;
    bool m_bClientEverSeen = false;
    std::thread m_thread;
    std::atomic<bool> m_bStop { false };
    std::atomic<bool> m_bReplyToSends { true };
    std::atomic<uint32_t> m_dwGameWindow { 0 };
    std::atomic<uint32_t> m_dwNextSeq { 1 };

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::mutex m_writeLock;
    std::vector<platform::HallLinkFrame> m_received;
    std::vector<uint8_t> m_snapshot;
    std::map<int32_t, UserRecord> m_details;
    int32_t m_nSignUserId = 0;
    std::string m_strSign;
    SignMode m_eSignMode = SignMode::Answer;
    std::deque<platform::HallLinkFrame> m_lateSigns;
};
