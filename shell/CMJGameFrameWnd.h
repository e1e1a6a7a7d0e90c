#pragma once
// The mahjong layer of the main window: the table pane on the left and the
// right-hand column of four rows (operate pane, advert pane, player list,
// chat), the pane getters and the layout. The table is as wide as the rule
// object says; the right rows take the rule object's heights, 138 for the
// advert pane, and the chat the rest. UI thread only.
#include "shell/CGameFrameWnd.h"

#include <QRect>
#include <array>

class CAdHistoryView;
class CGameRule;
class CMJGameApp;
class CMJOperateView;

class CMJGameFrameWnd : public CGameFrameWnd {
public:
    static constexpr int kAdvertPaneHeight = 138;

    explicit CMJGameFrameWnd(CMJGameApp &app);

    CZQGameTableView *GetTableView() override { return m_pTable; }
    // None while the small chat stands in for the chat pane.
    CGameChatViewvok *GetChatView() override;
    CPlayerView *GetPlayerView() override { return m_pPlayers; }
    CAdHistoryView *GetAdvertView() const { return m_pAdvert; }
    CMJOperateView *GetOperateView() const { return m_pOperate; }
    CGameRule *GetGameRule() const;

    // The panes' rectangles in the central widget for its width and height:
    // table, operate, advert, players, chat.
    std::array<QRect, 5> ComputePaneRects(int nWidth, int nHeight) const;

protected:
    bool eventFilter(QObject *pObject, QEvent *pEvent) override;
    void LayoutPanes();
    CMJGameApp &GetMJApp() const { return m_mjApp; }

    CMJGameApp &m_mjApp;
    QWidget *m_pCentral = nullptr;
    CZQGameTableView *m_pTable = nullptr;
    CMJOperateView *m_pOperate = nullptr;
    CAdHistoryView *m_pAdvert = nullptr;
    CPlayerView *m_pPlayers = nullptr;
    CGameChatViewvok *m_pChat = nullptr;
};
