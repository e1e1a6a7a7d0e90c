#pragma once
// The player list pane: the rows of the table's players and onlookers come with its own part; for now it takes its slot and the start message.
#include "net/IGamePlayerView.h"
#include "shell/CGameFormView.h"
#include "shell/PaneStartLog.h"
#include "shell/ShellMessages.h"

class CPlayerView : public CGameFormView, public IGamePlayerView {
public:
    explicit CPlayerView(QWidget *pParent = nullptr) : CGameFormView(pParent) {}

    uint64_t GetStartSequence() const { return m_nStartSequence; }

    void OnLookerLeave(UserRecord &) override {}
    void OnHandScores(Payload) override {}
    void AddUserRow(UserRecord &) override {}
    void RemoveUserRow(UserRecord &) override {}
    void RefreshSeatRows(Payload) override {}
    void RefillSeatRows() override {}
    void ShowLookOnRequest(uint32_t) override {}
    void ShowExitRequestPopup(uint32_t, Payload) override {}

    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                std::unique_ptr<platform::MessagePayload> payload) override
    {
        if (message == WM_GAME_START) {
            m_nStartSequence = NextPaneStartSequence();
            return 0;
        }
        return CGameFormView::OnMessage(message, wParam, lParam, std::move(payload));
    }

protected:
    void paintEvent(QPaintEvent *) override { PaintEmptyPane(this); }

private:
    uint64_t m_nStartSequence = 0;
};
