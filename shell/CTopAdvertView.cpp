/*
 * Covers a pane with one browser, built from a placeholder widget in the constructor. A start
 * message carrying a string sends the browser to that address, and each layout stretches it over
 * the client area again. Painting fills the pane behind it with the system's button face colour.
 */
#include "shell/CTopAdvertView.h"

#include "platform/qt/SystemColors.h"
#include "shell/AdvertMessages.h"

#include <QPainter>

CTopAdvertView::CTopAdvertView(QWidget *pParent, std::unique_ptr<IHtmlLoader> pLoader) : CGameFormView(pParent)
{
    auto *pPlaceholder = new QWidget(this);
    pPlaceholder->setObjectName("133");
    m_pBrowser = new CHtmlCtrl(nullptr, std::move(pLoader));
    m_pBrowser->CreateFromStatic(pPlaceholder);
}

platform::LRESULT CTopAdvertView::OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                            std::unique_ptr<platform::MessagePayload> payload)
{
    if (message == WM_GAME_START) {
        // The cast gives null for a missing payload or one of another type; the message is then
        // consumed and the page stays.
        if (auto *pUrl = dynamic_cast<platform::ValuePayload<std::string> *>(payload.get()))
            m_pBrowser->Navigate(pUrl->value);
        return 0;
    }
    return CGameFormView::OnMessage(message, wParam, lParam, std::move(payload));
}

void CTopAdvertView::OnLayout()
{
    m_pBrowser->setGeometry(0, 0, GetClientWidth(), GetClientHeight());
    update();
}

void CTopAdvertView::paintEvent(QPaintEvent * /*pEvent*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), platform::ColorrefToQColor(platform::GetSysColor(platform::COLOR_BTNFACE)));
}
