/*
 * Finds the tests' scenario files by name under the directory the build compiled in, and hands the
 * full path to the shared readers.
 */
#include "tools/server-standin/testing/StandinScenarioFiles.h"

#include "tools/server-standin/StandinTableDesc.h"

std::string GetStandinScenarioPath(std::string_view name)
{
    // Joined without a separator between them.
    return std::string(MJ_STANDIN_SCENARIO_DIR) + std::string(name);
}

bool ReadStandinScenarioText(std::string_view name, std::string &strText, std::string &strError)
{
    return ReadStandinFile(GetStandinScenarioPath(name), strText, strError);
}

bool LoadStandinScenario(std::string_view name, StandinScenario &scenario, std::string &strError)
{
    return LoadScenario(GetStandinScenarioPath(name), scenario, strError);
}
