#pragma once
// The chat pane: the rich chat view, its markup and the emoticons come with
// its own part; for now it keeps the lines it is sent, holds the input box
// that Enter moves the focus to, and takes the start message and notices.
#include "net/IGameChatView.h"
#include "shell/CGameFormView.h"
#include "shell/PaneStartLog.h"
#include "shell/ShellMessages.h"

#include <QLineEdit>
#include <string>
#include <vector>

class CGameChatViewvok : public CGameFormView, public IGameChatView {
public:
    explicit CGameChatViewvok(QWidget *pParent = nullptr) : CGameFormView(pParent), m_pInput(new QLineEdit(this)) {}

    QLineEdit *GetInputBox() const { return m_pInput; }
    uint64_t GetStartSequence() const { return m_nStartSequence; }
    // Chat lines (markup) and notices, GBK, in arrival order.
    const std::vector<std::string> &GetLines() const { return m_lines; }
    void AppendNotice(const std::string &strText) { m_lines.push_back(strText); }

    void OnChatText(Payload) override {}
    void OnServerMessage(Payload) override {}
    void OnCallPlayer(Payload) override {}
    void OnLookerLeave(UserRecord &) override {}
    void OnPlayerEnter(UserRecord &) override {}
    void OnPlayerLeave(UserRecord &) override {}
    void OnRandomSeat() override {}
    void AddGameStartedLine(Payload) override {}
    void AddLookOnPermissionLine(Payload) override {}
    void AddHandResultLine() override {}
    void AddRoundSummaryLine() override {}

    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                std::unique_ptr<platform::MessagePayload> payload) override
    {
        if (message == WM_GAME_START) {
            m_nStartSequence = NextPaneStartSequence();
            return 0;
        }
        if (message == WM_GAME_CHATTEXT) {
            if (auto *pText = dynamic_cast<platform::ValuePayload<std::string> *>(payload.get()))
                m_lines.push_back(pText->value);
            return 0;
        }
        return CGameFormView::OnMessage(message, wParam, lParam, std::move(payload));
    }

protected:
    void paintEvent(QPaintEvent *) override { PaintEmptyPane(this); }
    void OnLayout() override { m_pInput->setGeometry(0, height() - 24, width(), 24); }

private:
    QLineEdit *m_pInput;
    uint64_t m_nStartSequence = 0;
    std::vector<std::string> m_lines;
};
