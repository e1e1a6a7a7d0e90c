#pragma once
// An application for the connection layers' tests: the accessors answer
// what the test sets, one own player record stands in for the record
// tables, and the network check is counted.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "net/IMJGameConnectionApp.h"

class FakeConnectionApp : public IMJGameConnectionApp {
public:
    // The own record's words 0 and 1; the server form adds 0xA000 + n as word n.
    static constexpr uint32_t kWireFillBase = 0xA000;

    uint32_t GetMyUserId() const override { return m_dwMyUserId; }
    uint32_t GetRoomId() const override { return m_dwRoomId; }
    int32_t GetTableNo() const override { return m_nTableNo; }
    int32_t GetMyChair() const override { return m_nMyChair; }
    bool IsLookOn() const override { return m_bLookOn; }
    uint32_t GetGameId() const override { return m_dwGameId; }
    bool IsQuickCatch() const override { return m_bQuickCatch; }
    uint32_t GetRoomParam780() const override { return m_dwRoomParam780; }
    bool TestRoomOptionEx40() const override { return m_bRoomOptionEx40; }
    uint32_t GetRoomOptions() const override { return m_dwRoomOptions; }
    void SetRoomOptions(uint32_t dwOptions) override { m_dwRoomOptions = dwOptions; }
    void SetEnteredAsPlayer(int nValue) override { m_nEnteredAsPlayer = nValue; }
    uint32_t GetVersionHigh() const override { return m_dwVersionHigh; }
    uint32_t GetVersionLow() const override { return m_dwVersionLow; }
    std::span<int32_t> GetTableState() override { return m_tableState; }
    const UserRecord *FindUserRecord(uint32_t dwUserId) const override;
    void UserRecordToWire(std::span<uint8_t, kWireUserRecordBytes> wire, const UserRecord &record) const override;
    int32_t GetUserChair(uint32_t dwUserId) const override;
    std::string GetMachineUniqueId() const override { return m_strMachineId; }
    IServerMessageQueue *GetGame() override { return m_pGame; }
    bool RecoverConnection() override;

    uint32_t m_dwMyUserId = 25;
    uint32_t m_dwRoomId = 7;
    int32_t m_nTableNo = 3;
    int32_t m_nMyChair = 2;
    bool m_bLookOn = false;
    uint32_t m_dwGameId = 41;
    bool m_bQuickCatch = true;
    uint32_t m_dwRoomParam780 = 780;
    bool m_bRoomOptionEx40 = false;
    uint32_t m_dwRoomOptions = 0;
    int m_nEnteredAsPlayer = -1;
    uint32_t m_dwVersionHigh = 31183;
    uint32_t m_dwVersionLow = 17;
    std::string m_strMachineId = "MID-0001";
    bool m_bHasOwnRecord = true;
    std::array<uint32_t, 2> m_ownRecordWords{25, 0x5151};
    // Another seated player the chair lookups know.
    uint32_t m_dwOtherUserId = 31;
    int32_t m_nOtherChair = 1;
    // The rule object's snapshot block unless a test points elsewhere.
    std::array<int32_t, 1249> m_ownTableState{};
    std::span<int32_t> m_tableState{m_ownTableState};
    IServerMessageQueue *m_pGame = nullptr;
    int m_nRecoverCalls = 0;
    bool m_bRecoverResult = true;

private:
    // Stands in for the 320-byte record; only its address leaves the fake.
    std::array<uint32_t, 80> m_ownRecord{};
};
