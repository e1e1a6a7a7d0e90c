#pragma once
// This game's player list pane, the one the frame creates: a white list, the
// look-at-tiles permission of onlookers that watch the own chair (menu item,
// request pop-up answers, the request to the server and the chat line), and
// another player's exit request with its answer. UI thread only.
#include "shell/CGamePlayerView.h"

#include <functional>

class CPlayerView : public CGamePlayerView {
public:
    // Makes the exit-answer pop-up for an asker and his 16-word request;
    // the pop-up answers hOwner with WM_PLAYER_EXITANSWER. Null makes none.
    using ExitPopupFactory =
        std::function<CNotifyPopup *(platform::HWND hOwner, uint32_t dwAskerId, Payload requestData)>;

    explicit CPlayerView(IPaneAppHost &host, QWidget *pParent = nullptr);

    void SetExitPopupFactory(ExitPopupFactory factory) { m_exitPopupFactory = std::move(factory); }

    void OnGameStart() override;
    void ShowExitRequestPopup(uint32_t dwAskerId, Payload reason) override;
    void OnCommand(int nCommand) override;
    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                std::unique_ptr<platform::MessagePayload> payload) override;

    void OnToggleLookOn();
    void OnLookOnPermit(uint32_t dwLookerId, uint32_t dwAllow);
    void OnExitAnswer(uint32_t dwAskerId, uint32_t dwAnswer);

protected:
    void AdjustContextMenu(COwnerDrawMenu &menu) override;
    void SetListBackground(platform::COLORREF crBack);

private:
    ExitPopupFactory m_exitPopupFactory;
};
