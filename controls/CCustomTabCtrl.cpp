/*
 * Runs a strip of slanted, overlapping tabs with optional scroll and close buttons, horizontal or
 * vertical. Geometry is computed in strip coordinates, where the length is the width, and mouse
 * points are turned into them by ToStrip. RecalcLayout settles which buttons show, derives the
 * start offset and limit for the tabs, and has Place measure, shift and shape them from
 * m_nFirstVisible; hit testing reads the resulting regions. A left press goes through HitTest to
 * ProcessLeftDown, which scrolls, selects or highlights and then notifies the owner. Code that
 * changes tabs, style or size must lay out again before the rectangles are used.
 */
#include "controls/CCustomTabCtrl.h"

#include "controls/CSkinBitmaps.h"
#include "controls/ControlDrawing.h"
#include "controls/ControlText.h"

#include "platform/qt/TimerService.h"
#include "platform/qt/WidgetFonts.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>

namespace {

// The buttons from the strip's start, with buttons before the tabs; with
// buttons after them the close button moves to the very end.
constexpr CCustomTabCtrl::Button kOrderBefore[] = {CCustomTabCtrl::kClose, CCustomTabCtrl::kFirst,
                                                   CCustomTabCtrl::kLeft, CCustomTabCtrl::kRight,
                                                   CCustomTabCtrl::kLast};
constexpr CCustomTabCtrl::Button kOrderAfter[] = {CCustomTabCtrl::kFirst, CCustomTabCtrl::kLeft,
                                                  CCustomTabCtrl::kRight, CCustomTabCtrl::kLast,
                                                  CCustomTabCtrl::kClose};
// Hit testing always tries the close button first.
constexpr CCustomTabCtrl::Button kHitOrder[] = {CCustomTabCtrl::kClose, CCustomTabCtrl::kFirst,
                                                CCustomTabCtrl::kLeft, CCustomTabCtrl::kRight,
                                                CCustomTabCtrl::kLast};

// Maps buttons to negative codes so that 0 and up stay free for tab indices: button value 0 gives
// -1, value 1 gives -2. ProcessLeftDown reverses it with -nHit - 1.
int ButtonHitCode(CCustomTabCtrl::Button eButton)
{
    return -(static_cast<int>(eButton) + 1);
}

bool IsScrollButtonCode(int nHit)
{
    // The scroll buttons' codes are contiguous and negative, so the last button is the lower
    // bound. The close button lies outside and is tested separately.
    return nHit >= CCustomTabCtrl::kHitLastButton && nHit <= CCustomTabCtrl::kHitFirstButton;
}

}  // namespace

CCustomTabCtrl::CCustomTabCtrl(QWidget *pParent) : QWidget(pParent), platform::MessageTarget(this)
{
    platform::LogFont logFont = platform::GetDefaultGuiLogFont();
    m_fontNormal = platform::CreateFontIndirect(logFont);
    logFont.lfWeight = platform::kLogFontBold;
    m_fontBold = platform::CreateFontIndirect(logFont);
    m_measure = [](const QFont &font, std::string_view text) { return GetTextSize(font, text); };
    m_pClock = &platform::GetRealClock();
    // Without tracking, Qt reports moves only while a button is held, and the hot state in
    // mouseMoveEvent would not appear.
    setMouseTracking(true);
    // Qt does not erase the background for this widget, so painting has to cover the whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CCustomTabCtrl::~CCustomTabCtrl()
{
    // A scroll button may still be held when the control goes, so the repeat timer is stopped
    // here.
    platform::KillTimer(GetHandle(), kRepeatTimerId);
    DestroyEdit();
}

// The function must be callable: with tabs present, the layout below calls it at once, as their
// widths depend on it.
void CCustomTabCtrl::SetTextMeasure(TextMeasure measure)
{
    m_measure = std::move(measure);
    RecalcLayout(kActionFit, m_nSelected);
}

// The pointer is kept, so the clock must outlive its use here; null returns to the real clock.
void CCustomTabCtrl::SetClock(const platform::IClock *pClock)
{
    m_pClock = pClock != nullptr ? pClock : &platform::GetRealClock();
}

void CCustomTabCtrl::LoadSkinBackground()
{
    SetBackground(CSkinBitmaps::Instance().GetBitmapRes("OperateBK"));
}

void CCustomTabCtrl::SetBackground(const QPixmap *pBitmap)
{
    // The pixmap is referenced, not copied, and must stay alive while it is set.
    m_pBackground = pBitmap;
    update();
}

// Null for an index out of range, which lets Notify and EnsureVisible take hit codes and "no
// selection" as they come.
const CTabItem *CCustomTabCtrl::GetItem(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetItemCount())
        return nullptr;
    return m_items[static_cast<size_t>(nIndex)].get();
}

