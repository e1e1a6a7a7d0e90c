/*
 * Plays the hall's events of a scenario and logs what the program sends. One thread polls: each
 * pass prints the messages received since the last, notes when the game window registers, then
 * fires the hall events that have come due. Nothing is due before that registration, which is also
 * the zero point of the timed events.
 */
#include "tools/hall-standin/CHallScenarioRunner.h"

#include "shell/HallLayouts.h"
#include "tools/hall-standin/CHallStandin.h"
#include "tools/hall-standin/HallPayloadBuilder.h"

#include <cstdio>
#include <filesystem>
#include <utility>

namespace {

constexpr auto kPollPeriod = std::chrono::milliseconds(100);

}  // namespace

// m_done is sized from the member, since the parameter has been moved from by then; this relies on
// m_scenario being declared before m_done.
CHallScenarioRunner::CHallScenarioRunner(CHallStandin &hall, StandinScenario scenario, std::string strSignalDir)
    : m_hall(hall), m_scenario(std::move(scenario)), m_strSignalDir(std::move(strSignalDir)),
      m_done(m_scenario.events.size(), false)
{
}

CHallScenarioRunner::~CHallScenarioRunner()
{
    Stop();
}

void CHallScenarioRunner::Start()
{
    m_thread = std::thread([this] { Run(); });
}

void CHallScenarioRunner::Stop()
{
    m_bStop.store(true);
    if (m_thread.joinable())
        m_thread.join();
    // Prints what came after the last pass; with the thread joined, m_nLogged has one user.
    LogReceived();
}

void CHallScenarioRunner::Run()
{
    while (!m_bStop.load()) {
        LogReceived();
        if (!m_bRegistered && m_hall.GetGameWindow() != 0) {
            m_bRegistered = true;
            m_registeredAt = std::chrono::steady_clock::now();
        }
        for (size_t n = 0; n < m_scenario.events.size(); ++n) {
            const StandinScenarioEvent &event = m_scenario.events[n];
            if (m_done[n] || !IsHallAction(event.eAction) || !IsDue(event))
                continue;
            // Marked before the send, so an event whose send fails is not tried again.
            m_done[n] = true;
            Fire(event);
        }
        std::this_thread::sleep_for(kPollPeriod);
    }
}

void CHallScenarioRunner::LogReceived()
{
    // m_nLogged is the index of the first message not yet printed.
    for (const platform::HallLinkFrame &frame : m_hall.GetReceivedFrom(m_nLogged)) {
        ++m_nLogged;
        std::printf("hall-standin: message %u wparam %u lparam %u data %u bytes %zu\n", frame.dwMessage,
                    frame.dwWParam, frame.dwLParam, frame.dwData, frame.bytes.size());
    }
    std::fflush(stdout);
}

bool CHallScenarioRunner::IsDue(const StandinScenarioEvent &event) const
{
    if (!m_bRegistered)
        return false;
    switch (event.eWhen) {
    case ScenarioWhen::At:
        return std::chrono::steady_clock::now() - m_registeredAt >= std::chrono::milliseconds(event.dwMs);
    case ScenarioWhen::On: {
        // The overload with an error code does not throw; a path that cannot be checked counts as
        // not there yet.
        std::error_code error;
        return !m_strSignalDir.empty() &&
               std::filesystem::exists(std::filesystem::path(m_strSignalDir) / event.strSignal, error);
    }
    case ScenarioWhen::After:
        // The hall sees no requests of the game channel.
        return false;
    }
    return false;
}

void CHallScenarioRunner::Fire(const StandinScenarioEvent &event)
{
    const UserRecord looker = MakeHallUser(event.nUserId, event.strText, event.nChair, 1);
    const bool bSent = m_hall.SendCopyData(m_hall.GetGameWindow(), kHallLookerEnter, RecordBytes(looker));
    std::printf("hall-standin: scenario line %d: onlooker %d%s\n", event.nLine, event.nUserId, bSent ? "" : " not sent");
    std::fflush(stdout);
}
