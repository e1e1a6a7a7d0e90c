#pragma once
// A pane that holds only a browser over its whole area; the start message
// brings the address to show. This program's frame does not create it.
// UI thread only.
#include "controls/page/CHtmlCtrl.h"
#include "shell/CGameFormView.h"

#include <QPointer>
#include <memory>

class CTopAdvertView : public CGameFormView {
public:
    explicit CTopAdvertView(QWidget *pParent = nullptr, std::unique_ptr<IHtmlLoader> pLoader = nullptr);

    CHtmlCtrl *GetBrowser() const { return m_pBrowser; }

    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                std::unique_ptr<platform::MessagePayload> payload) override;

protected:
    void OnLayout() override;
    void paintEvent(QPaintEvent *pEvent) override;

private:
    QPointer<CHtmlCtrl> m_pBrowser;
};
