#pragma once
// The mahjong layer of the application: the game object, the seat panel and
// the rule object (the most derived layer holds them), the view mode, the
// main window, the network check after a failed move, the settings dialog
// and the seat words. It is the connection's and the rule object's view of
// the application: the two interfaces' operations forward to the records
// and fields of CGameApp. UI thread only.
#include "mahjong/CMainGame.h"
#include "mahjong/rules/IRuleHost.h"
#include "net/IGameNotifyApp.h"
#include "net/IMJGameConnectionApp.h"
#include "shell/CGameApp.h"
#include "shell/CGameFrameWnd.h"
#include "shell/CMainSeatPanel.h"

#include <QPointer>
#include <cstdint>

class CGameRule;
class CPlayerDetailsDlg;

class CMJGameApp : public CGameApp, public IMJGameConnectionApp, public IGameNotifyApp, public IRuleHost {
public:
    // The background of the player list.
    static constexpr uint32_t kListBkColor = 0xFFFFF0;
    static constexpr uint32_t kRecoverTries = 3;
    static constexpr uint32_t kRecoverPauseMs = 3000;

    CMJGameApp(std::string strShortName, int nDefaultPort, uint32_t dwVersionHigh, uint32_t dwVersionLow);

    // The view mode is copied from the game object, then the generic start;
    // after it the game object knows whether the program watches.
    bool InitInstance(const std::string &strCommandLine) override;

    // View mode 2: running while the game's flag is exactly 1.
    bool IsGameRunning() const override;
    void PlaySound(int32_t nSoundId, uint32_t dwFlags) override;

    CMainGame *GetGame() override { return nullptr; }
    CMainSeatPanel *GetSeatPanel() override { return nullptr; }
    CGameRule *GetGameRule() override { return nullptr; }
    // The game object whose view mode picks the table pane; view mode 1
    // puts it into the classic table view.
    virtual CMJGameBase *GetClassicGame() { return GetGame(); }
    // Up to three tries of request 201140 with a pause after each; then the
    // box and the close.
    bool RecoverConnection() override;
    virtual bool CreateMainWindow() { return false; }
    // The hall's answer about a user: the one details dialog of the main
    // window, made on first use, beside the player list at the table pane's
    // top; an onlooker's record names the player he watches. Nothing
    // without a main window.
    virtual void ShowPlayerDetails(const UserRecord &record);
    // Null until first shown, and again once its main window went.
    CPlayerDetailsDlg *GetPlayerDetailsDlg() const;
    bool IsRejectLookOnRequests() const override { return false; }
    virtual void ShowSettingsDialog() {}
    virtual void SetSeatCount(int32_t n);
    virtual void SetSeatCount2(int32_t n);
    virtual void SetSeatFlag(int32_t n);
    virtual void SetViewMode(int nMode);
    virtual uint32_t GetListBkColor() const { return kListBkColor; }
    int GetViewMode() const override { return m_nViewMode; }

    int ShowModalNotice(const std::string &strText, int nSeconds, uint32_t dwStyle);

    // IGameConnectionApp
    uint32_t GetMyUserId() const override { return uint32_t(CGameApp::GetMyUserId()); }
    uint32_t GetRoomId() const override { return uint32_t(CGameApp::GetRoomId()); }
    int32_t GetTableNo() const override { return CGameApp::GetTableNo(); }
    int32_t GetMyChair() const override { return CGameApp::GetMyChair(); }
    bool IsLookOn() const override { return CGameApp::IsLookOn() != 0; }
    uint32_t GetGameId() const override { return uint32_t(CGameApp::GetGameId()); }
    uint32_t GetRoomParam780() const override { return uint32_t(CGameApp::GetRoomWord76()); }
    bool TestRoomOptionEx40() const override { return CGameApp::TestRoomOptionEx40(); }
    uint32_t GetRoomOptions() const override { return CGameApp::GetRoomOptions(); }
    void SetRoomOptions(uint32_t dwOptions) override { CGameApp::SetRoomOptions(dwOptions); }
    void SetEnteredAsPlayer(int nValue) override { CGameApp::SetEnteredAsPlayer(nValue); }
    uint32_t GetVersionHigh() const override { return CGameApp::GetVersionHigh(); }
    uint32_t GetVersionLow() const override { return CGameApp::GetVersionLow(); }
    const UserRecord *FindUserRecord(uint32_t dwUserId) const override;
    void UserRecordToWire(std::span<uint8_t, kWireUserRecordBytes> wire, const UserRecord &record) const override;
    int32_t GetUserChair(uint32_t dwUserId) const override;
    std::string GetMachineUniqueId() const override;

