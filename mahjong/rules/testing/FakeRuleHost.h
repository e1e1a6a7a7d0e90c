/*
 * Answers each query from a public member that the test may change at any time, and appends sounds
 * and log lines to vectors in call order. Nothing clears those vectors, so a test that reuses the
 * host must empty them itself.
 */
#pragma once
// A rule host whose answers a test sets directly, and which records the
// sounds and log lines it was given.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "mahjong/rules/IRuleHost.h"

class FakeRuleHost : public IRuleHost {
public:
    int32_t GetMyChair() const override { return m_nMyChair; }
    // The limit counts as small: a height of 600 gives true and 601 gives false, so the default of
    // 1024 is not small.
    bool IsSmallScreen() const override { return m_nScreenHeight <= 600; }
    int32_t GetScreenWidth() const override { return m_nScreenWidth; }
    int32_t GetScreenHeight() const override { return m_nScreenHeight; }
    int32_t GetTablePaneWidth() const override { return m_nTableWidth; }
    int32_t GetTablePaneHeight() const override { return m_nTableHeight; }
    std::string GetSeatName(int32_t nChair) const override
    {
        // A chair outside 0 to 3 gets an empty name, the same answer as a seat whose name was not
        // set.
        if (nChair < 0 || nChair >= static_cast<int32_t>(m_seatNames.size()))
            return {};
        return m_seatNames[static_cast<size_t>(nChair)];
    }
    void PlaySound(int32_t nSoundId, uint32_t dwFlags) override { m_sounds.emplace_back(nSoundId, dwFlags); }
    void WriteLog(std::string_view line) override { m_logLines.emplace_back(line); }

    int32_t m_nMyChair = 0;
    int32_t m_nScreenWidth = 1280;
    int32_t m_nScreenHeight = 1024;
    int32_t m_nTableWidth = 995;
    int32_t m_nTableHeight = 990;
    std::array<std::string, 4> m_seatNames;
    std::vector<std::pair<int32_t, uint32_t>> m_sounds;
    std::vector<std::string> m_logLines;
};
