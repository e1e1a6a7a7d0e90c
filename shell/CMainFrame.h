#pragma once
// This game's main window: its panes in their slots, the start message to
// the chat, player list and table panes (in that order) and, with the advert
// address, to the advert pane; Enter outside the chat and the dialogs moves
// the focus to the chat's input box; the exit confirmation with the exit
// request dialog. UI thread only.
#include "shell/CClassicViewAppHost.h"
#include "shell/CGameChatAppHost.h"
#include "shell/CMJGameFrameWnd.h"
#include "shell/CMainPaneHost.h"

#include <cstdint>
#include <memory>
#include <span>

class CMainApp;
class CSettlementDlg;
class ISettlementGame;

class CMainFrame : public CMJGameFrameWnd {
public:
    static constexpr uint32_t kConfirmSound = 29015;
    static constexpr int kConfirmSeconds = 5;

    explicit CMainFrame(CMainApp &app);
    ~CMainFrame() override;

    // The hand's settlement over the table pane: the 413 result words and
    // the four seat records as the rule object holds them.
    void OpenSettlement(ISettlementGame &game, std::span<const uint8_t> result,
                        std::span<const uint8_t> seatRecords);

    IPaneAppHost *GetPaneAppHost() override;

protected:
    bool OnCreateClient() override;
    void OnGameStart(std::unique_ptr<platform::MessagePayload> payload) override;
    bool ConfirmExit() override;
    bool eventFilter(QObject *pObject, QEvent *pEvent) override;

private:
    bool MoveFocusToChat(QObject *pObject);

    CMainApp &m_app;
    // What the player list and the operate pane reach the application by,
    // made before them. The panes go with the frame's widgets after this
    // member; nothing in their destruction calls it.
    std::unique_ptr<CMainPaneHost> m_pPaneHost;
    std::unique_ptr<CGameChatAppHost> m_pChatHost;
    std::unique_ptr<CSettlementDlg> m_pSettlement;
    // The classic table view's side of the application (view mode 1 only).
    std::unique_ptr<CClassicViewAppHost> m_pClassicHost;
};
