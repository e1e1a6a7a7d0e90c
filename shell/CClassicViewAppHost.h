#pragma once
// The application side of the classic table view: the application's game
// object for view mode 1, its seat panel, rule object, connection, skin and
// notification handler behind the view's one interface. UI thread only.
#include "shell/IClassicViewApp.h"

class CMainApp;

class CClassicViewAppHost : public IClassicViewApp {
public:
    explicit CClassicViewAppHost(CMainApp &app) : m_app(app) {}

    CMJGameBase *GetClassicGame() override;
    CSeatPanel *GetClassicSeatPanel() override;
    CGameRule *GetClassicRule() override;
    bool IsLookOn() const override;
    bool GetEnteredAsPlayer() const override;
    bool IsGameRunning() const override;
    bool IsSilent() const override;
    bool HasMainWindow() const override;
    int32_t GetMyChair() const override;
    uint32_t GetMyUserId() const override;
    uint32_t GetRoomId() const override;
    int32_t GetTableNo() const override;
    std::string GetSeatDisplayName(int32_t nChair) const override;
    // The seat caption thickness of the rule object.
    int32_t GetLookOnButtonHeight() const override;
    uint32_t GetSkinColor(const std::string &strSection, const std::string &strKey, uint32_t dwDefault) override;
    const QPixmap *GetSkinBitmap(const std::string &strName) override;
    void PlaySound(int32_t nSoundId, uint32_t dwFlags) override;
    void AddChatText(const std::string &gbkMarkup) override;
    bool SendReady(std::string &gbkText) override;
    bool Send229405() override;
    bool RequestLookAtTiles() override;
    // Through the notification handler as the server's ready push.
    void NotifyPlayerStarted(std::span<const uint8_t> body) override;
    void ShowErrorAndClose(const std::string &gbkText) override;

private:
    CMainApp &m_app;
};
