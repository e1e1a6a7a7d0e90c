#pragma once
// The scenario files the tests play (tools/server-standin/scenarios), as the
// build lays them out in its own tree.
#include <string>
#include <string_view>

#include "tools/server-standin/StandinScenario.h"

std::string GetStandinScenarioPath(std::string_view name);
// False with the reason in strError.
bool ReadStandinScenarioText(std::string_view name, std::string &strText, std::string &strError);
bool LoadStandinScenario(std::string_view name, StandinScenario &scenario, std::string &strError);
