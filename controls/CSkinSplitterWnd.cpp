/*
 * Divides a widget into rows and columns of panes with bars between them that the user can drag.
 * CreateStatic has to come first, as it makes the grid that CreateView and the size setters fill
 * in. The owner's wishes are stored as ideal, minimum and least sizes; RecalcLayout turns them
 * into current sizes, from which panes, bars and hit tests are worked out. A resize runs this
 * layout, and so does a drag after it has stored a new ideal size.
 */
#include "controls/CSkinSplitterWnd.h"

#include "controls/ControlDrawing.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cstdint>

using platform::ColorrefToQColor;
using platform::GetSysColor;

namespace {

void Draw3dRect(QPainter &painter, const QRect &rect, platform::COLORREF crTopLeft, platform::COLORREF crBottomRight)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    QColor topLeft = ColorrefToQColor(crTopLeft);
    QColor bottomRight = ColorrefToQColor(crBottomRight);
    // The top and left lines stop one pixel short, so the top right and bottom left corners take
    // the second colour. The inside is not painted.
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width() - 1, 1), topLeft);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height() - 1), topLeft);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), bottomRight);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), bottomRight);
}

// The layout's rule for the ideal sizes, which sticks: an ideal below its
// minimum becomes 0, for every entry but the last (which takes the rest).
void ClearIdealsBelowMinimum(std::vector<SplitterRowCol> &info)
{
    for (size_t i = 0; i + 1 < info.size(); ++i) {
        if (info[i].nIdealSize < info[i].nMinSize)
            info[i].nIdealSize = 0;
    }
}

}  // namespace

void LayoutSplitterRowCol(std::vector<SplitterRowCol> &info, int nSize, int nGap)
{
    if (info.empty())
        return;
    int s = std::max(nSize, 0);
    ClearIdealsBelowMinimum(info);
    for (size_t i = 0; i + 1 < info.size(); ++i)
        info[i].nCurSize = info[i].nIdealSize;
    // The last entry asks for more than there can be, so the loop cuts it down to the room left.
    // With size 200, gap 7 and a first ideal of 50, 150 remain, then 143 after the gap, which the
    // last entry gets.
    info.back().nCurSize = INT_MAX;
    for (size_t i = 0; i < info.size(); ++i) {
        SplitterRowCol &entry = info[i];
        if (s == 0) {
            entry.nCurSize = 0;
        } else if (s < entry.nMinSize && i != 0) {
            // An entry with less room than its minimum is dropped and the one before gets the
            // room. Take size 80, gap 7, a first ideal of 60 and a last minimum of 30: 13 remain,
            // so the last gets 0 and the first 75. The first entry has none before it, hence the
            // test of i.
            entry.nCurSize = 0;
            info[i - 1].nCurSize += s + 2;
            s = 0;
        } else if (entry.nCurSize > s) {
            entry.nCurSize = s;
            s = 0;
        } else {
            s -= entry.nCurSize;
        }
        if (i + 1 == info.size())
            break;
        if (s <= nGap) {
            // Nothing is left beyond the gap, so the entry takes the rest and hands back the gap
            // less 2. With size 60, gap 7 and ideal 55, 5 remain: 55 becomes 60 and then 55 again.
            // As with a dropped entry, the gap then ends 2 past the size.
            entry.nCurSize += s;
            if (entry.nCurSize > nGap - 2)
                entry.nCurSize -= nGap - 2;
            s = 0;
        } else {
            s -= nGap;
        }
    }
}

// Works from the back to find the room to keep free after each entry, then cuts the ideals from
// the front. With size 300, gap 7, a first ideal of 250 and a last least size of 100, 107 are kept
// free and the ideal becomes 193. When room is short, what later entries need comes before an
// entry's own least size, down to 0. The last ideal is not touched.
void HoldSplitterLeastSizes(std::vector<SplitterRowCol> &info, int nSize, int nGap)
{
    const size_t n = info.size();
    if (n < 2)
        return;
    // What the entries after each one need: their least sizes and a gap
    // before each of them; and whether any of them has a least size.
    std::vector<int64_t> after(n, 0);
    std::vector<bool> leastAfter(n, false);
    for (size_t i = n - 1; i-- > 0;) {
        after[i] = after[i + 1] + std::max(info[i + 1].nLeastSize, 0) + nGap;
        leastAfter[i] = leastAfter[i + 1] || info[i + 1].nLeastSize > 0;
    }
    const int64_t nRoom = std::max(nSize, 0);
    int64_t nPos = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        SplitterRowCol &entry = info[i];
        if (entry.nLeastSize > 0 || leastAfter[i]) {
            const int64_t nWanted = std::max(entry.nIdealSize, entry.nLeastSize);
            const int64_t nUpper = nRoom - nPos - after[i];
            entry.nIdealSize = static_cast<int>(std::max<int64_t>(std::min(nWanted, nUpper), 0));
        }
        nPos += int64_t {entry.nIdealSize} + nGap;
    }
}