QSize CCustomTabCtrl::GetStripSize() const
{
    return IsVertical() ? QSize(height(), width()) : QSize(width(), height());
}

// A vertical strip runs from the bottom up: with a height of 200, the client point (5, 150)
// becomes (50, 5).
QPoint CCustomTabCtrl::ToStrip(const QPoint &client) const
{
    return IsVertical() ? QPoint(height() - client.y(), client.x()) : client;
}

int CCustomTabCtrl::InsertItem(int nIndex, const std::string &strLabel, uint32_t dwData)
{
    // The count itself is a valid index and appends.
    if (nIndex < 0 || nIndex > GetItemCount())
        return kErrorIndexOutOfRange;
    if (strLabel.size() > kMaxLabelBytes)
        return kErrorTextTooLong;
    auto pItem = std::make_unique<CTabItem>();
    pItem->strLabel = strLabel;
    pItem->dwData = dwData;
    m_items.insert(m_items.begin() + nIndex, std::move(pItem));
    // The selection stays with its tab: with tab 2 selected, inserting at 1 or 2 makes it 3,
    // inserting at 3 leaves it. A negative value, no selection, is unaffected.
    if (m_nSelected >= nIndex)
        ++m_nSelected;
    RecalcLayout(kActionFit, m_nSelected);
    update();
    return nIndex;
}

int CCustomTabCtrl::SetItemData(int nIndex, uint32_t dwData)
{
    if (nIndex < 0 || nIndex >= GetItemCount())
        return kErrorIndexOutOfRange;
    m_items[static_cast<size_t>(nIndex)]->dwData = dwData;
    return kOk;
}

int CCustomTabCtrl::SetCurSel(int nIndex)
{
    // Sends no notification; the change notice comes from ProcessLeftDown, for mouse input.
    return SelectItem(nIndex, false);
}

bool CCustomTabCtrl::ModifyStyle(uint32_t dwRemove, uint32_t dwAdd)
{
    // Both tests compare against the old style, so they must run before m_dwStyle changes. Losing
    // multi-highlight clears the marks; gaining it marks the selected tab, which keeps the
    // selection among the highlighted tabs.
    if ((dwRemove & kStyleMultiHighlight) && (m_dwStyle & kStyleMultiHighlight)) {
        for (auto &pItem : m_items)
            pItem->bHighlighted = false;
    }
    if ((dwAdd & kStyleMultiHighlight) && !(m_dwStyle & kStyleMultiHighlight) && m_nSelected >= 0)
        m_items[static_cast<size_t>(m_nSelected)]->bHighlighted = true;
    // A bit given in both masks ends up set, since the addition comes after the removal.
    m_dwStyle = (m_dwStyle & ~dwRemove) | dwAdd;
    RecalcLayout(kActionFit, m_nSelected);
    update();
    return true;
}

// --- layout ---------------------------------------------------------------

int CCustomTabCtrl::GetButtonWidth() const
{
    // Follows the strip's height: 20 gives 17. Strips of 3 pixels or less give 0.
    return std::max(0, GetStripSize().height() - 3);
}

int CCustomTabCtrl::GetButtonAreaWidth() const
{
    // Hidden buttons take no room. At height 20, five shown buttons need 17 * 5 + 3 = 88 pixels;
    // with none shown the 3 pixels of margin go too.
    const int nShown = static_cast<int>(std::count_if(m_buttonStates.begin(), m_buttonStates.end(),
                                                      [](int nState) { return nState != kHidden; }));
    return nShown == 0 ? 0 : GetButtonWidth() * nShown + 3;
}

int CCustomTabCtrl::GetLastTabRight() const
{
    // Relative to 0 after Measure, but in final strip position after Place, so the meaning depends
    // on which ran last.
    return m_items.empty() ? 0 : m_items.back()->rcTab.right;
}

