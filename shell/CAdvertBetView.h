#pragma once
// The tabbed advert and hand-score pane: a self-drawn strip of two tabs
// (advert, scores) over an advert page and a score list with one column per
// hand, newest first, next to the running total by chair. Hovering a tab
// switches to it; a hover on the score tab starts window timer 1, which
// brings the advert back once its page has loaded and the mouse is outside
// the pane, a configured number of times. This program's frame does not
// create it. UI thread only.
#include "controls/CColumnListCtrl.h"
#include "platform/qt/SystemColors.h"
#include "shell/CAdvertHtmlCtrl.h"
#include "shell/CGameFormView.h"

#include <QFont>
#include <QPointer>
#include <QPolygon>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class IAdvertPaneApp;
class ICursorPosition;
struct UserRecord;

class CAdvertBetView : public CGameFormView {
public:
    static constexpr int kChairCount = 4;
    static constexpr uint32_t kReturnTimerId = 1;
    static constexpr int kHandColumnWidth = 75;
    // The hand-end message: chair amounts as 32-bit words 72-75 (points) and
    // 80-83 (silver); nothing shorter than word 83 is read.
    static constexpr size_t kPointsWord = 72;
    static constexpr size_t kSilverWord = 80;
    static constexpr size_t kMinHandEndBytes = (kSilverWord + kChairCount) * 4;

    struct HandRecord {
        int32_t nHand;
        std::array<int32_t, kChairCount> amounts;
    };

    // Builds its children at once (its initial update) with the application
    // given, which must outlive the pane; null means the process's. Without a loader the browser fetches through Qt Network.
    explicit CAdvertBetView(QWidget *pParent = nullptr, IAdvertPaneApp *pApp = nullptr,
                            std::unique_ptr<IHtmlLoader> pLoader = nullptr);
    ~CAdvertBetView() override;

    // Not owned; the real cursor unless a test sets another.
    void SetCursorPosition(const ICursorPosition *pCursor);

    virtual void DrawTabs(QPainter &painter);
    virtual void AddTab(const std::string &strLabel);
    virtual int HitTestTab(int x, int y) const;
    virtual void SetTabHeight(int h) { m_nTabHeight = h; }
    virtual void Init();
    virtual void ResetScores();
    // The hand-end message with its length.
    virtual void AddHandScores(std::span<const uint8_t> message);
    virtual void AddUserRow(const UserRecord &record);
    virtual void RemoveUserRow(const UserRecord &record);
    virtual void RefillSeatRows();

    // The region tab nIndex is hit-tested by; empty for no such tab.
    QPolygon GetTabPolygon(int nIndex) const;
    int GetCurrentTab() const { return m_nCurTab; }
    int GetTabHeight() const { return m_nTabHeight; }
    int GetReturnSeconds() const { return m_nReturnSeconds; }
    int GetReturnsLeft() const { return m_nReturnsLeft; }
    platform::COLORREF GetSelColor() const { return m_crSel; }
    platform::COLORREF GetUnSelColor() const { return m_crUnSel; }
    int64_t GetTotal(int nChair) const;
    const std::vector<HandRecord> &GetHandRecords() const { return m_hands; }
    CAdvertHtmlCtrl *GetBrowser() const { return m_pBrowser; }
    CColumnListCtrl *GetScoreList() const { return m_pScores; }

    // The mouse at a point of the pane.
    void OnMouseMove(const QPoint &point);

    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                std::unique_ptr<platform::MessagePayload> payload) override;
    void OnTimer(uint32_t nIDEvent) override;

protected:
    void OnLayout() override;
    void paintEvent(QPaintEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;

private:
    void OnInitialUpdate(std::unique_ptr<IHtmlLoader> pLoader);
    void OnGameStart(std::unique_ptr<platform::MessagePayload> payload);
    void ShowCurrentPage();
    void StartReturnTimer();
    bool IsCursorInside() const;
    std::string GetIniPath() const;

    QPointer<CColumnListCtrl> m_pScores;
    QPointer<CAdvertHtmlCtrl> m_pBrowser;
    int m_nCurTab = 1;
    int m_nRowHeight = 24;
    int m_nReturnSeconds = 5;
    int m_nReturnsLeft = 3;
    // Summed in 64 bits: the hands' amounts come from the server.
    std::array<int64_t, kChairCount> m_totals{};
    std::vector<HandRecord> m_hands;
    int m_nTabHeight = 20;
    QFont m_fontNormal;
    QFont m_fontBold;
    platform::COLORREF m_crSel = 0x78AC54;
    platform::COLORREF m_crUnSel = 0x437401;
    std::vector<int> m_tabWidths;
    std::vector<std::string> m_tabLabels;

    IAdvertPaneApp *m_pApp;
    const ICursorPosition *m_pCursor = nullptr;
};
