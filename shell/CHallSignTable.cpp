/*
 * Matches signature answers to open requests across two threads. Open files an entry under a fresh
 * number, Complete fills in that entry and wakes the waiter, and Wait takes the text out and
 * erases the entry. One mutex guards both the map and the counter.
 */
#include "shell/CHallSignTable.h"

#include "platform/GbkText.h"
#include "platform/qt/BlockingWait.h"
#include "shell/HallPayloads.h"
#include "shell/ShellText.h"

namespace {

// The answer's text field holds 256 bytes; the signature is read as a
// terminated text of at most 255.
constexpr size_t kMaxSignBytes = 255;

}  // namespace

uint32_t CHallSignTable::Open(int32_t nUserId)
{
    std::lock_guard<std::mutex> lock(m_lock);
    uint32_t dwNo = m_dwNextNo++;
    // After number 4294967295 the counter wraps to 0 and is moved on to 1.
    if (m_dwNextNo == 0)
        m_dwNextNo = 1;
    m_requests[dwNo].nUserId = nUserId;
    return dwNo;
}

void CHallSignTable::Complete(std::span<const uint8_t> cipher)
{
    HallSignAnswer answer;
    if (ParseSignAnswer(DecryptHallMessage(cipher), answer) != HallParseResult::Ok)
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_requests.find(answer.dwRequestNo);
        if (it == m_requests.end() || it->second.bAnswered)
            return;
        if (answer.nUserId == it->second.nUserId)
            it->second.strSign = platform::GbkTruncate(ReadTextField(answer.szSign), kMaxSignBytes);
        // An answer for the wrong user also ends the request, so Wait returns an empty text
        // without sitting out the time-out.
        it->second.bAnswered = true;
    }
    platform::BlockingWait::Wake();
}

std::string CHallSignTable::Wait(uint32_t dwRequestNo, uint32_t uTimeoutMs)
{
    auto isAnswered = [&] {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_requests.find(dwRequestNo);
        // A number without an entry counts as finished, otherwise Wait would block for the whole
        // time-out.
        return it == m_requests.end() || it->second.bAnswered;
    };
    platform::BlockingWait::Wait(isAnswered, uTimeoutMs);
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_requests.find(dwRequestNo);
    if (it == m_requests.end())
        return {};
    std::string strSign = it->second.bAnswered ? it->second.strSign : std::string();
    m_requests.erase(it);
    return strSign;
}

size_t CHallSignTable::GetOpenCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requests.size();
}
