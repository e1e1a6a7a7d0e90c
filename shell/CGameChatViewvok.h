#pragma once
// The chat pane of this game: a white display, and the input box that the
// frame moves the focus to when Enter is pressed elsewhere. It also keeps
// the last lines it was sent and when the start message came, which the
// frame's checks read.
#include "shell/CMJGameChatView.h"
#include "shell/PaneStartLog.h"
#include "shell/ShellMessages.h"

#include <deque>
#include <string>

class CGameChatViewvok : public CMJGameChatView {
public:
    static constexpr size_t kKeptLines = 256;

    explicit CGameChatViewvok(QWidget *pParent = nullptr) : CMJGameChatView(pParent)
    {
        SetChatBackground(Qt::white);
    }

    uint64_t GetStartSequence() const { return m_nStartSequence; }
    // The last kKeptLines chat lines (markup, GBK), oldest first.
    const std::deque<std::string> &GetLines() const { return m_lines; }

    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                std::unique_ptr<platform::MessagePayload> payload) override
    {
        if (message == WM_GAME_START)
            m_nStartSequence = NextPaneStartSequence();
        if (message == WM_GAME_CHATTEXT) {
            if (auto *pText = dynamic_cast<platform::ValuePayload<std::string> *>(payload.get())) {
                m_lines.push_back(pText->value);
                if (m_lines.size() > kKeptLines)
                    m_lines.pop_front();
            }
        }
        return CMJGameChatView::OnMessage(message, wParam, lParam, std::move(payload));
    }

private:
    uint64_t m_nStartSequence = 0;
    std::deque<std::string> m_lines;
};
