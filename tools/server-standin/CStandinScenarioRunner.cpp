/*
 * Turns scenario events into the pushes a client would get, each made once. Poll notes when the
 * client entered, asks IsDue about each open event and has Make build the message. Make also keeps
 * m_seated up to date, and later bodies take their user ids from it, so the order in which events
 * fire shows in what is sent.
 */
#include "tools/server-standin/CStandinScenarioRunner.h"

#include "tools/server-standin/StandinPlayerStart.h"
#include "tools/server-standin/StandinWords.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

namespace W = StandinWords;

namespace {

constexpr uint32_t kEnterCode = 200110;
constexpr uint32_t kPlayerEnter = 211011;
constexpr uint32_t kPlayerLeave = 211010;
constexpr uint32_t kTablePlayers = 211028;
constexpr uint32_t kChatText = 201210;
constexpr uint32_t kTableNotice = 211138;
// The server's user record in table messages: id, chair, portrait, name,
// silver at these bytes.
constexpr size_t kRecordBytes = 136;
// Word positions count four bytes each: word 4 starts at byte 16, word 6 at byte 24.
constexpr size_t kRecordChairWord = 4;
constexpr size_t kRecordPortraitWord = 6;
// The silver word starts at byte 84, which leaves the name 48 bytes.
constexpr size_t kRecordNameByte = 36;
constexpr size_t kRecordSilverWord = 21;
// 211028: the table number, the count and the user ids in its 64-byte head.
constexpr size_t kTablePlayersHead = 64;
// 201210: the speaker's id in word 0, the text from byte 48 in 128 bytes.
constexpr size_t kChatBytes = 128;
// This leaves 80 bytes for the text.
constexpr size_t kChatTextByte = 48;
// 211138: the table number in word 1, the text from byte 8 to its NUL.
constexpr size_t kNoticeTextByte = 8;

// Copies without a length check and adds no NUL: the body must already reach nOffset plus the
// text's size, and the zeros it was filled with end the text.
void PutText(std::vector<uint8_t> &body, size_t nOffset, const std::string &strText)
{
    std::memcpy(body.data() + nOffset, strText.data(), strText.size());
}

}  // namespace

// m_done takes its size from the member m_scenario, since the parameter has been moved from. This
// relies on m_scenario being declared ahead of m_done.
CStandinScenarioRunner::CStandinScenarioRunner(StandinScenario scenario, const StandinTableDesc &desc,
                                               std::string strSignalDir)
    : m_scenario(std::move(scenario)), m_nTableNo(desc.nTableNo), m_strSignalDir(std::move(strSignalDir)),
      m_done(m_scenario.events.size(), false)
{
    // The name is kept even for a chair the scenario leaves empty; only its m_seated entry stays
    // 0.
    for (size_t n = 0; n < desc.seats.size(); ++n) {
        m_names[desc.seats[n].nUserId] = desc.seats[n].strName;
        if (!m_scenario.emptyChairs[n])
            m_seated[n] = desc.seats[n].nUserId;
    }
    // Names of users who sit down later are entered now, so a reseat can name them before their
    // own event has fired. For a user known twice the later entry wins.
    for (const StandinScenarioEvent &event : m_scenario.events)
        if (event.eAction == ScenarioAction::Sit)
            m_names[event.nUserId] = event.strText;
}

std::vector<StandinScenarioPush> CStandinScenarioRunner::Poll(const std::vector<CStandinRequest> &requests,
                                                              uint32_t dwNowMs)
{
    // The time is that of the first poll to see the request, not of the request itself. It is set
    // once, so a re-entry does not restart the scenario's clock.
    if (!m_enteredAtMs) {
        const bool bEntered = std::any_of(requests.begin(), requests.end(),
                                          [](const CStandinRequest &request) { return request.dwCode == kEnterCode; });
        if (bEntered)
            m_enteredAtMs = dwNowMs;
    }
    std::vector<StandinScenarioPush> due;
    for (size_t n = 0; n < m_scenario.events.size(); ++n) {
        const StandinScenarioEvent &event = m_scenario.events[n];
        if (m_done[n] || IsHallAction(event.eAction) || !IsDue(event, requests, dwNowMs))
            continue;
        // Marked here because an After or On condition stays true in later polls and would send
        // the push again.
        m_done[n] = true;
        due.push_back(Make(event));
    }
    return due;
}

