#pragma once
// This game's application: the member objects (connection, rule object,
// game object, seat panel, main window), the four [GAMESET] settings, the
// dialect-voice setting and the exit requests made from this client. Built
// in main() after the Qt application; InitInstance, exec, ExitInstance.
// UI thread only.
#include "engine/qt/HostEngineShell.h"
#include "mahjong/CMainGame.h"
#include "mahjong/rules/CMainGameRule.h"
#include "net/CMainConnection.h"
#include "net/CMainNotifyHandler.h"
#include "shell/CMJGameApp.h"
#include "shell/CMainGameHost.h"
#include "shell/CMainSkinManager.h"
#include "shell/CMainSeatPanel.h"
#include "shell/CMainSeatPanelHost.h"
#include "shell/ExitRequestCount.h"

#include <memory>

class CMainFrame;

struct GameSettings {
    int nSilence = 0;
    int nRejectKanPaiAsk = 0;
    int nQuickCatch = 0;
    int nFangyan = 0;
};

class CMainApp : public CMJGameApp {
public:
    CMainApp();
    ~CMainApp() override;

    // Settings, four seats, the mahjong and generic start (with the wait
    // pump of the channel installed), then the main window.
    bool InitInstance(const std::string &strCommandLine) override;
    // Settings written (even after a failed start), then the generic exit.
    void ExitInstance() override;

    void ReadSettings();
    void WriteSettings();
    const GameSettings &GetSettings() const { return m_settings; }
    void SetSettings(const GameSettings &settings) { m_settings = settings; }

    CGameConnection *GetConnection() override { return &m_connection; }
    // Made at start-up, for the program directory of that moment.
    CSkinManager *GetSkinManager() override { return m_pSkinManager.get(); }
    CMainConnection &GetMainConnection() { return m_connection; }
    bool IsQuickCatch() const override { return m_settings.nQuickCatch != 0; }
    std::span<int32_t> GetTableState() override { return m_rule.GetSnapshotStorage(); }
    bool IsSilent() const override { return m_settings.nSilence != 0; }
    CMainGame *GetGame() override { return &m_game; }
    CMainSeatPanel *GetSeatPanel() override { return &m_seatPanel; }
    CGameRule *GetGameRule() override { return &m_rule; }
    CMainGameRule &GetMainGameRule() { return m_rule; }
    CMainNotifyHandler *GetNotifyHandler() { return &m_notify; }
    void DispatchNotify(uint32_t dwCode, std::span<const uint8_t> data, ZelBacklogTicket ticket = {}) override
    {
        m_notify.Dispatch(dwCode, data, std::move(ticket));
    }
    bool CreateMainWindow() override;
    bool IsRejectLookOnRequests() const override { return m_settings.nRejectKanPaiAsk != 0; }
    void ShowSettingsDialog() override;
    // The modal exit request dialog; true only for its "强行退出".
    virtual bool RunExitRequestDialog();
    bool IsDialectVoice() const { return m_settings.nFangyan != 0; }

    CMainFrame *GetFrame() const { return m_pFrame.get(); }
    // Deletes the main window now; the application does it at its end.
    void DestroyMainWindow();
    ExitRequestCount &GetExitRequests() { return m_exitRequests; }

private:
    GameSettings m_settings;
    std::unique_ptr<CMainSkinManager> m_pSkinManager;
    CMainConnection m_connection;
    CMainNotifyHandler m_notify;
    CMainGameRule m_rule;
    CMainGameHost m_gameHost {*this};
    CMainGame m_game;
    CMainSeatPanelHost m_seatPanelHost {*this};
    CMainSeatPanel m_seatPanel;
    ExitRequestCount m_exitRequests;
    engine::HostEngineShell m_engineShell;
    // Last: its panes hold the game object until the frame goes.
    std::unique_ptr<CMainFrame> m_pFrame;
};