// Widths in the bold font, placed from 0: each tab starts where the previous
// one's right edge minus H/2 lies. Returns the last tab's right edge.
int CCustomTabCtrl::Measure()
{
    const int nHeight = GetStripSize().height();
    const int nTop = IsTop() ? 0 : 1;
    const int nBottom = IsTop() ? nHeight - 2 : nHeight - 1;
    int nFixed = 0;
    // With fixed widths, the widest label sets the width of all tabs.
    if (m_dwStyle & kStyleFixedWidth) {
        for (const auto &pItem : m_items)
            nFixed = std::max(nFixed, m_measure(m_fontBold, pItem->strLabel).width());
    }
    int x = 0;
    for (const auto &pItem : m_items) {
        const int w = (m_dwStyle & kStyleFixedWidth) ? nFixed : m_measure(m_fontBold, pItem->strLabel).width();
        // The height is added to the text for the two slants. At H = 20 and a 50-pixel label the
        // first tab spans 0 to 74, its text 10 to 64, and the next tab starts at 74 - 10 = 64.
        pItem->rcTab = TabRect{x, nTop, x + nHeight + w + 4, nBottom};
        pItem->rcText = TabRect{x + nHeight / 2, nTop, x + nHeight / 2 + w + 4, nBottom};
        x = pItem->rcTab.right - nHeight / 2;
    }
    return GetLastTabRight();
}

void CCustomTabCtrl::Place()
{
    // Starts from fresh positions, so calling Place repeatedly does not add up shifts.
    Measure();
    const int nCount = GetItemCount();
    if (nCount == 0)
        return;
    m_nFirstVisible = std::clamp(m_nFirstVisible, 0, nCount - 1);
    const int nHeight = GetStripSize().height();
    // Brings the first visible tab to the start offset. With tabs starting at 0, 64, 128 and 192,
    // first visible 2 and offset 0, the shift is -128: tab 2 lands at 0 and tab 3 at 64.
    const int nShift = m_nStartOffset - m_items[static_cast<size_t>(m_nFirstVisible)]->rcTab.left;
    for (int i = 0; i < nCount; ++i) {
        CTabItem &item = *m_items[static_cast<size_t>(i)];
        if (i < m_nFirstVisible - 1) {
            item.eShape = TabShape::Hidden;
            item.rcText = TabRect{};
        } else if (i == m_nFirstVisible - 1) {
            // The tab just before the first visible one is reduced to a sliver half a height wide,
            // filling the corner beside that tab's slant. It can still be clicked to scroll back.
            item.rcTab = TabRect{0, 1, nHeight / 2, nHeight - 1};
            item.rcTab.Offset(AreButtonsAfter() ? 0 : m_nStartOffset, 0);
            item.rcText = TabRect{};
            item.eShape = item.bSelected ? TabShape::SliverSelected : TabShape::Sliver;
        } else {
            item.rcTab.Offset(nShift, 0);
            item.rcText.Offset(nShift, 0);
            // A cut tab gives up its lower right corner to the next tab's slant; the selected tab
            // and the last one keep theirs.
            item.eShape = item.bSelected || i == nCount - 1 ? TabShape::Full : TabShape::Cut;
        }
        MakeShape(item);
    }
}

// Builds the outline and the region used for hit testing from rcTab and eShape, both of which
// Place must have set. Hidden tabs get neither. The slivers repeat their last point so that their
// polygons also have six points.
void CCustomTabCtrl::MakeShape(CTabItem &item) const
{
    item.polygon.clear();
    item.region = QRegion();
    if (item.eShape == TabShape::Hidden)
        return;
    const int L = item.rcTab.left, T = item.rcTab.top, R = item.rcTab.right, B = item.rcTab.bottom;
    const int h = B - T;
    const int nMid = h / 2;  // counted from the strip's top
    const bool bUp = IsTop();
    QPolygon &p = item.polygon;
    switch (item.eShape) {
    case TabShape::SliverSelected:
        p = bUp ? QPolygon({{L, B + 1}, {L, T}, {L + h / 2, B + 1}, {L + h / 2, B + 1}, {L + h / 2, B + 1}, {L + h / 2, B + 1}})
                : QPolygon({{L, T}, {L, B}, {L + h / 2, T}, {L + h / 2, T}, {L + h / 2, T}, {L + h / 2, T}});
        break;
    case TabShape::Sliver:
        p = bUp ? QPolygon({{L, B + 1}, {L + h / 4, nMid}, {L, T}, {L, T}, {L, T}, {L, T}})
                : QPolygon({{L, T}, {L + h / 4, nMid}, {L, B}, {L, B}, {L, B}, {L, B}});
        break;
    default: {
        // For a top tab with rectangle (0, 0, 74, 18), h is 18 and the points are (0,19), (4,9),
        // (9,0), (65,0), (70,9) and (74,19); when cut, the last one is (65,19).
        const bool bCut = item.eShape == TabShape::Cut;
        if (bUp)
            p = QPolygon({{L, B + 1}, {L + h / 4, nMid}, {L + h / 2, T}, {R - h / 2, T}, {R - h / 4, nMid},
                          bCut ? QPoint(R - h / 2, B + 1) : QPoint(R, B + 1)});
        else
            p = QPolygon({{L, T}, {L + h / 4, nMid}, {L + h / 2, B}, {R - h / 2, B}, {R - h / 4, nMid},
                          bCut ? QPoint(R - h / 2, T) : QPoint(R, T)});
        break;
    }
    }
    item.region = QRegion(p, Qt::WindingFill);
}

