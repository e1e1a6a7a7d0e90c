// server-standin [--port N]: serves the game channel on 127.0.0.1 until
// SIGINT or SIGTERM with the table script (version check, enter, keep-alive,
// leave); every other waited request gets status 10 without data.
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/server-standin/CServerStandin.h"
#include "tools/server-standin/StandinTableScript.h"

int main(int argc, char **argv)
{
    long nPort = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            char *pEnd = nullptr;
            nPort = std::strtol(argv[++i], &pEnd, 10);
            if (*pEnd != '\0' || nPort < 0 || nPort > 65535) {
                std::fprintf(stderr, "server-standin: bad port %s\n", argv[i]);
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: server-standin [--port N]\n");
            return 2;
        }
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    CServerStandin server;
    ApplyTableScript(server);
    if (!server.Start(static_cast<uint16_t>(nPort))) {
        std::fprintf(stderr, "server-standin: cannot listen on port %ld\n", nPort);
        return 1;
    }
    std::printf("server-standin listening on 127.0.0.1:%u\n", server.GetPort());
    std::fflush(stdout);
    // Each request is named on a line of its own as it arrives, so a script
    // can tell when the client has reached the table.
    size_t nSeen = 0;
    timespec slice { 0, 200 * 1000 * 1000 };
    while (sigtimedwait(&signals, nullptr, &slice) < 0) {
        std::vector<CStandinRequest> requests = server.GetRequests();
        for (; nSeen < requests.size(); ++nSeen)
            std::printf("server-standin: request %u\n", requests[nSeen].dwCode);
        std::fflush(stdout);
    }
    server.Stop();
    return 0;
}
