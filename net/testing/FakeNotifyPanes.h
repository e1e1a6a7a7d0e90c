/*
 * Turns calls on the pane and seat panel interfaces into lines of one shared NotifyCallLog, so a
 * test can compare both what was called and the order across panes. The objects hold nothing but a
 * reference to that log, which must therefore outlive them. Arguments are cut down to short text
 * on the way: a user record becomes its id, and a payload becomes either a text read at a fixed
 * offset or its byte count.
 */
#pragma once
// Panes and a seat panel that log every call. The chat and player panes read
// a payload's texts as C strings, as the real panes do, so an unterminated
// text shows as a sanitizer report.
#include <cstring>
#include <string>

#include "net/IGameChatView.h"
#include "net/IGamePlayerView.h"
#include "net/IGameRankingView.h"
#include "net/IGameTableView.h"
#include "net/IMainSeatPanel.h"
#include "net/testing/NotifyCallLog.h"

// The fake application's records begin with the user id.
inline std::string FakeRecordId(const UserRecord &record)
{
    // The id is copied out bytewise, so the record needs neither alignment nor a known layout,
    // only four readable bytes at its start. A record starting with 07 00 00 00 gives "7" on a
    // little-endian machine.
    uint32_t dwUserId = 0;
    std::memcpy(&dwUserId, &record, sizeof dwUserId);
    return std::to_string(dwUserId);
}

// Reads from nOffset up to the first zero byte and ignores the payload's size, so the caller must
// supply a payload that reaches past the offset and holds a terminator.
inline std::string PayloadText(std::span<const uint8_t> payload, size_t nOffset)
{
    return reinterpret_cast<const char *>(payload.data() + nOffset);
}

// Text pushes are logged by content; the pushes whose layout does not matter here are logged by
// payload size, and the record calls by user id.
class FakeChatView : public IGameChatView {
public:
    explicit FakeChatView(NotifyCallLog &log) : m_log(log) {}
    // The text starts after 48 bytes of other data, so a test payload needs at least 49 bytes, the
    // last one being the terminator of an empty text.
    void OnChatText(Payload payload) override { m_log.Add("chat.OnChatText(" + PayloadText(payload, 48) + ")"); }
    void OnServerMessage(Payload payload) override
    {
        // The offset is 36 here, not the 48 of a chat text, so a payload built for one call logs
        // the wrong text in the other.
        m_log.Add("chat.OnServerMessage(" + PayloadText(payload, 36) + ")");
    }
    void OnCallPlayer(Payload payload) override
    {
        m_log.Add("chat.OnCallPlayer(" + std::to_string(payload.size()) + ")");
    }
    void OnLookerLeave(UserRecord &record) override { m_log.Add("chat.OnLookerLeave(" + FakeRecordId(record) + ")"); }
    void OnPlayerEnter(UserRecord &record) override { m_log.Add("chat.OnPlayerEnter(" + FakeRecordId(record) + ")"); }
    void OnPlayerLeave(UserRecord &record) override { m_log.Add("chat.OnPlayerLeave(" + FakeRecordId(record) + ")"); }
    void OnRandomSeat() override { m_log.Add("chat.OnRandomSeat()"); }
    void AddGameStartedLine(Payload payload) override
    {
        m_log.Add("chat.AddGameStartedLine(" + std::to_string(payload.size()) + ")");
    }
    void AddLookOnPermissionLine(Payload payload) override
    {
        m_log.Add("chat.AddLookOnPermissionLine(" + std::to_string(payload.size()) + ")");
    }
    void AddHandResultLine() override { m_log.Add("chat.AddHandResultLine()"); }
    void AddRoundSummaryLine() override { m_log.Add("chat.AddRoundSummaryLine()"); }

private:
    NotifyCallLog &m_log;
};