// Recomputes the layout and then applies one action to the scroll position. nIndex matters only to
// kActionEnsureVisible.
void CCustomTabCtrl::RecalcLayout(Action eAction, int nIndex)
{
    const int nWidth = GetStripSize().width();
    int &nClose = m_buttonStates[kClose];
    // max() raises a hidden button to normal but keeps a hot or pressed one, so a layout during a
    // press does not release the button.
    nClose = (m_dwStyle & kStyleCloseButton) ? std::max(nClose, int(kNormal)) : kHidden;
    const int nTotal = Measure();
    const int nCloseWidth = nClose != kHidden ? GetButtonWidth() + 3 : 0;
    // With auto-hide, the scroll buttons go when there are fewer than two tabs or the tabs fit
    // beside the close button. At width 200 and height 20 the close button takes 20, so two tabs
    // ending at 138 fit within 180, while three ending at 202 do not.
    if ((m_dwStyle & kStyleAutoHideButtons) && (GetItemCount() < 2 || nTotal <= nWidth - nCloseWidth)) {
        for (Button eButton : {kFirst, kLeft, kRight, kLast})
            m_buttonStates[eButton] = kHidden;
        // Everything fits, so the scroll position is reset, and of the actions only the edit box
        // still needs work.
        m_nFirstVisible = 0;
        m_nStartOffset = AreButtonsAfter() ? 0 : nCloseWidth;
        m_nLimit = AreButtonsAfter() ? nWidth - nCloseWidth : nWidth;
        Place();
        if (eAction == kActionEdit)
            PositionEdit();
        return;
    }
    for (Button eButton : {kLeft, kRight})
        m_buttonStates[eButton] = std::max(m_buttonStates[eButton], int(kNormal));
    for (Button eButton : {kFirst, kLast})
        m_buttonStates[eButton] = (m_dwStyle & kStyleFourButtons) ? std::max(m_buttonStates[eButton], int(kNormal)) : kHidden;
    // Has to follow the button states above, because it counts the shown buttons.
    const int nArea = GetButtonAreaWidth();
    m_nStartOffset = AreButtonsAfter() ? 0 : nArea;
    m_nLimit = AreButtonsAfter() ? nWidth - nArea : nWidth;
    // The actions below compare tab edges with the limit, so the tabs must already be in their
    // final positions.
    Place();
    const int nCount = GetItemCount();
    switch (eAction) {
    case kActionScrollLeft:
        if (m_nFirstVisible > 0) {
            --m_nFirstVisible;
            Place();
        }
        break;
    case kActionScrollRight:
        // Stops once the last tab ends within the limit, or when it is itself the first visible
        // one.
        if (GetLastTabRight() > m_nLimit && m_nFirstVisible < nCount - 1) {
            ++m_nFirstVisible;
            Place();
        }
        break;
    case kActionEnsureVisible:
        EnsureVisible(nIndex);
        break;
    case kActionFirst:
        m_nFirstVisible = 0;
        Place();
        break;
    case kActionLast:
        // Starts from the last tab alone, then FitToEnd brings back as many earlier tabs as fit.
        // max() covers the empty list.
        m_nFirstVisible = std::max(0, nCount - 1);
        Place();
        FitToEnd();
        break;
    case kActionEdit:
        PositionEdit();
        break;
    case kActionClose:
        // Places the tabs and removes none; the owner learns of the close button through
        // kNotifyClick.
        Place();
        break;
    default:
        FitToEnd();
        break;
    }
}

