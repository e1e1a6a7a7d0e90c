#pragma once
// The advert and score pane: its pages and the hand-score list come with its
// own part; for now it takes its slot and keeps the advert address its start
// message brings.
#include "shell/CGameFormView.h"
#include "shell/PaneStartLog.h"
#include "shell/ShellMessages.h"

#include <string>

class CAdHistoryView : public CGameFormView {
public:
    explicit CAdHistoryView(QWidget *pParent = nullptr) : CGameFormView(pParent) {}

    uint64_t GetStartSequence() const { return m_nStartSequence; }
    const std::string &GetAdvertUrl() const { return m_strAdvertUrl; }

    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                std::unique_ptr<platform::MessagePayload> payload) override
    {
        if (message == WM_GAME_START) {
            m_nStartSequence = NextPaneStartSequence();
            if (auto *pUrl = dynamic_cast<platform::ValuePayload<std::string> *>(payload.get()))
                m_strAdvertUrl = pUrl->value;
            return 0;
        }
        return CGameFormView::OnMessage(message, wParam, lParam, std::move(payload));
    }

protected:
    void paintEvent(QPaintEvent *) override { PaintEmptyPane(this); }

private:
    uint64_t m_nStartSequence = 0;
    std::string m_strAdvertUrl;
};