CSkinSplitterWnd::CSkinSplitterWnd(QWidget *pParent)
    : QWidget(pParent), m_crColour(GetSysColor(platform::COLOR_BTNSHADOW))
{
    // Without tracking, Qt reports moves only while a button is down, and the cursor would not
    // change over a bar.
    setMouseTracking(true);
}

bool CSkinSplitterWnd::CreateStatic(int nRows, int nCols)
{
    if (!m_panes.empty() || nRows < 1 || nCols < 1 || nRows > kMaxRowCols || nCols > kMaxRowCols)
        return false;
    m_rows.assign(static_cast<size_t>(nRows), SplitterRowCol());
    m_cols.assign(static_cast<size_t>(nCols), SplitterRowCol());
    m_panes.assign(static_cast<size_t>(nRows * nCols), Pane());
    return true;
}

bool CSkinSplitterWnd::CreateView(int nRow, int nCol, QWidget *pPane, QSize sizeInit, PaneEdge eEdge)
{
    if (pPane == nullptr || nRow < 0 || nCol < 0 || nRow >= GetRowCount() || nCol >= GetColumnCount())
        return false;
    pPane->setParent(this);
    GetCell(nRow, nCol) = {pPane, eEdge};
    // The sizes belong to the whole column and row, so the pane created last decides them. They
    // take effect at the next layout.
    m_cols[static_cast<size_t>(nCol)].nIdealSize = sizeInit.width();
    m_rows[static_cast<size_t>(nRow)].nIdealSize = sizeInit.height();
    // Giving a widget a new parent hides it, so it has to be shown again.
    pPane->show();
    return true;
}

QWidget *CSkinSplitterWnd::GetPane(int nRow, int nCol) const
{
    if (nRow < 0 || nCol < 0 || nRow >= GetRowCount() || nCol >= GetColumnCount())
        return nullptr;
    return GetCell(nRow, nCol).pWidget;
}

void CSkinSplitterWnd::SetColumnInfo(int nCol, int nIdeal, int nMin)
{
    if (nCol < 0 || nCol >= GetColumnCount())
        return;
    m_cols[static_cast<size_t>(nCol)].nIdealSize = nIdeal;
    m_cols[static_cast<size_t>(nCol)].nMinSize = nMin;
}

void CSkinSplitterWnd::SetRowInfo(int nRow, int nIdeal, int nMin)
{
    if (nRow < 0 || nRow >= GetRowCount())
        return;
    m_rows[static_cast<size_t>(nRow)].nIdealSize = nIdeal;
    m_rows[static_cast<size_t>(nRow)].nMinSize = nMin;
}

void CSkinSplitterWnd::SetColumnLeast(int nCol, int nLeast)
{
    // A least size of 0 means none. It limits the other columns to keep this one open, whereas the
    // minimum drops a column that has too little room.
    if (nCol >= 0 && nCol < GetColumnCount())
        m_cols[static_cast<size_t>(nCol)].nLeastSize = std::max(nLeast, 0);
}

void CSkinSplitterWnd::SetBitmaps(const QPixmap &vertical, const QPixmap &horizontal)
{
    m_verticalBar = vertical;
    m_horizontalBar = horizontal;
    update();
}

QRect CSkinSplitterWnd::GetInsideRect() const
{
    return rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
}

std::vector<int> CSkinSplitterWnd::GetStarts(const std::vector<SplitterRowCol> &info, int nOrigin) const
{
    std::vector<int> starts;
    int nPos = nOrigin;
    for (const SplitterRowCol &entry : info) {
        starts.push_back(nPos);
        nPos += entry.nCurSize + kSplitterGap;
    }
    return starts;
}

void CSkinSplitterWnd::RecalcLayout()
{
    if (m_panes.empty())
        return;
    QRect inside = GetInsideRect();
    LayoutEntries(m_cols, inside.width());
    LayoutEntries(m_rows, inside.height());
    PlacePanes();
    update();
}

