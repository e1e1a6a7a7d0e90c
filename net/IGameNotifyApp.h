#pragma once
// What the notification layers need of the application: the own seat, the
// player records, the boxes, sounds and chat lines the user sees, the hall,
// the connection, and the rule object, game object, seat panel and main
// frame (each null while it does not exist). The application implements it;
// it outlives the handler. Names that the connection's application interface
// also declares have the same signatures, so one object implements both.
// Texts are GBK. UI thread only.
#include <cstdint>
#include <span>
#include <string>

#include "net/IGameConnectionApp.h"

class CGameRule;
class IGameNotifyFrame;
class IMainSeatPanel;
class IMJGamePushTarget;
struct UserRecord;

// One item of push 211030, read by GamePushReader.
struct PlayerUpdateItem {
    uint32_t dwUserId = 0;
    int32_t nScore = 0;
    int32_t nSilver = 0;
    int32_t nLevelId = 0;
    std::string strLevelTitle;
};

class IGameNotifyApp {
public:
    virtual ~IGameNotifyApp() = default;

    virtual uint32_t GetMyUserId() const = 0;
    virtual int32_t GetMyChair() const = 0;
    virtual bool IsLookOn() const = 0;
    virtual bool IsGameRunning() const = 0;
    // 1 the drawn table view, 2 the engine view.
    virtual int GetViewMode() const = 0;
    virtual bool IsRejectLookOnRequests() const = 0;
    virtual bool IsUnwelcomeUser(uint32_t dwUserId) const = 0;

    // Player records: the 8 seat records and the 64 onlooker records.
    virtual UserRecord *FindUserRecord(uint32_t dwUserId) = 0;
    // nChair is 0 to 7.
    virtual UserRecord *GetSeatRecord(int32_t nChair) = 0;
    virtual int32_t GetRecordTableNo(const UserRecord &record) const = 0;
    virtual int32_t GetRecordChair(const UserRecord &record) const = 0;
    virtual void ClearUserRecord(UserRecord &record) = 0;
    virtual void UserRecordFromWire(UserRecord &record, std::span<const uint8_t, kWireUserRecordBytes> wire) = 0;
    // Score, silver, level id and level title (cut to the record's field).
    virtual void UpdateUserRecord(UserRecord &record, const PlayerUpdateItem &item) = 0;
    // Push 211028 whole; its seat count and records have been checked.
    virtual void SetTablePlayers(std::span<const uint8_t> payload) = 0;
    virtual void LoadPortrait(const UserRecord &record) = 0;
    virtual void LoadSeatPortraits() = 0;
    // "" for a user without a record.
    virtual std::string GetUserName(uint32_t dwUserId) const = 0;
    virtual std::string GetSeatDisplayName(int32_t nChair) const = 0;

    // A modeless count-down box over the main window.
    virtual void ShowTimedMessage(const std::string &strText, const std::string &strButton1,
                                  const std::string &strButton2, int nSeconds, uint32_t dwStyle,
                                  int nExtraHeight) = 0;
    virtual void ShowTimedLinkMessage(const std::string &strText, const std::string &strButton1,
                                      const std::string &strButton2, const std::string &strLink, int nSeconds,
                                      uint32_t dwStyle) = 0;
    virtual void PlaySound(int32_t nSoundId, uint32_t dwFlags) = 0;
    virtual int ScaleByDpiY(int n) const = 0;
    // One chat line through the chat pane; dropped without one.
    virtual void AddChatText(const std::string &strMarkup) = 0;
    // Null hides the waiting text.
    virtual void ShowWaitText(const char *pszText) = 0;
    virtual void CloseConnection() = 0;
    // Posts WM_USER+36103 to the hall with the main window and the value.
    virtual void NotifyHall(uint32_t dwValue) = 0;
    // The report to the hall with the main window's handle.
    virtual void ReportToHall() = 0;
    virtual void SetRankingText(const std::string &strText) = 0;
    virtual std::string GetRankingText() const = 0;

    virtual CGameRule *GetGameRule() = 0;
    virtual IMJGamePushTarget *GetGame() = 0;
    virtual IMainSeatPanel *GetSeatPanel() = 0;
    // Null while the main window does not exist.
    virtual IGameNotifyFrame *GetMainFrame() = 0;
};