bool CStandinScenarioRunner::IsDue(const StandinScenarioEvent &event, const std::vector<CStandinRequest> &requests,
                                   uint32_t dwNowMs) const
{
    switch (event.eWhen) {
    case ScenarioWhen::At:
        // Nothing is due before entry. Entered at 1000 with dwMs 500, the event fires at the first
        // poll from 1500 on; the unsigned difference also holds across a wrap.
        return m_enteredAtMs && dwNowMs - *m_enteredAtMs >= event.dwMs;
    case ScenarioWhen::On: {
        std::error_code error;
        // With the error argument, a failed lookup counts as no signal yet and does not throw.
        return !m_strSignalDir.empty() &&
               std::filesystem::exists(std::filesystem::path(m_strSignalDir) / event.strSignal, error);
    }
    case ScenarioWhen::After:
        // The list goes back to the start, so a request taken long before this poll also counts.
        return std::any_of(requests.begin(), requests.end(),
                           [&](const CStandinRequest &request) { return request.dwCode == event.dwCode; });
    }
    return false;
}

StandinScenarioPush CStandinScenarioRunner::Make(const StandinScenarioEvent &event)
{
    StandinScenarioPush push;
    push.nLine = event.nLine;
    // The mask keeps the index within the four chairs; the bodies carry event.nChair as given.
    const size_t nChair = size_t(event.nChair & 3);
    switch (event.eAction) {
    case ScenarioAction::Sit:
        m_seated[nChair] = event.nUserId;
        push.dwCode = kPlayerEnter;
        push.body = SitBody(event.nChair, event.nUserId);
        break;
    case ScenarioAction::Leave:
        push.dwCode = kPlayerLeave;
        // The body needs the leaving user's id, so the chair is emptied only afterwards.
        push.body = LeaveBody(event.nChair, m_seated[nChair]);
        m_seated[nChair] = 0;
        break;
    case ScenarioAction::Reseat:
        // ReseatBody reads m_seated, so the new seating must be in place first.
        m_seated = event.seating;
        push.dwCode = kTablePlayers;
        push.body = ReseatBody();
        break;
    case ScenarioAction::Chat:
        push.dwCode = kChatText;
        // The speaker is whoever holds the chair now; an empty chair gives id 0.
        push.body = ChatBody(m_seated[nChair], event.strText);
        break;
    case ScenarioAction::Notice:
        push.dwCode = kTableNotice;
        push.body = NoticeBody(event.strText);
        break;
    case ScenarioAction::Onlooker:
        break;
    }
    return push;
}

std::vector<uint8_t> CStandinScenarioRunner::SitBody(int32_t nChair, int32_t nUserId) const
{
    std::vector<uint8_t> body(kRecordBytes, 0);
    W::Set(body, 0, nUserId);
    W::Set(body, kRecordChairWord, nChair);
    // The portrait follows from the id, so a user keeps it in every record: 100001 gives 1.
    W::Set(body, kRecordPortraitWord, nUserId % 8);
    W::Set(body, kRecordSilverWord, StandinPlayerStart::kSilver);
    // A user without a known name gets a record whose name bytes stay zero.
    const auto name = m_names.find(nUserId);
    if (name != m_names.end())
        PutText(body, kRecordNameByte, name->second);
    return body;
}

std::vector<uint8_t> CStandinScenarioRunner::LeaveBody(int32_t nChair, int32_t nUserId) const
{
    auto body = W::Make(8, {nUserId, nChair});
    W::Set(body, 7, m_nTableNo);
    return body;
}

std::vector<uint8_t> CStandinScenarioRunner::ReseatBody() const
{
    std::vector<uint8_t> body(kTablePlayersHead, 0);
    W::Set(body, 1, m_nTableNo);
    // The count is always 4, empty chairs included, and their ids go out as 0 in words 3 to 6.
    W::Set(body, 2, int32_t(m_seated.size()));
    for (size_t n = 0; n < m_seated.size(); ++n)
        W::Set(body, 3 + n, m_seated[n]);
    // One full record per chair follows in chair order: 64 + 4 * 136 makes 608 bytes.
    for (size_t n = 0; n < m_seated.size(); ++n) {
        const std::vector<uint8_t> record = SitBody(int32_t(n), m_seated[n]);
        body.insert(body.end(), record.begin(), record.end());
    }
    return body;
}

std::vector<uint8_t> CStandinScenarioRunner::ChatBody(int32_t nUserId, const std::string &strText) const
{
    std::vector<uint8_t> body(kChatBytes, 0);
    W::Set(body, 0, nUserId);
    W::Set(body, 2, m_nTableNo);
    PutText(body, kChatTextByte, strText);
    return body;
}

std::vector<uint8_t> CStandinScenarioRunner::NoticeBody(const std::string &strText) const
{
    // The extra byte is the closing NUL: a text of 5 bytes gives a body of 14.
    std::vector<uint8_t> body(kNoticeTextByte + strText.size() + 1, 0);
    W::Set(body, 1, m_nTableNo);
    PutText(body, kNoticeTextByte, strText);
    return body;
}
