#pragma once
// A real connection to a stand-in server in the same process: what arrives
// on the connection goes to a recording notify thread, and the server keeps
// every request for the test to read back.
#include "net/CMJGameConnection.h"
#include "net/tests/socket/RecordingSink.h"
#include "tools/server-standin/CServerStandin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

// Starts the server and connects to it with encryption on; the test fails
// unless the server sees the session within a generous bound.
inline void ConnectToStandin(CServerStandin &server, CMJGameConnection &connection, RecordingSink &sink)
{
    connection.SetNotifyThread(&sink);
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(connection.EnableEncryption());
    int nProxyFailed = 0;
    ASSERT_TRUE(connection.ConnectToServer("", "127.0.0.1", server.GetPort(), &nProxyFailed));
    ASSERT_TRUE(server.WaitForSessions(1, std::chrono::seconds(5)));
}

// A little-endian word of a body the server read; 0 past the body's end.
inline int32_t WordAt(const std::vector<uint8_t> &bytes, size_t nWord)
{
    int32_t nValue = 0;
    if (bytes.size() >= 4 * (nWord + 1))
        std::memcpy(&nValue, &bytes[4 * nWord], 4);
    return nValue;
}
