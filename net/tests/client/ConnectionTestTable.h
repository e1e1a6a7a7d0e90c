#pragma once
// The game connection connected to a stand-in server on loopback, with a
// fake application and a game spy. A waited request that the server was
// told to leave unanswered times out after 300 ms; any other may take a
// loaded machine's time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "net/CMainConnection.h"
#include "net/testing/FakeConnectionApp.h"
#include "net/testing/ServerMessageSpy.h"
#include "net/testing/StandinConnect.h"
#include "net/testing/RecordingSink.h"
#include "platform/GbkText.h"
#include "tools/server-standin/CServerStandin.h"

class ShortConnection : public CMainConnection {
public:
    using CMainConnection::CMainConnection;
    std::chrono::milliseconds GetRequestTimeout(uint32_t dwCode) const override
    {
        return m_silenced.count(dwCode) != 0 ? std::chrono::milliseconds(300) : std::chrono::milliseconds(60000);
    }

    std::set<uint32_t> m_silenced;
};

struct ConnectionTable {
    CServerStandin server;
    FakeConnectionApp app;
    ServerMessageSpy game;
    RecordingSink sink;
    ShortConnection connection{app};

    ConnectionTable()
    {
        app.m_pGame = &game;
        EXPECT_TRUE(ConnectToStandin(server, connection, sink));
    }

    // The nth request the server saw (1-based), once it arrived.
    CStandinRequest WaitForRequest(size_t n)
    {
        EXPECT_TRUE(server.WaitForRequests(n, std::chrono::seconds(60)));
        auto requests = server.GetRequests();
        return requests.size() >= n ? requests[n - 1] : CStandinRequest{};
    }

    void Reply(uint32_t dwCode, uint32_t dwStatus, std::vector<uint8_t> data = {})
    {
        CStandinReply reply;
        reply.dwStatus = dwStatus;
        reply.data = std::move(data);
        server.SetReply(dwCode, reply);
    }

    void Silence(uint32_t dwCode)
    {
        CStandinReply reply;
        reply.eFault = CStandinFault::Silence;
        server.SetReply(dwCode, reply);
        connection.m_silenced.insert(dwCode);
    }
};

// Expected bytes, written field by field: words little-endian, texts with a NUL.
class Golden {
public:
    explicit Golden(size_t nBytes) : m_bytes(nBytes, 0) {}
    Golden &Word(size_t nOffset, uint32_t dwValue)
    {
        for (size_t i = 0; i < 4; ++i)
            m_bytes.at(nOffset + i) = static_cast<uint8_t>(dwValue >> (8 * i));
        return *this;
    }
    Golden &Text(size_t nOffset, std::string_view text)
    {
        for (size_t i = 0; i < text.size(); ++i)
            m_bytes.at(nOffset + i) = static_cast<uint8_t>(text[i]);
        m_bytes.at(nOffset + text.size()) = 0;
        return *this;
    }
    // The fake application's RequestHead: user 25, room 7, table 3, chair 2.
    Golden &Head() { return Word(0, 25).Word(4, 7).Word(8, 3).Word(12, 2); }
    operator std::vector<uint8_t>() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

inline std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    Golden golden(words.size() * 4);
    size_t nOffset = 0;
    for (uint32_t dwWord : words) {
        golden.Word(nOffset, dwWord);
        nOffset += 4;
    }
    return golden;
}

inline std::string GbkText(std::u8string_view text)
{
    return platform::Gbk(text);
}