// The least sizes hold a copy of the ideals only: a window made small for a
// moment (or not yet sized) leaves the ideals as the owner set them.
void CSkinSplitterWnd::LayoutEntries(std::vector<SplitterRowCol> &info, int nSize)
{
    std::vector<SplitterRowCol> held = info;
    HoldSplitterLeastSizes(held, nSize, kSplitterGap);
    LayoutSplitterRowCol(held, nSize, kSplitterGap);
    for (size_t i = 0; i < info.size(); ++i)
        info[i].nCurSize = held[i].nCurSize;
    // This is the one change that reaches the stored ideals: with a minimum of 40, an ideal of 30
    // becomes 0 and stays 0 when the window grows, until a new ideal is set.
    ClearIdealsBelowMinimum(info);
}

void CSkinSplitterWnd::PlacePanes()
{
    QRect inside = GetInsideRect();
    std::vector<int> xs = GetStarts(m_cols, inside.left());
    std::vector<int> ys = GetStarts(m_rows, inside.top());
    for (int r = 0; r < GetRowCount(); ++r) {
        for (int c = 0; c < GetColumnCount(); ++c) {
            const Pane &pane = GetCell(r, c);
            if (pane.pWidget == nullptr)
                continue;
            QRect cell(xs[static_cast<size_t>(c)], ys[static_cast<size_t>(r)], m_cols[static_cast<size_t>(c)].nCurSize,
                       m_rows[static_cast<size_t>(r)].nCurSize);
            bool bNested = dynamic_cast<CSkinSplitterWnd *>(pane.pWidget) != nullptr;
            // Panes reach 1 pixel past their cell on each side, or 2 with a client edge: a cell
            // 100 wide gives 102 or 104. A nested splitter gets 1 in either case.
            int nInflate = 1 + (pane.eEdge == kPaneClientEdge && !bNested ? 1 : 0);
            QRect placed = cell.adjusted(-nInflate, -nInflate, nInflate, nInflate);
            if (pane.pWidget->geometry() != placed)
                pane.pWidget->setGeometry(placed);
        }
    }
}

// A bar begins where the current size of its column ends, so the result is right only after a
// layout. The last column has none.
std::vector<QRect> CSkinSplitterWnd::GetColumnBars() const
{
    std::vector<QRect> bars;
    QRect inside = GetInsideRect();
    std::vector<int> xs = GetStarts(m_cols, inside.left());
    for (size_t c = 0; c + 1 < m_cols.size(); ++c)
        bars.emplace_back(xs[c] + m_cols[c].nCurSize, inside.top(), kSplitterBar, inside.height());
    return bars;
}

std::vector<QRect> CSkinSplitterWnd::GetRowBars() const
{
    std::vector<QRect> bars;
    QRect inside = GetInsideRect();
    std::vector<int> ys = GetStarts(m_rows, inside.top());
    for (size_t r = 0; r + 1 < m_rows.size(); ++r)
        bars.emplace_back(inside.left(), ys[r] + m_rows[r].nCurSize, inside.width(), kSplitterBar);
    return bars;
}

void CSkinSplitterWnd::resizeEvent(QResizeEvent *pEvent)
{
    QWidget::resizeEvent(pEvent);
    RecalcLayout();
}

void CSkinSplitterWnd::paintEvent(QPaintEvent * /*pEvent*/)
{
    QPainter painter(this);
    OnDrawSplitter(&painter, kSplitBorder, rect());
    for (const QRect &bar : GetColumnBars())
        OnDrawSplitter(&painter, kSplitBar, bar);
    for (const QRect &bar : GetRowBars())
        OnDrawSplitter(&painter, kSplitBar, bar);
    // Crossings come last, since both kinds of bar have painted over them.
    for (const QRect &column : GetColumnBars()) {
        for (const QRect &row : GetRowBars())
            OnDrawSplitter(&painter, kSplitIntersection, column.intersected(row));
    }
}

void CSkinSplitterWnd::OnDrawSplitter(QPainter *pPainter, SplitType eType, const QRect &rect)
{
    if (pPainter == nullptr)
        return;
    if (eType == kSplitBorder) {
        DrawBorder(*pPainter, rect);
        return;
    }
    // The face colour lies under the bar, so a style that draws no bar, or a missing picture,
    // leaves a plain one.
    pPainter->fillRect(rect, ColorrefToQColor(GetSysColor(platform::COLOR_BTNFACE)));
    if (eType == kSplitBar)
        DrawBar(*pPainter, rect);
}

