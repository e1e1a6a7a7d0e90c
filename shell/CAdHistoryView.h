#pragma once
// The advert and score pane of the main window's right column: a two-tab
// strip over an advert page (tab 0, the resting state) and a score board of
// the four chairs (tab 1: name, last hand, running total). Opening the board
// starts window timer 1001; the pane returns to the advert once the board is
// shown and the mouse is outside the pane at a tick. Amounts are kept by
// chair. The start message brings the advert address. UI thread only.
#include "controls/CColumnListCtrl.h"
#include "controls/CCustomTabCtrl.h"
#include "controls/page/CHtmlCtrl.h"
#include "shell/CGameFormView.h"

#include <QFont>
#include <QPointer>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

class IAdvertPaneApp;
class ICursorPosition;
class QPixmap;

class CAdHistoryView : public CGameFormView {
public:
    static constexpr int kChairCount = 4;
    static constexpr uint32_t kTabCtrlId = 1096;
    static constexpr uint32_t kReturnTimerId = 1001;
    static constexpr uint32_t kReturnPeriodMs = 5000;
    static constexpr int kTabStripHeight = 24;
    static constexpr int kScoreRowHeight = 22;
    // The smallest font the board steps down to for large amounts.
    static constexpr int kMinScorePixels = 9;

    // The pane builds its children at once (its initial update). Without a
    // loader the browser fetches through Qt Network.
    explicit CAdHistoryView(QWidget *pParent = nullptr, std::unique_ptr<IHtmlLoader> pLoader = nullptr);
    ~CAdHistoryView() override;

    // Not owned; null goes back to the process's application.
    void SetAdvertApp(IAdvertPaneApp *pApp);
    // Not owned; the real cursor unless a test sets another.
    void SetCursorPosition(const ICursorPosition *pCursor);

    virtual void ApplySkin();
    void RefillScoreNames(int nResetTotals);
    // The amount joins the chair's total in 64 bits: a server's amounts
    // summed over hands pass what a 32-bit word holds, and the board shows
    // the true sum.
    void AddHandScore(int nChair, int nAmount);
    // The last-hand amounts and running totals by chair, as a client that
    // joins a running table gets them; rows already listed show them.
    void SetScores(const std::array<int, kChairCount> &lastHand, const std::array<int, kChairCount> &totals);
    std::string GetScoreRowName(int nRow) const;
    void ShowPage(int nPage);

    int GetShownPage() const { return m_nShownPage; }
    int GetLastHand(int nChair) const;
    int64_t GetTotal(int nChair) const;
    // The address the last start message brought.
    const std::string &GetAdvertUrl() const { return m_strAdvertUrl; }
    CHtmlCtrl *GetBrowser() const { return m_pBrowser; }
    CCustomTabCtrl *GetTabCtrl() const { return m_pTabs; }
    CColumnListCtrl *GetScoreList() const { return m_pScores; }
    const QPixmap *GetSkinBackground() const { return m_pSkinBackground; }

    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                std::unique_ptr<platform::MessagePayload> payload) override;
    void OnTimer(uint32_t nIDEvent) override;

protected:
    void OnLayout() override;
    void paintEvent(QPaintEvent *pEvent) override;

private:
    void OnInitialUpdate(std::unique_ptr<IHtmlLoader> pLoader);
    void CreateTabs();
    void CreateScoreList();
    void FitScoreRows();
    // The amounts whole, the names in what is left.
    void FitScoreColumns();
    platform::LRESULT OnTabNotify(const TabNotifyRecord &record);
    void OnGameStart(std::unique_ptr<platform::MessagePayload> payload);
    bool IsCursorInside() const;
    void WriteScoreRows();

    QPointer<CHtmlCtrl> m_pBrowser;
    QPointer<CCustomTabCtrl> m_pTabs;
    QPointer<CColumnListCtrl> m_pScores;
    int m_nShownPage = 0;
    std::array<std::string, kChairCount> m_seatNames;
    std::array<int, kChairCount> m_lastHand{};
    std::array<int64_t, kChairCount> m_totals{};
    QFont m_boardFont;
    const QPixmap *m_pSkinBackground = nullptr;

    IAdvertPaneApp *m_pApp = nullptr;
    const ICursorPosition *m_pCursor = nullptr;
    std::string m_strAdvertUrl;
};
