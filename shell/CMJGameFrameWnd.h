#pragma once
// The mahjong layer of the main window: two skin splitters, the outer one
// with the table pane on the left, the right one with four rows (operate
// pane, advert pane, player list, chat), and the pane getters. The table is
// as wide as the rule object says; the right rows take the rule object's
// heights, 138 for the advert pane, and the chat the rest. A window whose
// width changes gives the table its share of the new width again. Neither a
// drag nor a resize takes the table below the width the game needs for its
// widest row, or the right-hand column below what the operate pane needs for
// its buttons; where the window has no room for both, the table gives way.
// UI thread only.
#include "controls/CSkinSplitterWnd.h"
#include "shell/CGameFrameWnd.h"

class CAdHistoryView;
class CAdvertBetView;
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
    // The tabbed advert and hand-score pane in the advert cell; none here,
    // where that cell holds the plain score pane.
    virtual CAdvertBetView *GetBetView() const { return nullptr; }
    CGameRule *GetGameRule() const;

    CSkinSplitterWnd *GetOuterSplitter() const { return m_pOuter; }
    CSkinSplitterWnd *GetRightSplitter() const { return m_pRight; }
    // The sizes the rule object gives (the screen may have changed), laid
    // out again.
    void ApplyPaneSizes();
    // The narrowest table pane the game can show its rows in; 0: any.
    void SetLeastTableWidth(int nWidth);

    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                std::unique_ptr<platform::MessagePayload> payload) override;

protected:
    // The splitters' bar pictures, the operate, advert and table panes' skin
    // pictures, all from the current skin.
    void LoadSkinBitmaps() override;
    // The two splitters with the panes in their cells; false when one failed.
    bool CreateSplitters(QWidget *pTable, QWidget *pOperate, QWidget *pAdvert, QWidget *pPlayers, QWidget *pChat);
    CMJGameApp &GetMJApp() const { return m_mjApp; }
    void resizeEvent(QResizeEvent *pEvent) override;

    CMJGameApp &m_mjApp;
    CSkinSplitterWnd *m_pOuter = nullptr;
    CSkinSplitterWnd *m_pRight = nullptr;
    CZQGameTableView *m_pTable = nullptr;
    CMJOperateView *m_pOperate = nullptr;
    CAdHistoryView *m_pAdvert = nullptr;
    CPlayerView *m_pPlayers = nullptr;
    CGameChatViewvok *m_pChat = nullptr;

private:
    // The least widths of the table pane and of the right-hand column into
    // the outer splitter's columns, laid out again.
    void HoldPaneWidths();

    int m_nLeastTableWidth = 0;
};
