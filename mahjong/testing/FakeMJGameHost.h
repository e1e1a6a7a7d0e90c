#pragma once
// An application side for the game object whose answers a test sets and
// which records what the game asked of it.
#include "mahjong/IMJGameHost.h"

#include <string>
#include <vector>

class FakeMJGameHost : public IMJGameHost {
public:
    std::string GetGameIniPath() const override { return m_strIni; }
    bool GetEnteredAsPlayer() const override { return m_bEnteredAsPlayer; }
    bool TestRoomOptionEx2() const override { return m_bRoomOption2; }
    int32_t GetHallParam9() const override { return m_nHallParam9; }
    bool IsGameRunning() const override { return m_bGameRunning; }
    bool HasMainWindow() const override { return m_bMainWindow; }
    void QuitProgram() override { m_calls.push_back("quit"); }
    void LoadSeats() override { m_calls.push_back("load seats"); }
    void RefreshSeatPanel() override { m_calls.push_back("refresh seats"); }
    void CopyScoresToScorePane() override { m_calls.push_back("copy scores"); }
    uint32_t GetClockTimerId() const override { return m_dwClockTimer; }
    void FlashMainWindow() override { m_calls.push_back("flash"); }
    void AddChatText(const std::string &gbkText) override { m_chatLines.push_back(gbkText); }

    std::string m_strIni;
    bool m_bEnteredAsPlayer = false;
    bool m_bRoomOption2 = false;
    int32_t m_nHallParam9 = 0;
    bool m_bGameRunning = false;
    bool m_bMainWindow = true;
    uint32_t m_dwClockTimer = 0;
    std::vector<std::string> m_calls;
    std::vector<std::string> m_chatLines;
};
