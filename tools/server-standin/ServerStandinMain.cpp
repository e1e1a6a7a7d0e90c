// server-standin [--port N] [--table FILE] [--seed N] [--user ID] [--chair N]
//               [--scenario FILE] [--signals DIR]:
// serves one table's game channel on 127.0.0.1 until SIGINT or SIGTERM: the
// client at its chair, three scripted seats at the others, whole hands one
// after another. The table comes from FILE (the one the hall stand-in
// reads) or from the defaults; --seed, --user and --chair change it.
// --scenario gives the first hand's deal and what the other players do
// (StandinScenario.h); its "on NAME" events wait for a file NAME in the
// --signals folder.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "tools/server-standin/CStandinGameServer.h"
#include "tools/server-standin/CStandinScenarioRunner.h"

namespace {

bool ParseLong(const char *pText, long nLow, long nHigh, long &nOut)
{
    char *pEnd = nullptr;
    long nValue = std::strtol(pText, &pEnd, 10);
    if (*pText == '\0' || *pEnd != '\0' || nValue < nLow || nValue > nHigh)
        return false;
    nOut = nValue;
    return true;
}

std::string Hex(const std::vector<uint8_t> &bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text.empty() ? "-" : text;
}

int Usage()
{
    std::fprintf(stderr, "usage: server-standin [--port N] [--table FILE] [--seed N] [--user ID] [--chair N]"
                         " [--scenario FILE] [--signals DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    long nPort = 0, nSeed = -1, nUser = -1, nChair = -1;
    std::string strTable, strScenario, strSignals;
    for (int i = 1; i < argc; ++i) {
        const std::string strArg = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const char *pValue = argv[++i];
        bool bGood = true;
        if (strArg == "--port")
            bGood = ParseLong(pValue, 0, 65535, nPort);
        else if (strArg == "--seed")
            bGood = ParseLong(pValue, 0, 0xffffffffL, nSeed);
        else if (strArg == "--user")
            bGood = ParseLong(pValue, 1, 0x7fffffffL, nUser);
        else if (strArg == "--chair")
            bGood = ParseLong(pValue, 0, 3, nChair);
        else if (strArg == "--table")
            strTable = pValue;
        else if (strArg == "--scenario")
            strScenario = pValue;
        else if (strArg == "--signals")
            strSignals = pValue;
        else
            return Usage();
        if (!bGood) {
            std::fprintf(stderr, "server-standin: bad value for %s: %s\n", strArg.c_str(), pValue);
            return 2;
        }
    }
    StandinTableDesc desc =
        MakeDefaultTableDesc(nUser > 0 ? int32_t(nUser) : 100001, nChair >= 0 ? int32_t(nChair) : 0);
    std::string strError;
    if (!strTable.empty() && !LoadTableDesc(strTable, desc, strError)) {
        std::fprintf(stderr, "server-standin: %s\n", strError.c_str());
        return 2;
    }
    if (nSeed >= 0)
        desc.dwSeed = uint32_t(nSeed);
    StandinScenario scenario;
    if (!strScenario.empty() && !LoadScenario(strScenario, scenario, strError)) {
        std::fprintf(stderr, "server-standin: %s\n", strError.c_str());
        return 2;
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    platform::TickClock clock;
    CStandinGameServer server(desc, clock);
    if (scenario.bHasDeal)
        server.WithGame([&](CStandinGame &game) { game.SetNextDeal(scenario.deal); });
    CStandinScenarioRunner runner(scenario, desc, strSignals);
    if (!server.Start(static_cast<uint16_t>(nPort))) {
        std::fprintf(stderr, "server-standin: cannot listen on port %ld\n", nPort);
        return 1;
    }
    std::printf("server-standin listening on 127.0.0.1:%u\n", server.GetServer().GetPort());
    std::fflush(stdout);
    // Each request is named on a line of its own as it arrives, with its
    // body in hex, each hand as it is dealt, each time the scripted seats
    // have all pressed start (their ready pushes are out by then), and how
    // long after a claim window closed on the client's time-out (claimclose)
    // its draw came, so a script can tell when the client has reached the
    // table, what it asked, when the table is settled, when its hands begin
    // and whether a turn stalled.
    size_t nSeen = 0;
    int32_t nHandsLogged = 0;
    bool bScriptedReady = false;
    bool bReadyLogged = false;
    timespec slice{0, 100 * 1000 * 1000};
    while (sigtimedwait(&signals, nullptr, &slice) < 0) {
        std::vector<CStandinRequest> requests = server.GetServer().GetRequests();
        for (; nSeen < requests.size(); ++nSeen)
            std::printf("server-standin: request %u body %s\n", requests[nSeen].dwCode,
                        Hex(requests[nSeen].data).c_str());
        for (const StandinScenarioPush &push : runner.Poll(requests, clock.GetTickCount())) {
            CStandinReply reply;
            reply.dwStatus = push.dwCode;
            reply.data = push.body;
            auto order = server.GetServer().LockOrder();
            const bool bSent = server.GetServer().Push(reply);
            std::printf("server-standin: scenario line %d: push %u%s\n", push.nLine, push.dwCode,
                        bSent ? "" : " not sent");
        }
        const auto [nHand, nBanker] = server.WithGame(
            [](CStandinGame &game) { return std::pair(game.GetHandNumber(), game.GetBanker()); });
        const bool bReady = server.WithGame([&](CStandinGame &game) {
            for (int32_t nChair = 0; nChair < 4; ++nChair)
                if (nChair != desc.nClientChair && !game.GetSeat(nChair).bReady)
                    return false;
            return true;
        });
        const int32_t nDrawAfterClose = server.WithGame([](CStandinGame &game) { return game.TakeDrawAfterClose(); });
        if (nDrawAfterClose >= 0)
            std::printf("server-standin: client drew %d ms after the claim window closed\n", int(nDrawAfterClose));
        const int32_t nClamped = server.WithGame([](CStandinGame &game) { return game.TakeClampedPayments(); });
        if (nClamped > 0)
            std::printf("server-standin: %d payments cut to keep a balance within 32 bits\n", int(nClamped));
        // A deal takes every seat's start: seats that pressed it and were
        // dealt to between two looks were ready all the same.
        const bool bDealt = nHand > nHandsLogged;
        if ((bReady && !bScriptedReady) || (bDealt && !bReadyLogged)) {
            std::printf("server-standin: scripted seats ready\n");
            bReadyLogged = true;
        }
        bScriptedReady = bReady;
        if (bDealt) {
            nHandsLogged = nHand;
            bReadyLogged = false;
            std::printf("server-standin: hand %d dealt, banker at chair %d\n", int(nHand), int(nBanker));
        }
        std::fflush(stdout);
    }
    server.Stop();
    return 0;
}
