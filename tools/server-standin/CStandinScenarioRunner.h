#pragma once
// Runs the server's side of a scenario: the pushes of players who sit down,
// leave, are seated anew or chat, each when its event comes due. The caller
// polls it with the requests the server has taken and sends what it returns
// to the client.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/server-standin/CServerStandin.h"
#include "tools/server-standin/StandinScenario.h"
#include "tools/server-standin/StandinTableDesc.h"

struct StandinScenarioPush {
    int nLine = 0;  // the scenario line that made it
    uint32_t dwCode = 0;
    std::vector<uint8_t> body;
};

class CStandinScenarioRunner {
public:
    // Signals are files in strSignalDir (empty: no signals come).
    CStandinScenarioRunner(StandinScenario scenario, const StandinTableDesc &desc, std::string strSignalDir);

    // What has come due by dwNowMs (a steady clock in milliseconds), in the
    // file's order. requests: every request the server has answered so far.
    std::vector<StandinScenarioPush> Poll(const std::vector<CStandinRequest> &requests, uint32_t dwNowMs);

private:
    bool IsDue(const StandinScenarioEvent &event, const std::vector<CStandinRequest> &requests,
               uint32_t dwNowMs) const;
    StandinScenarioPush Make(const StandinScenarioEvent &event);
    std::vector<uint8_t> SitBody(int32_t nChair, int32_t nUserId) const;
    std::vector<uint8_t> LeaveBody(int32_t nChair, int32_t nUserId) const;
    std::vector<uint8_t> ReseatBody() const;
    std::vector<uint8_t> ChatBody(int32_t nUserId, const std::string &strText) const;
    std::vector<uint8_t> NoticeBody(const std::string &strText) const;

    StandinScenario m_scenario;
    int32_t m_nTableNo = 0;
    std::string m_strSignalDir;
    std::vector<bool> m_done;
    std::optional<uint32_t> m_enteredAtMs;
    std::map<int32_t, std::string> m_names;  // every user the table has known, GBK
    std::array<int32_t, 4> m_seated{};       // user id by chair, 0 for none
};
