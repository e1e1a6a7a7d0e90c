#pragma once
// The application as the player list, its pop-ups, the details, the
// settlement dialog and the operate pane see it: each operation forwards to
// CMainApp, its records, its connection and the main frame's panes. Made by
// the main frame, which outlives its panes' use of it. UI thread only.
#include "shell/IOperateHost.h"
#include "shell/IPaneAppHost.h"

class CMainApp;
class CMJGameFrameWnd;

class CMainPaneHost : public IPaneAppHost, public IOperateHost {
public:
    CMainPaneHost(CMainApp &app, CMJGameFrameWnd &frame) : m_app(app), m_frame(frame) {}

    // IPaneAppHost
    int32_t GetMyUserId() const override;
    int32_t GetMyChair() const override;
    bool IsLookOn() const override;
    int32_t GetRoomId() const override;
    int32_t GetTableNo() const override;
    bool TestRoomOption4() const override;
    bool IsSmallScreen() const override;
    UserRecord *FindUserRecord(int32_t nUserId) override;
    UserRecord *GetSeatRecord(int nChair) override;
    UserRecord *GetLookerRecord(int nIndex) override;
    std::string GetSeatName(int nChair) const override;
    std::string GetUserName(int32_t nUserId) const override;
    std::string GetUserDisplayName(int32_t nUserId) const override;
    int GetUserChair(int32_t nUserId) const override;
    int32_t GetUserPortraitId(int32_t nUserId) const override;
    bool IsOnlookerUser(int32_t nUserId) const override;
    int GetPortraitIndex(int32_t nPortraitId) const override;
    const QPixmap *GetPortrait(int nIndex, bool bSmall) const override;
    std::string GetPortraitDir() const override;
    std::string GetHallRootDir() const override;
    void PlayBuiltinSound(uint32_t dwSoundId, uint32_t dwFlags) override;
    void AddChatText(const std::string &strMarkup) override;
    IGameChatView *GetChatView() override;
    void SetChatInput(const std::string &strText) override;
    void ShowUserInHall(int32_t nUserId) override;
    bool CallPlayer(uint32_t dwUserId) override;
    bool SetLookAtTilesPermission(uint32_t dwLookerId, uint32_t dwAllow) override;
    bool SendExitAnswer(uint32_t dwAskerId, uint32_t dwAnswer) override;
    CGameRule *GetGameRule() override;
    CAdvertBetView *GetBetView() override;

    // IOperateHost
    int32_t GetSeatFlag() const override;
    std::string GetRulesUrl() const override;
    void OpenUrl(const std::string &strAddress, bool bSigned) override;
    void ShowSettingsDialog() override;
    void CloseMainWindow() override;
    platform::COLORREF GetTableBackgroundColour() const override;
    const CSkinManager *GetSkinManager() const override;

private:
    CMainApp &m_app;
    CMJGameFrameWnd &m_frame;
};
