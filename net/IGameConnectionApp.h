#pragma once
// What the game-server connection reads and writes of the application: the
// CGameApp accessors the request bodies are filled from and the few values
// the replies change. The application object implements it; it outlives the
// connection. UI thread only.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// The application's 320-byte player record; the connection never looks
// inside it, it only hands it back to UserRecordToWire.
struct UserRecord;

inline constexpr size_t kWireUserRecordBytes = 136;
// The machine identifier field of the request bodies: at most 31 bytes and a NUL.
inline constexpr size_t kMachineIdBytes = 32;

class IGameConnectionApp {
public:
    virtual ~IGameConnectionApp() = default;

    virtual uint32_t GetMyUserId() const = 0;
    virtual uint32_t GetRoomId() const = 0;
    virtual int32_t GetTableNo() const = 0;
    virtual int32_t GetMyChair() const = 0;
    virtual bool IsLookOn() const = 0;
    virtual uint32_t GetGameId() const = 0;
    virtual bool IsQuickCatch() const = 0;
    virtual uint32_t GetRoomParam780() const = 0;
    virtual bool TestRoomOptionEx40() const = 0;
    virtual uint32_t GetRoomOptions() const = 0;
    // Request 201130's reply replaces the first room option word.
    virtual void SetRoomOptions(uint32_t dwOptions) = 0;
    virtual void SetEnteredAsPlayer(int nValue) = 0;
    virtual uint32_t GetVersionHigh() const = 0;
    virtual uint32_t GetVersionLow() const = 0;
    // The rule object's table-snapshot block; its size bounds every copy.
    virtual std::span<int32_t> GetTableState() = 0;

    // Null when the user has no record among the seats and onlookers.
    virtual const UserRecord *FindUserRecord(uint32_t dwUserId) const = 0;
    virtual void UserRecordToWire(std::span<uint8_t, kWireUserRecordBytes> wire, const UserRecord &record) const = 0;
    // -1 when the user has no record.
    virtual int32_t GetUserChair(uint32_t dwUserId) const = 0;
    // GBK, at most kMachineIdBytes - 1 bytes.
    virtual std::string GetMachineUniqueId() const = 0;
};
