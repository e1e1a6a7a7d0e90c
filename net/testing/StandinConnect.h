#pragma once
// Connects a game connection, with encryption on, to a stand-in server in
// the same process, its arrivals going to the given sink.
#include "net/CGameConnection.h"
#include "tools/server-standin/CServerStandin.h"

#include <chrono>

// False at the first step that fails, including the server not seeing the
// session within a generous bound.
inline bool ConnectToStandin(CServerStandin &server, CGameConnection &connection, IZelMessageSink &sink)
{
    connection.SetNotifyThread(&sink);
    if (!server.Start() || !connection.EnableEncryption())
        return false;
    int nProxyFailed = 0;
    return connection.ConnectToServer("", "127.0.0.1", server.GetPort(), &nProxyFailed) &&
           server.WaitForSessions(1, std::chrono::seconds(60));
}
