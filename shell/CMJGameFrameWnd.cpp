#include "shell/CMJGameFrameWnd.h"

#include "mahjong/rules/CGameRule.h"
#include "shell/CAdHistoryView.h"
#include "shell/CGameChatViewvok.h"
#include "shell/CMJGameApp.h"
#include "shell/CMJOperateView.h"
#include "shell/CPlayerView.h"
#include "shell/CZQGameTableView.h"

#include <QEvent>
#include <algorithm>

CMJGameFrameWnd::CMJGameFrameWnd(CMJGameApp &app) : CGameFrameWnd(app), m_mjApp(app)
{
    m_pCentral = new QWidget(this);
    m_pCentral->installEventFilter(this);
    setCentralWidget(m_pCentral);
}

CGameChatViewvok *CMJGameFrameWnd::GetChatView()
{
    return m_mjApp.IsSmallChat() ? nullptr : m_pChat;
}

CGameRule *CMJGameFrameWnd::GetGameRule() const
{
    return m_mjApp.GetGameRule();
}

std::array<QRect, 5> CMJGameFrameWnd::ComputePaneRects(int nWidth, int nHeight) const
{
    CGameRule *pRule = GetGameRule();
    int nTableWidth = pRule != nullptr ? pRule->GetTablePaneWidth() : nWidth * 14 / 18;
    nTableWidth = std::clamp(nTableWidth, 0, nWidth);
    int nRightWidth = nWidth - nTableWidth;
    int nRows[3] = { pRule != nullptr ? pRule->GetOperatePaneHeight() : 36, kAdvertPaneHeight,
                     pRule != nullptr ? pRule->GetPlayerPaneHeight() : 200 };
    std::array<QRect, 5> rects;
    rects[0] = QRect(0, 0, nTableWidth, nHeight);
    int y = 0;
    for (int i = 0; i < 3; ++i) {
        int nRow = std::clamp(nRows[i], 0, std::max(0, nHeight - y));
        rects[size_t(i) + 1] = QRect(nTableWidth, y, nRightWidth, nRow);
        y += nRow;
    }
    rects[4] = QRect(nTableWidth, y, nRightWidth, std::max(0, nHeight - y));
    return rects;
}

void CMJGameFrameWnd::LayoutPanes()
{
    auto rects = ComputePaneRects(m_pCentral->width(), m_pCentral->height());
    QWidget *panes[5] = { m_pTable, m_pOperate, m_pAdvert, m_pPlayers, m_pChat };
    for (size_t i = 0; i < 5; ++i) {
        if (panes[i] != nullptr)
            panes[i]->setGeometry(rects[i]);
    }
}

bool CMJGameFrameWnd::eventFilter(QObject *pObject, QEvent *pEvent)
{
    if (pObject == m_pCentral && pEvent->type() == QEvent::Resize)
        LayoutPanes();
    return CGameFrameWnd::eventFilter(pObject, pEvent);
}