// Scrolls back while the last tab still ends within the limit, so no room
// is wasted at the end. A first visible tab whose last tab does not fit
// stays where it is.
void CCustomTabCtrl::FitToEnd()
{
    while (m_nFirstVisible > 0) {
        --m_nFirstVisible;
        Place();
        // The step just tried went too far. Undoing the index is not enough: the rectangles still
        // hold the failed try, so they are placed again.
        if (GetLastTabRight() > m_nLimit) {
            ++m_nFirstVisible;
            Place();
            break;
        }
    }
}

void CCustomTabCtrl::EnsureVisible(int nIndex)
{
    const CTabItem *pItem = GetItem(nIndex);
    if (pItem == nullptr)
        return;
    // A sliver is directly before the first visible tab, so one step back shows it whole.
    if (pItem->eShape == TabShape::Sliver || pItem->eShape == TabShape::SliverSelected) {
        --m_nFirstVisible;
        Place();
        return;
    }
    // Place updates the item in place, so pItem shows the new edges on each pass. Scrolling ends
    // when the tab fits or has become the first visible one, so a tab wider than the strip stops
    // at the start.
    while (m_nFirstVisible < nIndex && (pItem->eShape == TabShape::Full || pItem->eShape == TabShape::Cut) &&
           pItem->rcTab.right > m_nLimit && pItem->rcTab.left > m_nStartOffset) {
        ++m_nFirstVisible;
        Place();
    }
}

// The area of the buttons: one pixel of border, a slot of the button width
// per shown button, two pixels more. Hit areas span the strip's height; the
// drawn buttons lie one pixel inside.
QRect CCustomTabCtrl::GetButtonRect(Button eButton, bool bHitArea) const
{
    const QSize strip = GetStripSize();
    const int nButton = GetButtonWidth();
    const int nAreaLeft = AreButtonsAfter() ? strip.width() - GetButtonAreaWidth() : 0;
    int nSlot = 0;
    // Counts the shown buttons ahead of this one. At width 200 and height 20 with five buttons
    // after the tabs, the area starts at 200 - 88 = 112, and the right-scroll button in slot 2 at
    // 112 + 1 + 2 * 17 = 147.
    for (Button eOrdered : AreButtonsAfter() ? kOrderAfter : kOrderBefore) {
        if (eOrdered == eButton)
            break;
        if (m_buttonStates[eOrdered] != kHidden)
            ++nSlot;
    }
    const int x = nAreaLeft + 1 + nSlot * nButton;
    if (bHitArea)
        return QRect(x, 0, nButton, strip.height());
    return QRect(x, IsTop() ? 1 : 2, nButton, strip.height() - 2);
}

void CCustomTabCtrl::RunButtonAction(Button eButton)
{
    // Indexed by the Button value, so the order must match that enumeration.
    static constexpr Action kActions[] = {kActionFirst, kActionScrollLeft, kActionScrollRight, kActionLast,
                                          kActionClose};
    RecalcLayout(kActions[eButton], m_nSelected);
    update();
}

int CCustomTabCtrl::HitTest(const QPoint &point) const
{
    return HitTestStrip(ToStrip(point));
}

int CCustomTabCtrl::HitTestStrip(const QPoint &point) const
{
    // Buttons come before tabs because tabs beyond the limit can extend under the button area.
    for (Button eButton : kHitOrder) {
        if (m_buttonStates[eButton] != kHidden && GetButtonRect(eButton, true).contains(point))
            return ButtonHitCode(eButton);
    }
    for (int i = 0; i < GetItemCount(); ++i) {
        const CTabItem &item = *m_items[static_cast<size_t>(i)];
        if (item.eShape != TabShape::Hidden && item.region.contains(point))
            return i;
    }
    return kHitNowhere;
}

// --- clicks and selection -------------------------------------------------