void CSkinSplitterWnd::DrawBorder(QPainter &painter, const QRect &rect)
{
    switch (m_nStyle) {
    case 0:
        Draw3dRect(painter, rect, GetSysColor(platform::COLOR_BTNSHADOW), GetSysColor(platform::COLOR_BTNHIGHLIGHT));
        break;
    case 1:
        Draw3dRect(painter, rect, GetSysColor(platform::COLOR_GRAYTEXT), GetSysColor(platform::COLOR_BTNHIGHLIGHT));
        break;
    case 4:
        Draw3dRect(painter, rect, m_crColour, m_crColour);
        break;
    default:
        break;
    }
}

void CSkinSplitterWnd::DrawBar(QPainter &painter, const QRect &rect)
{
    if (m_nStyle == 1 || m_nStyle == 4) {
        painter.fillRect(rect, ColorrefToQColor(m_crColour));
        return;
    }
    if (m_nStyle != 2 && m_nStyle != 3)
        return;
    const QPixmap &bitmap = rect.width() <= rect.height() ? m_verticalBar : m_horizontalBar;
    if (bitmap.width() <= 0 || bitmap.height() <= 0)
        return;
    TileBitmap(painter, rect, &bitmap, GetSysColor(platform::COLOR_BTNFACE));
}

// Columns are tried first, so a crossing drags the column. The index names the row or column in
// front of the bar, the one DragTo resizes; on a miss both outputs keep their values.
bool CSkinSplitterWnd::HitBar(QPoint point, bool &bColumn, int &nIndex) const
{
    std::vector<QRect> columns = GetColumnBars();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].contains(point)) {
            bColumn = true;
            nIndex = static_cast<int>(i);
            return true;
        }
    }
    std::vector<QRect> rows = GetRowBars();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].contains(point)) {
            bColumn = false;
            nIndex = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

void CSkinSplitterWnd::mousePressEvent(QMouseEvent *pEvent)
{
    bool bColumn = false;
    int nIndex = -1;
    if (pEvent->button() != Qt::LeftButton || !HitBar(pEvent->position().toPoint(), bColumn, nIndex)) {
        QWidget::mousePressEvent(pEvent);
        return;
    }
    m_bDragColumn = bColumn;
    m_nDragIndex = nIndex;
    QRect bar = bColumn ? GetColumnBars()[static_cast<size_t>(nIndex)] : GetRowBars()[static_cast<size_t>(nIndex)];
    QPoint point = pEvent->position().toPoint();
    // The distance from the bar's edge to the grab point keeps the bar from jumping. Pressed at
    // 123 on a bar that starts at 120, it is 3, and a pointer at 153 then puts the edge at 150.
    m_nDragOffset = bColumn ? point.x() - bar.left() : point.y() - bar.top();
}

void CSkinSplitterWnd::mouseMoveEvent(QMouseEvent *pEvent)
{
    QPoint point = pEvent->position().toPoint();
    if (m_nDragIndex >= 0) {
        DragTo(point);
        return;
    }
    bool bColumn = false;
    int nIndex = -1;
    if (HitBar(point, bColumn, nIndex))
        setCursor(bColumn ? Qt::SplitHCursor : Qt::SplitVCursor);
    else
        unsetCursor();
}

void CSkinSplitterWnd::mouseReleaseEvent(QMouseEvent *pEvent)
{
    if (m_nDragIndex >= 0 && pEvent->button() == Qt::LeftButton) {
        // The release position counts too; the index is cleared afterwards because DragTo needs
        // it.
        DragTo(pEvent->position().toPoint());
        m_nDragIndex = -1;
        return;
    }
    QWidget::mouseReleaseEvent(pEvent);
}

// The bar follows the pointer where it was grabbed; the row or column before
// it asks for exactly the room up to the bar, and the least sizes and the
// layout have the last word: the bar stops where a least size begins.
void CSkinSplitterWnd::DragTo(QPoint point)
{
    QRect inside = GetInsideRect();
    std::vector<SplitterRowCol> &info = m_bDragColumn ? m_cols : m_rows;
    std::vector<int> starts = GetStarts(info, m_bDragColumn ? inside.left() : inside.top());
    size_t nIndex = static_cast<size_t>(m_nDragIndex);
    int nEdge = (m_bDragColumn ? point.x() : point.y()) - m_nDragOffset;
    // The start depends only on the entries before this one, so the last layout still gives it.
    // The cut below goes into the stored ideals, unlike in LayoutEntries: otherwise a drag past a
    // least size would leave a larger ideal behind, and the bar would move by itself when the
    // window grows.
    info[nIndex].nIdealSize = std::max(nEdge - starts[nIndex], 0);
    // What the drag leaves is what shows.
    HoldSplitterLeastSizes(info, m_bDragColumn ? inside.width() : inside.height(), kSplitterGap);
    RecalcLayout();
}