// Logs under the name "players", which keeps its OnLookerLeave apart from the chat pane's call of
// the same name.
class FakePlayerView : public IGamePlayerView {
public:
    explicit FakePlayerView(NotifyCallLog &log) : m_log(log) {}
    void OnLookerLeave(UserRecord &record) override
    {
        m_log.Add("players.OnLookerLeave(" + FakeRecordId(record) + ")");
    }
    void OnHandScores(Payload result) override
    {
        std::string strTitles;
        // Four titles sit in slots of 16 bytes at offsets 416, 432, 448 and 464. A title of 16 or
        // more characters has no terminator in its slot and runs on into the next one. The comma
        // goes before all but the first, so four empty titles log as ",,,".
        for (size_t n = 0; n < 4; ++n)
            strTitles += (n ? "," : "") + PayloadText(result, 416 + 16 * n);
        m_log.Add("players.OnHandScores(" + strTitles + ")");
    }
    void AddUserRow(UserRecord &record) override { m_log.Add("players.AddUserRow(" + FakeRecordId(record) + ")"); }
    void RemoveUserRow(UserRecord &record) override
    {
        m_log.Add("players.RemoveUserRow(" + FakeRecordId(record) + ")");
    }
    void RefreshSeatRows(Payload payload) override
    {
        m_log.Add("players.RefreshSeatRows(" + std::to_string(payload.size()) + ")");
    }
    void RefillSeatRows() override { m_log.Add("players.RefillSeatRows()"); }
    void ShowLookOnRequest(uint32_t dwAskerId) override
    {
        m_log.Add("players.ShowLookOnRequest(" + std::to_string(dwAskerId) + ")");
    }
    void ShowExitRequestPopup(uint32_t dwAskerId, Payload reason) override
    {
        // The size is logged beside the text because the text stops at its first zero byte. Asker
        // 5 with the four bytes of "bye" and its terminator logs "(5,bye,4)", and bytes after the
        // terminator would show only in the count.
        m_log.Add("players.ShowExitRequestPopup(" + std::to_string(dwAskerId) + "," + PayloadText(reason, 0) + "," +
                  std::to_string(reason.size()) + ")");
    }

private:
    NotifyCallLog &m_log;
};

class FakeTableView : public IGameTableView {
public:
    explicit FakeTableView(NotifyCallLog &log) : m_log(log) {}
    void OnPlayerEnter(UserRecord &record) override { m_log.Add("table.OnPlayerEnter(" + FakeRecordId(record) + ")"); }
    void OnPlayerLeave(UserRecord &record) override { m_log.Add("table.OnPlayerLeave(" + FakeRecordId(record) + ")"); }
    void OnTablePlayers() override { m_log.Add("table.OnTablePlayers()"); }
    void OnGameAborted() override { m_log.Add("table.OnGameAborted()"); }
    void OnHandEnded() override { m_log.Add("table.OnHandEnded()"); }
    void OnDiscardGdi() override { m_log.Add("table.OnDiscardGdi()"); }
    void OnDiscard() override { m_log.Add("table.OnDiscard()"); }

private:
    NotifyCallLog &m_log;
};

class FakeRankingView : public IGameRankingView {
public:
    explicit FakeRankingView(NotifyCallLog &log) : m_log(log) {}
    void RefreshRanking() override { m_log.Add("ranking.RefreshRanking()"); }
    void SetRankingText(const std::string &strText) override { m_log.Add("ranking.SetRankingText(" + strText + ")"); }

private:
    NotifyCallLog &m_log;
};

// Chairs are logged as signed numbers, so a chair of -1 shows as "-1".
class FakeSeatPanel : public IMainSeatPanel {
public:
    explicit FakeSeatPanel(NotifyCallLog &log) : m_log(log) {}
    void MarkReady(int32_t nChair) override { m_log.Add("seats.MarkReady(" + std::to_string(nChair) + ")"); }
    void OnHandStart() override { m_log.Add("seats.OnHandStart()"); }

private:
    NotifyCallLog &m_log;
};
