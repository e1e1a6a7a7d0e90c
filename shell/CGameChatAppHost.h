#pragma once
// The chat pane's view of the running program: names and room texts from
// the application's records, the connection's chat requests, the game
// object's debug commands and the rule object's texts. The frame hands it
// its notice download and the application's link opener. Parts not yet made
// are null (or empty) and then do nothing. Nothing is owned. UI thread only.
#include "shell/IGameChatHost.h"

#include <functional>

class CGameApp;
class CGameConnection;
class CGameRule;
namespace engine {
class GameBase;
}

class CGameChatAppHost : public IGameChatHost {
public:
    using UrlOpener = std::function<void(const std::string &strAddress, bool bSigned)>;

    explicit CGameChatAppHost(CGameApp &app) : m_app(app) {}

    void SetConnection(CGameConnection *pConnection) { m_pConnection = pConnection; }
    void SetGame(engine::GameBase *pGame) { m_pGame = pGame; }
    void SetRule(const CGameRule *pRule) { m_pRule = pRule; }
    void SetNoticeDownload(std::function<void()> start) { m_startNoticeDownload = std::move(start); }
    void SetUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    std::string GetUserName(int32_t nUserId) const override;
    std::string GetUserDisplayName(int32_t nUserId) const override;
    int32_t GetMyUserId() const override;
    int GetTableNo() const override;
    std::string GetRoomName() const override;
    std::string GetAreaName() const override;
    std::string GetHallRootDir() const override;
    bool SendChatText(const std::string &strText) override;
    bool Send201211(const std::string &strText) override;
    uint32_t OnDebugCommand(const std::string &strText) override;
    std::string GetExtraText() const override;
    bool IsHandRunning() const override;
    std::string FormatRoundSummary() const override;
    std::string FormatHandResultLine() const override;
    void StartNoticeDownload() override;
    void OpenUrl(const std::string &strAddress, bool bSigned) override;

private:
    CGameApp &m_app;
    CGameConnection *m_pConnection = nullptr;
    engine::GameBase *m_pGame = nullptr;
    const CGameRule *m_pRule = nullptr;
    std::function<void()> m_startNoticeDownload;
    UrlOpener m_openUrl;
};
