/*
 * Answers the game's questions from public fields a test fills in beforehand, and turns the game's
 * commands into text lines appended to m_calls in the order they arrive. Arguments too large for a
 * line, such as start records and settlement data, are copied into fields of their own beside the
 * line. A test sets the fields, drives the game, then compares the lines and copies. Nothing here
 * clears m_calls, so a test that runs several phases starts from a fresh object or clears the list
 * itself.
 */
#pragma once
// An application side for the game object whose answers a test sets and
// which records what the game asked of it.
#include "mahjong/IMJGameHost.h"

#include <array>
#include <cstring>
#include <span>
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
    uint32_t GetRoomOptions() const override { return m_dwRoomOptions; }
    // Hands out a borrowed pointer: the test keeps ownership and must keep the connection alive
    // while the game may use it. It stays null until a test sets it.
    CMJGameConnection *GetConnection() override { return m_pConnection; }
    bool IsConnectionLost() const override { return m_bConnectionLost; }
    uint32_t GetMyUserId() const override { return m_dwUserId; }
    uint32_t GetRoomId() const override { return m_dwRoomId; }
    int32_t GetTableNo() const override { return m_nTableNo; }
    std::string GetShortName() const override { return m_strShortName; }
    std::string GetProgramDir() const override { return m_strProgramDir; }
    // Built from the number alone with no range check, so chair 2 reads "chair2" and -1 reads
    // "chair-1".
    std::string GetSeatDisplayName(int32_t nChair) const override { return "chair" + std::to_string(nChair); }
    void ShowTimedBox(const std::string &gbkText, int nSeconds, uint32_t dwStyle) override
    {
        // Numbers are written in decimal, so the text "hi" for 5 seconds with style 48 is recorded
        // as "box hi 5 48".
        m_calls.push_back("box " + gbkText + " " + std::to_string(nSeconds) + " " + std::to_string(dwStyle));
    }
    void HandPlayerStarted(std::span<const uint8_t> record) override
    {
        // Only whole 32-bit words are kept: a 10-byte record gives 2 words and its last 2 bytes
        // are dropped. Copying bytes avoids relying on the alignment of the span.
        m_started.assign(record.size() / 4, 0);
        std::memcpy(m_started.data(), record.data(), m_started.size() * 4);
        m_calls.push_back("player started");
    }
    bool GetSeatCaption(int32_t nSeat, std::string &gbkCaption, bool &bHighlight) const override
    {
        // A seat outside 0 to 3 leaves both outputs as the caller had them.
        if (nSeat < 0 || nSeat >= 4)
            return false;
        gbkCaption = m_captions[static_cast<size_t>(nSeat)];
        bHighlight = m_highlights[static_cast<size_t>(nSeat)];
        return true;
    }

    // ---- turn flow ----
    uint32_t GetSeatUserId(int32_t nChair) const override
    {
        // A chair outside 0 to 3 gives 0, the same answer as a chair whose user was not set.
        return nChair >= 0 && nChair < 4 ? m_seatUserIds[static_cast<size_t>(nChair)] : 0;
    }
    std::string GetMachineUniqueId() const override { return m_strMachineId; }
    bool IsSilent() const override { return m_bSilent; }
    std::string GetSeatVoiceDir(int32_t nSeat) const override
    {
        return nSeat >= 0 && nSeat < 4 ? m_voiceDirs[static_cast<size_t>(nSeat)] : std::string();
    }
    void AddChatText(const std::string &strMarkup) override { m_calls.push_back("chat " + strMarkup); }
    void AddHandScore(int32_t nChair, int32_t nAmount) override
    {
        m_calls.push_back("hand score " + std::to_string(nChair) + " " + std::to_string(nAmount));
    }
    void RefillScoreNames(bool bResetTotals) override
    {
        m_calls.push_back(bResetTotals ? "refill names, reset totals" : "refill names");
    }
    void OpenSettlement(std::span<const int32_t> result, std::span<const uint8_t> seatRecords) override
    {
        m_calls.push_back("open settlement");
        // The spans are copied so that a test can read them after the call returns. A second call
        // replaces these copies, while m_calls gains another line.
        m_settlementResult.assign(result.begin(), result.end());
        m_settlementRecords.assign(seatRecords.begin(), seatRecords.end());
    }
    void ClearSeatMarks() override { m_calls.push_back("clear seat marks"); }
    void StartClockTimer() override { m_calls.push_back("start clock timer"); }
    // Kept as a value only, with no line in m_calls; a later width overwrites an earlier one.
    void SetLeastTableWidth(int32_t nWidth) override { m_nLeastTableWidth = nWidth; }

    std::array<uint32_t, 4> m_seatUserIds {};
    std::string m_strMachineId;
    bool m_bSilent = false;
    std::array<std::string, 4> m_voiceDirs {};
    std::vector<int32_t> m_settlementResult;
    std::vector<uint8_t> m_settlementRecords;
    int32_t m_nLeastTableWidth = -1;  // -1: never given

    std::string m_strIni;
    bool m_bEnteredAsPlayer = false;
    bool m_bRoomOption2 = false;
    int32_t m_nHallParam9 = 0;
    bool m_bGameRunning = false;
    bool m_bMainWindow = true;
    uint32_t m_dwClockTimer = 0;
    uint32_t m_dwRoomOptions = 0;
    CMJGameConnection *m_pConnection = nullptr;
    bool m_bConnectionLost = false;
    uint32_t m_dwUserId = 12;
    uint32_t m_dwRoomId = 7;
    int32_t m_nTableNo = 5;
    std::string m_strShortName = "game";
    std::string m_strProgramDir;
    std::array<std::string, 4> m_captions;
    std::array<bool, 4> m_highlights {};
    // Words of the latest start record; an earlier record is replaced, not extended.
    std::vector<int32_t> m_started;
    std::vector<std::string> m_calls;
};
