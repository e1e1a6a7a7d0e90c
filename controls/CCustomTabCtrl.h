#pragma once
// An owner-drawn strip of trapezoid tabs that overlap by half their height,
// with scroll buttons when the tabs do not fit, an optional close button,
// multiple highlighting, in-place label editing and four orientations. Every
// click and change goes to the parent's handler as a TabNotifyRecord.
//
// Layout works in a horizontal strip W wide and H high: the client area, or
// for the vertical orientations the client area turned by 90 degrees
// (W = client height). Labels are GBK, at most 29 bytes (30 through the
// in-place edit). Widths come from a measuring function (the widgets' fonts
// unless a test sets another) and time from an injected clock; the scroll
// repeat runs on window timer 1 of this control's handle. UI thread only.
#include "controls/CTabItem.h"
#include "controls/TabNotifyRecord.h"
#include "platform/TickClock.h"
#include "platform/qt/MessageLayer.h"

#include <QFont>
#include <QLineEdit>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QPixmap;

class CCustomTabCtrl : public QWidget, public platform::MessageTarget {
public:
    // Style bits.
    static constexpr uint32_t kStyleFixedWidth = 0x0001;
    static constexpr uint32_t kStyleFourButtons = 0x0002;
    static constexpr uint32_t kStyleAutoHideButtons = 0x0004;
    static constexpr uint32_t kStyleMultiHighlight = 0x0010;
    static constexpr uint32_t kStyleEditLabels = 0x0020;
    static constexpr uint32_t kStyleCloseButton = 0x0100;
    static constexpr uint32_t kStyleButtonsAfter = 0x0200;
    static constexpr uint32_t kStyleTop = 0x0400;
    static constexpr uint32_t kStyleVertical = 0x0800;

    // Hit codes; item indexes are 0 and up.
    static constexpr int kHitFirstButton = -1;
    static constexpr int kHitLeftButton = -2;
    static constexpr int kHitRightButton = -3;
    static constexpr int kHitLastButton = -4;
    static constexpr int kHitCloseButton = -5;
    static constexpr int kHitNowhere = -6;

    // Notification codes.
    static constexpr int kNotifyClick = -2;
    static constexpr int kNotifyDoubleClick = -3;
    static constexpr int kNotifyRightClick = -5;
    static constexpr int kNotifyRightDoubleClick = -6;
    static constexpr int kNotifySelChange = 0;
    static constexpr int kNotifyHighlightChange = 1;
    static constexpr int kNotifyLabelUpdate = 4;

    // Results.
    static constexpr int kOk = 0;
    static constexpr int kErrorOutOfMemory = -1;
    static constexpr int kErrorIndexOutOfRange = -2;
    static constexpr int kErrorNoEditLabelStyle = -3;
    static constexpr int kErrorNoMultiHighlightStyle = -4;
    static constexpr int kErrorItemNotSelected = -5;
    static constexpr int kErrorAlreadyEditing = -6;
    static constexpr int kErrorTextTooLong = -7;
    static constexpr int kErrorEditNotSupported = -10;

    static constexpr size_t kMaxLabelBytes = 29;
    static constexpr size_t kMaxEditBytes = 30;
    static constexpr uint32_t kRepeatTimerId = 1;
    static constexpr uint32_t kRepeatTickMs = 100;
    static constexpr uint32_t kRepeatDelayMs = 250;

    enum Button { kFirst = 0, kLeft, kRight, kLast, kClose, kButtonCount };
    enum ButtonState { kHidden = 0, kNormal = 1, kHot = 2, kPressed = 3 };
    // Layout actions.
    enum Action {
        kActionScrollLeft = 0,
        kActionScrollRight = 1,
        kActionEnsureVisible = 2,
        kActionFit = 3,
        kActionFirst = 4,
        kActionLast = 5,
        kActionEdit = 6,
        kActionClose = 7,
    };

    // Returns what the parent answers; only the label update reads it.
    using NotifyHandler = std::function<platform::LRESULT(const TabNotifyRecord &)>;
    using TextMeasure = std::function<QSize(const QFont &, std::string_view)>;

    explicit CCustomTabCtrl(QWidget *pParent = nullptr);
    ~CCustomTabCtrl() override;