platform::LRESULT CCustomTabCtrl::Notify(int nCode, int nItem, const QPoint &client)
{
    // For a button or an empty spot there is no item, and the item fields stay zero while nItem
    // carries the hit code. The result is the handler's, or 0 without one.
    TabNotifyRecord record{};
    record.hdr = TabNotifyHeader{GetHandle(), m_nCtrlId, nCode};
    record.nItem = nItem;
    if (const CTabItem *pItem = GetItem(nItem)) {
        WriteTextField(record.szLabel, pItem->strLabel);
        record.dwData = pItem->dwData;
        record.rcText = pItem->rcText;
        record.fSelected = pItem->bSelected;
        record.fHighlighted = pItem->bHighlighted;
    }
    record.x = client.x();
    record.y = client.y();
    return m_notify ? m_notify(record) : 0;
}

int CCustomTabCtrl::SelectItem(int nIndex, bool bByMouse)
{
    if (nIndex < 0 || nIndex >= GetItemCount())
        return kErrorIndexOutOfRange;
    // The flags change before the layout, since Place chooses the shapes by bSelected.
    if (m_nSelected >= 0 && m_nSelected < GetItemCount())
        m_items[static_cast<size_t>(m_nSelected)]->bSelected = false;
    m_nSelected = nIndex;
    m_items[static_cast<size_t>(nIndex)]->bSelected = true;
    // A click scrolls no further than needed to show the tab. A selection from code starts the
    // view at the tab, then fits back if room is left at the end.
    if (bByMouse) {
        RecalcLayout(kActionEnsureVisible, nIndex);
    } else {
        m_nFirstVisible = nIndex;
        RecalcLayout(kActionFit, nIndex);
    }
    update();
    // Runs after m_nSelected is updated, because it exempts the selected tab. Without the
    // multi-highlight style it does nothing, and the returned error is of no interest here.
    HighlightStep(nIndex, false, bByMouse);
    return kOk;
}

int CCustomTabCtrl::HighlightStep(int nIndex, bool bCtrl, bool bByMouse)
{
    if (!(m_dwStyle & kStyleMultiHighlight))
        return kErrorNoMultiHighlightStyle;
    if (nIndex < 0 || nIndex >= GetItemCount())
        return kErrorIndexOutOfRange;
    // The marks describe this step alone; ProcessLeftDown reads them afterwards to send one notice
    // per changed tab.
    for (auto &pItem : m_items)
        pItem->bHighlightChanged = false;
    CTabItem &item = *m_items[static_cast<size_t>(nIndex)];
    // Without Ctrl the highlight collapses to one tab. With tabs 0 and 2 highlighted, clicking tab
    // 1 sets 1 and clears 0 and 2, and all three are marked as changed.
    if (!bCtrl) {
        if (!item.bHighlighted) {
            item.bHighlighted = true;
            item.bHighlightChanged = true;
        }
        for (int i = 0; i < GetItemCount(); ++i) {
            CTabItem &other = *m_items[static_cast<size_t>(i)];
            if (i != nIndex && i != m_nSelected && other.bHighlighted) {
                other.bHighlighted = false;
                other.bHighlightChanged = bByMouse;
            }
        }
    } else if (nIndex != m_nSelected) {
        item.bHighlighted = !item.bHighlighted;
        item.bHighlightChanged = bByMouse;
    }
    if (bByMouse)
        RecalcLayout(kActionEnsureVisible, nIndex);
    update();
    return kOk;
}

void CCustomTabCtrl::ProcessLeftDown(const QPoint &client, int nHit, bool bCtrl)
{
    if (IsScrollButtonCode(nHit) || nHit == kHitCloseButton) {
        // Reverses ButtonHitCode.
        const auto eButton = static_cast<Button>(-nHit - 1);
        m_buttonStates[eButton] = kPressed;
        m_nPressedCode = nHit;
        RunButtonAction(eButton);
        // The action has already run once on the press; the timer repeats scrolling only, with the
        // delay counted from now.
        if (eButton != kClose) {
            m_dwLastRepeat = m_pClock->GetTickCount();
            platform::SetTimer(GetHandle(), kRepeatTimerId, kRepeatTickMs);
        }
        return;
    }
    if (nHit < 0)
        return;
    // Without the multi-highlight style, Ctrl is ignored and the click selects.
    if (!(m_dwStyle & kStyleMultiHighlight) || !bCtrl) {
        const int nOld = m_nSelected;
        SelectItem(nHit, true);
        if (m_nSelected != nOld)
            Notify(kNotifySelChange, m_nSelected, client);
    } else {
        HighlightStep(nHit, true, true);
    }
    // The count is read again on each pass, since a handler may change the tabs.
    for (int i = 0; i < GetItemCount(); ++i) {
        if (m_items[static_cast<size_t>(i)]->bHighlightChanged)
            Notify(kNotifyHighlightChange, i, client);
    }
}

