#pragma once
// The operate pane above the advert pane: the claim buttons come with its own part; for now it takes its slot and the start message.
#include "shell/CGameFormView.h"
#include "shell/PaneStartLog.h"
#include "shell/ShellMessages.h"

class CMJOperateView : public CGameFormView {
public:
    explicit CMJOperateView(QWidget *pParent = nullptr) : CGameFormView(pParent) {}

    uint64_t GetStartSequence() const { return m_nStartSequence; }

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
