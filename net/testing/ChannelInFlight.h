#pragma once
// The messages on their way between a client's channel and its connection
// on a stand-in server in the same process: requests the client sent that
// the server has not read yet, pushes the server sent that the client has
// not taken yet. A fixture that moves fake clocks waits until there are
// none before each step (platform/qt/testing/FakeTimeSteps.h).
#include "net/channel/ZelSocket.h"
#include "tools/server-standin/CServerStandin.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

class ChannelInFlight {
public:
    // Counts, from now on, what client sends to the server's connection
    // nSession. pushesTaken: how many pushes the client has taken from that
    // connection (its sink's or its program's own record).
    void Watch(ZelSocket &client, CServerStandin &server, size_t nSession, std::function<size_t()> pushesTaken)
    {
        m_pClient = &client;
        m_pServer = &server;
        m_nSession = nSession;
        m_pushesTaken = std::move(pushesTaken);
        m_nListedBefore = server.GetRequestsListed(nSession);
        auto pSent = std::make_shared<std::atomic<size_t>>(0);
        m_pSent = pSent;
        client.SetBeforeSendHook([pSent](uint32_t) { ++*pSent; });
    }
    // Requests first: the server sends a request's pushes before it lists
    // the request. A closed channel has nothing more on its way.
    bool IsEmpty() const
    {
        if (m_pClient == nullptr || !m_pClient->IsConnected())
            return true;
        return m_pServer->GetRequestsListed(m_nSession) >= m_nListedBefore + m_pSent->load() &&
               m_pushesTaken() >= m_pServer->GetPushesSent(m_nSession);
    }

private:
    ZelSocket *m_pClient = nullptr;
    CServerStandin *m_pServer = nullptr;
    size_t m_nSession = 0;
    size_t m_nListedBefore = 0;
    std::shared_ptr<std::atomic<size_t>> m_pSent;
    std::function<size_t()> m_pushesTaken;
};
