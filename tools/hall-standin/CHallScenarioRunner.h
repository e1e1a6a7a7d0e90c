#pragma once
// The hall's side of a scenario on a thread of its own: every message the
// program sends or posts to the hall is written to standard output as it
// comes, and the hall's events (an onlooker arriving) are sent when they come
// due, timed from the program's window registration or on a signal file.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tools/server-standin/StandinScenario.h"

class CHallStandin;

class CHallScenarioRunner {
public:
    CHallScenarioRunner(CHallStandin &hall, StandinScenario scenario, std::string strSignalDir);
    ~CHallScenarioRunner();
    CHallScenarioRunner(const CHallScenarioRunner &) = delete;
    CHallScenarioRunner &operator=(const CHallScenarioRunner &) = delete;

    void Start();
    void Stop();

private:
    void Run();
    void LogReceived();
    bool IsDue(const StandinScenarioEvent &event) const;
    void Fire(const StandinScenarioEvent &event);

    CHallStandin &m_hall;
    StandinScenario m_scenario;
    std::string m_strSignalDir;
    std::vector<bool> m_done;
    size_t m_nLogged = 0;
    bool m_bRegistered = false;
    std::chrono::steady_clock::time_point m_registeredAt;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};
