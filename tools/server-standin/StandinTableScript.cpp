/*
 * Gives the server its fixed replies for five request codes; the version reply is eight bytes, the
 * high word before the low one.
 */
#include "tools/server-standin/StandinTableScript.h"

#include "tools/server-standin/CServerStandin.h"

#include <vector>

namespace {

// Lowest byte first, whatever the host's order: 17 becomes 17, 0, 0, 0.
void PutWord(std::vector<uint8_t> &bytes, uint32_t dwWord)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(dwWord >> (8 * i)));
}

}  // namespace

void ApplyTableScript(CServerStandin &server, uint32_t dwVersionHigh, uint32_t dwVersionLow)
{
    CStandinReply version;
    PutWord(version.data, dwVersionHigh);
    PutWord(version.data, dwVersionLow);
    server.SetReply(201001, version);
    CStandinReply enter;
    enter.dwStatus = kStandinEnteredStatus;
    server.SetReply(200110, enter);
    for (uint32_t dwCode : { 201020u, 201130u, 201120u })
        server.SetReply(dwCode, CStandinReply {});
}