void CCustomTabCtrl::mousePressEvent(QMouseEvent *pEvent)
{
    const QPoint client = pEvent->position().toPoint();
    const int nHit = HitTest(client);
    if (pEvent->button() == Qt::RightButton) {
        Notify(kNotifyRightClick, nHit, client);
        return;
    }
    if (pEvent->button() != Qt::LeftButton)
        return;
    Notify(kNotifyClick, nHit, client);
    // The hit test is repeated because the click handler may have changed the tabs or the layout,
    // making nHit stale.
    ProcessLeftDown(client, HitTest(client), (pEvent->modifiers() & Qt::ControlModifier) != 0);
}

void CCustomTabCtrl::mouseDoubleClickEvent(QMouseEvent *pEvent)
{
    const QPoint client = pEvent->position().toPoint();
    const int nHit = HitTest(client);
    if (pEvent->button() == Qt::RightButton) {
        Notify(kNotifyRightDoubleClick, nHit, client);
        return;
    }
    if (pEvent->button() != Qt::LeftButton)
        return;
    // Qt delivers the second press of a double click here instead of to mousePressEvent, so it is
    // processed as a press too; quick clicks on a scroll button thus each scroll.
    ProcessLeftDown(client, nHit, (pEvent->modifiers() & Qt::ControlModifier) != 0);
    if (nHit >= 0)
        EditLabel(nHit, true);
    Notify(kNotifyDoubleClick, nHit, client);
}

void CCustomTabCtrl::ResetButtons()
{
    // Hidden buttons stay hidden; showing them is left to RecalcLayout.
    for (int &nState : m_buttonStates) {
        if (nState != kHidden)
            nState = kNormal;
    }
    platform::KillTimer(GetHandle(), kRepeatTimerId);
    update();
}

void CCustomTabCtrl::mouseReleaseEvent(QMouseEvent *pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
        return;
    ResetButtons();
    m_nPressedCode = kHitNowhere;
}

void CCustomTabCtrl::leaveEvent(QEvent *)
{
    ResetButtons();
}

void CCustomTabCtrl::mouseMoveEvent(QMouseEvent *pEvent)
{
    const QPoint point = ToStrip(pEvent->position().toPoint());
    // A press on a tab leaves m_nPressedCode at kHitNowhere, so the button state is needed as well
    // to keep a drag from lighting up buttons.
    const bool bLeftUp = !(pEvent->buttons() & Qt::LeftButton);
    bool bChanged = false;
    for (int i = 0; i < kButtonCount; ++i) {
        const auto eButton = static_cast<Button>(i);
        if (m_buttonStates[i] == kHidden)
            continue;
        const bool bUnder = GetButtonRect(eButton, true).contains(point);
        int nState = kNormal;
        // The held button looks pressed only under the pointer. Moving off it also pauses the
        // repeat, because OnTimer steps only for a pressed button.
        if (bUnder && m_nPressedCode == ButtonHitCode(eButton))
            nState = kPressed;
        else if (bUnder && m_nPressedCode == kHitNowhere && bLeftUp)
            nState = kHot;
        bChanged |= nState != m_buttonStates[i];
        m_buttonStates[i] = nState;
    }
    if (bChanged)
        update();
}

// While a scroll button stays pressed: one step per tick, once the repeat
// delay has passed since the last step.
void CCustomTabCtrl::OnTimer(uint32_t nIDEvent)
{
    if (nIDEvent != kRepeatTimerId)
        return;
    for (Button eButton : {kFirst, kLeft, kRight, kLast}) {
        if (m_buttonStates[eButton] != kPressed)
            continue;
        const uint32_t dwNow = m_pClock->GetTickCount();
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
        if (dwNow - m_dwLastRepeat >= kRepeatDelayMs) {
            RunButtonAction(eButton);
            m_dwLastRepeat = dwNow;
        }
        return;
    }
}

void CCustomTabCtrl::resizeEvent(QResizeEvent *)
{
    // An empty size gives no usable geometry. Otherwise the fit pulls tabs back into room gained
    // at the end.
    if (width() > 0 && height() > 0)
        RecalcLayout(kActionFit, m_nSelected);
}