    void SetDlgCtrlID(uint32_t nId) { m_nCtrlId = nId; }
    void SetNotifyHandler(NotifyHandler handler) { m_notify = std::move(handler); }
    void SetTextMeasure(TextMeasure measure);
    void SetClock(const platform::IClock *pClock);

    // The skin's "OperateBK" as the tiled background; the skin library keeps
    // owning it.
    void LoadSkinBackground();
    void SetBackground(const QPixmap *pBitmap);

    int InsertItem(int nIndex, const std::string &strLabel, uint32_t dwData);
    int SetItemData(int nIndex, uint32_t dwData);
    int SetCurSel(int nIndex);
    bool ModifyStyle(uint32_t dwRemove, uint32_t dwAdd);
    int EditLabel(int nIndex, bool bReleaseCapture);
    // The point in client coordinates.
    int HitTest(const QPoint &point) const;

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    int GetCurSel() const { return m_nSelected; }
    int GetFirstVisible() const { return m_nFirstVisible; }
    uint32_t GetStyle() const { return m_dwStyle; }
    const CTabItem *GetItem(int nIndex) const;
    int GetButtonState(Button eButton) const { return m_buttonStates[eButton]; }
    QLineEdit *GetEdit() const { return m_pEdit; }
    QSize GetStripSize() const;

    // Paints the strip (not turned) into a painter of the strip's size.
    void DrawStrip(QPainter &painter) const;

    void OnTimer(uint32_t nIDEvent) override;
    // Decides for the application-wide filter what happens to an event while
    // a label is edited: true drops it.
    bool FilterEditEvent(QObject *pReceiver, QEvent *pEvent);

protected:
    void paintEvent(QPaintEvent *pEvent) override;
    void resizeEvent(QResizeEvent *pEvent) override;
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void leaveEvent(QEvent *pEvent) override;

private:
    bool IsTop() const { return (m_dwStyle & kStyleTop) != 0; }
    bool IsVertical() const { return (m_dwStyle & kStyleVertical) != 0; }
    bool AreButtonsAfter() const { return (m_dwStyle & kStyleButtonsAfter) != 0; }
    QPoint ToStrip(const QPoint &client) const;
    int HitTestStrip(const QPoint &point) const;

    // Layout.
    void RecalcLayout(Action eAction, int nIndex);
    int Measure();
    void Place();
    void FitToEnd();
    void EnsureVisible(int nIndex);
    void MakeShape(CTabItem &item) const;
    int GetButtonWidth() const;
    int GetButtonAreaWidth() const;
    int GetLastTabRight() const;
    QRect GetButtonRect(Button eButton, bool bHitArea) const;
    void RunButtonAction(Button eButton);

    // Clicks and selection.
    void ProcessLeftDown(const QPoint &client, int nHit, bool bCtrl);
    int SelectItem(int nIndex, bool bByMouse);
    int HighlightStep(int nIndex, bool bCtrl, bool bByMouse);
    void ResetButtons();
    platform::LRESULT Notify(int nCode, int nItem, const QPoint &client);

    // Label editing.
    void PositionEdit();
    void OnEditUpdate();
    bool TryCommitEdit();
    void CancelEdit();
    void DestroyEdit();

    // Painting.
    void DrawItem(QPainter &painter, const CTabItem &item, const QFont &font) const;
    void DrawButtons(QPainter &painter) const;
    void DrawBaseLine(QPainter &painter) const;

    std::vector<std::unique_ptr<CTabItem>> m_items;
    int m_nSelected = -1;
    int m_nFirstVisible = 0;
    std::array<int, kButtonCount> m_buttonStates{};
    int m_nPressedCode = kHitNowhere;
    uint32_t m_dwLastRepeat = 0;
    const QPixmap *m_pBackground = nullptr;
    uint32_t m_dwStyle = 0;
    uint32_t m_nCtrlId = 0;
    QFont m_fontNormal;
    QFont m_fontBold;
    TextMeasure m_measure;
    const platform::IClock *m_pClock = nullptr;
    NotifyHandler m_notify;
    // Where the tabs start and the right limit they must end within.
    int m_nStartOffset = 0;
    int m_nLimit = 0;

    QPointer<QLineEdit> m_pEdit;
    QObject *m_pEditFilter = nullptr;
    std::string m_strLabelBeforeEdit;
};
