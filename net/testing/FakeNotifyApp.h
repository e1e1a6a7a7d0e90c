/*
 * Keeps the application state of a test in public fields, which the simple getters return as they
 * stand, while calls with an effect go to the NotifyCallLog given to the constructor. Player
 * records are FakeUserRecord slots, passed across the interface as the opaque UserRecord type by
 * Opaque() and turned back by Fake(). The slots start empty, so a test fills them, directly or
 * through UserRecordFromWire, before a lookup by id finds anyone.
 */
#pragma once
// An application for the notification layers' tests: small player records
// of its own (user id first, as the fake panes expect) in 8 seats and 64
// onlooker places, settings the test sets, and a log of every call that
// shows the user something or changes a record.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "net/IGameNotifyApp.h"
#include "net/testing/NotifyCallLog.h"

// The default values are the empty slot: ClearUserRecord assigns a fresh one, and id 0 keeps it
// out of the lookups by user id.
struct FakeUserRecord {
    uint32_t dwUserId = 0;
    int32_t nTableNo = 0;
    int32_t nChair = 0;
    int32_t nScore = 0;
    int32_t nSilver = 0;
    int32_t nLevelId = 0;
    std::string strName;
    std::string strLevelTitle;
    bool bUnwelcome = false;
};

class FakeNotifyApp : public IGameNotifyApp {
public:
    // The log is held by reference and must outlive this object; fakes that share one log get
    // their entries in one common order.
    explicit FakeNotifyApp(NotifyCallLog &log) : m_log(log) {}

    uint32_t GetMyUserId() const override { return m_dwMyUserId; }
    int32_t GetMyChair() const override { return m_nMyChair; }
    bool IsLookOn() const override { return m_bLookOn; }
    bool IsGameRunning() const override { return m_bGameRunning; }
    int GetViewMode() const override { return m_nViewMode; }
    bool IsRejectLookOnRequests() const override { return m_bRejectLookOn; }
    bool IsUnwelcomeUser(uint32_t dwUserId) const override;

    UserRecord *FindUserRecord(uint32_t dwUserId) override;
    UserRecord *GetSeatRecord(int32_t nChair) override;
    int32_t GetRecordTableNo(const UserRecord &record) const override { return Fake(record).nTableNo; }
    int32_t GetRecordChair(const UserRecord &record) const override { return Fake(record).nChair; }
    void ClearUserRecord(UserRecord &record) override;
    void UserRecordFromWire(UserRecord &record, std::span<const uint8_t, kWireUserRecordBytes> wire) override;
    void UpdateUserRecord(UserRecord &record, const PlayerUpdateItem &item) override;
    void SetTablePlayers(std::span<const uint8_t> payload) override;
    void LoadPortrait(const UserRecord &record) override;
    void LoadSeatPortraits() override { m_log.Add("app.LoadSeatPortraits()"); }
    std::string GetUserName(uint32_t dwUserId) const override;
    std::string GetSeatDisplayName(int32_t nChair) const override;

    void ShowTimedMessage(const std::string &strText, const std::string &strButton1, const std::string &strButton2,
                          int nSeconds, uint32_t dwStyle, int nExtraHeight) override;
    void ShowTimedLinkMessage(const std::string &strText, const std::string &strButton1,
                              const std::string &strButton2, const std::string &strLink, int nSeconds,
                              uint32_t dwStyle) override;
    void PlaySound(int32_t nSoundId, uint32_t dwFlags) override;
    // Integer division drops the fraction: at the default 120, n = 10 gives 1200 / 96 = 12, not
    // 12.5.
    int ScaleByDpiY(int n) const override { return n * m_nDpiY / 96; }
    void AddChatText(const std::string &strMarkup) override { m_log.Add("app.AddChatText(" + strMarkup + ")"); }
    void ShowWaitText(const char *pszText) override;
    void CloseConnection() override
    {
        // The entry comes before the hook, so whatever the hook logs follows it.
        m_log.Add("app.CloseConnection()");
        // Calling an empty std::function throws std::bad_function_call, hence the test.
        if (m_onClose)
            m_onClose();
    }
    void NotifyHall(uint32_t dwValue) override { m_log.Add("app.NotifyHall(" + std::to_string(dwValue) + ")"); }
    void ReportToHall() override { m_log.Add("app.ReportToHall()"); }
    void SetRankingText(const std::string &strText) override;
    std::string GetRankingText() const override { return m_strRankingText; }

    // These four getters return null until a test sets the pointers, which the fake does not own.
    CGameRule *GetGameRule() override { return m_pRule; }
    IMJGamePushTarget *GetGame() override { return m_pGame; }
    IMainSeatPanel *GetSeatPanel() override { return m_pSeatPanel; }
    IGameNotifyFrame *GetMainFrame() override { return m_pFrame; }

    // Seat records 0-7, then the onlookers.
    std::array<FakeUserRecord, 72> m_records;
    // No record carries this id by itself: FindUserRecord(25) returns null until a slot is given
    // the id 25.
    uint32_t m_dwMyUserId = 25;
    int32_t m_nMyChair = 2;
    bool m_bLookOn = false;
    bool m_bGameRunning = false;
    int m_nViewMode = 2;
    bool m_bRejectLookOn = false;
    int m_nDpiY = 120;
    std::string m_strRankingText;
    CGameRule *m_pRule = nullptr;
    IMJGamePushTarget *m_pGame = nullptr;
    IMainSeatPanel *m_pSeatPanel = nullptr;
    IGameNotifyFrame *m_pFrame = nullptr;
    // Closes the test's channel, where there is one.
    std::function<void()> m_onClose;

private:
    // The cast is right only for a reference that came from Opaque(), that is, a slot of this
    // fake; nothing checks it.
    static FakeUserRecord &Fake(UserRecord &record) { return reinterpret_cast<FakeUserRecord &>(record); }
    static const FakeUserRecord &Fake(const UserRecord &record)
    {
        return reinterpret_cast<const FakeUserRecord &>(record);
    }
    static UserRecord *Opaque(FakeUserRecord &record) { return reinterpret_cast<UserRecord *>(&record); }

    NotifyCallLog &m_log;
};
