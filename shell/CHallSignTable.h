#pragma once
// The signature requests waiting for the hall's answer (WM_COPYDATA 14).
//
// The program posts the request with a request number, never an address;
// the hall sends the number back with the answer, and Complete (on the hall
// link's reader thread) matches it against the open requests. An answer for
// a number that is no longer open (late, or made up) finds nothing and is
// dropped. Wait runs on the UI thread.
#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>

class CHallSignTable {
public:
    // A new open request for the user; its number is never 0.
    uint32_t Open(int32_t nUserId);
    // The hall's encrypted answer.
    void Complete(std::span<const uint8_t> cipher);
    // Waits up to uTimeoutMs for the answer and closes the request. The
    // signature text, empty on time-out or when the answer was for another
    // user.
    std::string Wait(uint32_t dwRequestNo, uint32_t uTimeoutMs);

    size_t GetOpenCount() const;

private:
    struct Request {
        int32_t nUserId = 0;
        bool bAnswered = false;
        std::string strSign;
    };

    mutable std::mutex m_lock;
    std::map<uint32_t, Request> m_requests;
    uint32_t m_dwNextNo = 1;
};