    // IGameNotifyApp (the names the connection's interface shares are above)
    bool IsUnwelcomeUser(uint32_t dwUserId) const override { return CGameApp::IsUnwelcomeUser(int32_t(dwUserId)) != 0; }
    UserRecord *FindUserRecord(uint32_t dwUserId) override { return CGameApp::FindUserRecord(int32_t(dwUserId)); }
    UserRecord *GetSeatRecord(int32_t nChair) override;
    const UserRecord *GetSeatRecord(int32_t nChair) const { return CGameApp::GetSeatRecord(nChair); }
    // Every record the program keeps belongs to its own table.
    int32_t GetRecordTableNo(const UserRecord &) const override { return CGameApp::GetTableNo(); }
    int32_t GetRecordChair(const UserRecord &record) const override { return record.nChair; }
    void ClearUserRecord(UserRecord &record) override { record = UserRecord {}; }
    using CGameApp::UserRecordFromWire;
    void UserRecordFromWire(UserRecord &record, std::span<const uint8_t, kWireUserRecordBytes> wire) override;
    void UpdateUserRecord(UserRecord &record, const PlayerUpdateItem &item) override;
    void SetTablePlayers(std::span<const uint8_t> payload) override { CGameApp::SetTablePlayers(payload); }
    using CGameApp::LoadPortrait;
    void LoadPortrait(const UserRecord &record) override { CGameApp::LoadPortrait(record.nPortraitId); }
    void LoadSeatPortraits() override { CGameApp::LoadSeatPortraits(); }
    std::string GetUserName(uint32_t dwUserId) const override { return CGameApp::GetUserName(int32_t(dwUserId)); }
    std::string GetSeatDisplayName(int32_t nChair) const override { return CGameApp::GetSeatDisplayName(nChair); }
    using CGameApp::ShowTimedMessage;
    void ShowTimedMessage(const std::string &strText, const std::string &strButton1, const std::string &strButton2,
                          int nSeconds, uint32_t dwStyle, int nExtraHeight) override;
    using CGameApp::ShowTimedLinkMessage;
    void ShowTimedLinkMessage(const std::string &strText, const std::string &strButton1,
                              const std::string &strButton2, const std::string &strLink, int nSeconds,
                              uint32_t dwStyle) override;
    int ScaleByDpiY(int n) const override;
    void AddChatText(const std::string &strMarkup) override { CGameApp::AddChatText(strMarkup); }
    using CGameApp::ShowWaitText;
    void ShowWaitText(const char *pszText) override;
    // The notification layers' close and the application's are one virtual.
    void CloseConnection() override { CGameApp::CloseConnection(); }
    using CGameApp::NotifyHall;
    void NotifyHall(uint32_t dwValue) override;
    using CGameApp::ReportToHall;
    void ReportToHall() override;
    void SetRankingText(const std::string &strText) override { m_strRankingText = strText; }
    std::string GetRankingText() const override { return m_strRankingText; }
    using CGameApp::GetMainFrame;
    CGameFrameWnd *GetMainFrame() override { return CGameApp::GetMainFrame(); }

    // IRuleHost
    bool IsSmallScreen() const override { return CGameApp::IsSmallScreen(); }
    int32_t GetScreenWidth() const override;
    int32_t GetScreenHeight() const override;
    int32_t GetTablePaneWidth() const override;
    int32_t GetTablePaneHeight() const override;
    std::string GetSeatName(int32_t nChair) const override { return CGameApp::GetSeatName(nChair); }
    void WriteLog(std::string_view line) override;

    // Tests set the screen the program lays out for.
    void SetScreenSize(int32_t nWidth, int32_t nHeight);

private:
    int m_nViewMode = 1;
    // Owned by the main window (its parent), so it goes with it.
    QPointer<CPlayerDetailsDlg> m_pDetails;
    std::string m_strRankingText;
    int32_t m_nScreenWidth = 0;
    int32_t m_nScreenHeight = 0;
};
