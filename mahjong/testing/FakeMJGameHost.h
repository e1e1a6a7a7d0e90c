#pragma once
// An application side for the game object whose answers a test sets and
// which records what the game asked of it.
#include "mahjong/IMJGameHost.h"

#include <array>
#include <cstring>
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
    CMJGameConnection *GetConnection() override { return m_pConnection; }
    uint32_t GetMyUserId() const override { return m_dwUserId; }
    uint32_t GetRoomId() const override { return m_dwRoomId; }
    int32_t GetTableNo() const override { return m_nTableNo; }
    std::string GetShortName() const override { return m_strShortName; }
    std::string GetProgramDir() const override { return m_strProgramDir; }
    std::string GetSeatDisplayName(int32_t nChair) const override { return "chair" + std::to_string(nChair); }
    void ShowTimedBox(const std::string &gbkText, int nSeconds, uint32_t dwStyle) override
    {
        m_calls.push_back("box " + gbkText + " " + std::to_string(nSeconds) + " " + std::to_string(dwStyle));
    }
    void HandPlayerStarted(std::span<const uint8_t> record) override
    {
        m_started.assign(record.size() / 4, 0);
        std::memcpy(m_started.data(), record.data(), m_started.size() * 4);
        m_calls.push_back("player started");
    }
    bool GetSeatCaption(int32_t nSeat, std::string &gbkCaption, bool &bHighlight) const override
    {
        if (nSeat < 0 || nSeat >= 4)
            return false;
        gbkCaption = m_captions[static_cast<size_t>(nSeat)];
        bHighlight = m_highlights[static_cast<size_t>(nSeat)];
        return true;
    }

    std::string m_strIni;
    bool m_bEnteredAsPlayer = false;
    bool m_bRoomOption2 = false;
    int32_t m_nHallParam9 = 0;
    bool m_bGameRunning = false;
    bool m_bMainWindow = true;
    uint32_t m_dwClockTimer = 0;
    CMJGameConnection *m_pConnection = nullptr;
    uint32_t m_dwUserId = 12;
    uint32_t m_dwRoomId = 7;
    int32_t m_nTableNo = 5;
    std::string m_strShortName = "game";
    std::string m_strProgramDir;
    std::array<std::string, 4> m_captions;
    std::array<bool, 4> m_highlights {};
    std::vector<int32_t> m_started;
    std::vector<std::string> m_calls;
};
