#pragma once
// The static splitter of the main frame: a grid of panes with 5-pixel bars,
// five bar-drawing styles (style 2 tiles skin bitmaps over the bars) and the
// system's own layout of rows and columns. A pane sits one pixel over its
// cell on every side, as a form view places itself over the splitter's
// border; a pane with a client edge and a nested splitter one pixel more.
// Bars can be dragged: a drag sets the ideal size of the row or column before
// the bar and lays the panes out again. A column may be given a least size:
// neither a drag nor a resize takes it below that while the room allows, and
// where the room is too small for every least size the columns nearer the
// start give way first. UI thread only.
#include "platform/qt/SystemColors.h"

#include <QPixmap>
#include <QWidget>
#include <vector>

// One row or column: what the owner asks for and what the layout gave.
struct SplitterRowCol {
    int nIdealSize = 0;
    int nMinSize = 0;
    int nCurSize = 0;
    // Unlike the minimum, below which the layout hides the entry, this holds
    // the ideal size up (and the ideal sizes before it down); 0: none.
    int nLeastSize = 0;
};

// Sizes the rows or columns into nSize pixels with nGap between neighbours:
// an ideal size below the minimum becomes 0; the last entry takes the rest;
// an entry after the first that finds less room than its minimum gets 0 and
// hands the room (plus 2) to the one before; a gap that cannot be paid is
// given to the entry before it, less gap - 2.
void LayoutSplitterRowCol(std::vector<SplitterRowCol> &info, int nSize, int nGap);

// Holds the ideal sizes (all but the last's, which takes the rest) to the
// least sizes in nSize pixels with nGap between neighbours: each entry's ideal
// is raised to its own least size, then lowered until every entry after it
// finds its least size and the gaps. So where the room is too small for them
// all, the entries nearer the start give way, down to 0. Entries with no
// least size of their own and none after them keep their ideal.
void HoldSplitterLeastSizes(std::vector<SplitterRowCol> &info, int nSize, int nGap);

class CSkinSplitterWnd : public QWidget {
public:
    static constexpr int kSplitterBar = 5;   // bar width and height
    static constexpr int kSplitterGap = 5;   // room between panes
    static constexpr int kBorder = 1;        // around the inside rectangle
    static constexpr int kMaxRowCols = 16;
    // The drawing style that tiles the skin's bar pictures over the bars.
    static constexpr int kStyleBitmap = 2;

    enum SplitType { kSplitBox, kSplitBar, kSplitIntersection, kSplitBorder };
    enum PaneEdge { kPaneNoEdge, kPaneClientEdge };

    explicit CSkinSplitterWnd(QWidget *pParent = nullptr);

    // 1..kMaxRowCols rows and columns; false otherwise or when made already.
    bool CreateStatic(int nRows, int nCols);
    // Puts the widget in the cell and sets the cell's ideal sizes; false for
    // a cell outside the grid or a null pane.
    bool CreateView(int nRow, int nCol, QWidget *pPane, QSize sizeInit, PaneEdge eEdge = kPaneNoEdge);
    QWidget *GetPane(int nRow, int nCol) const;
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    int GetColumnCount() const { return static_cast<int>(m_cols.size()); }

    void SetColumnInfo(int nCol, int nIdeal, int nMin);
    void SetRowInfo(int nRow, int nIdeal, int nMin);
    // Applied at the next layout.
    void SetColumnLeast(int nCol, int nLeast);
    const SplitterRowCol &GetColumnInfo(int nCol) const { return m_cols.at(nCol); }
    const SplitterRowCol &GetRowInfo(int nRow) const { return m_rows.at(nRow); }

    void SetDrawStyle(int nStyle) { m_nStyle = nStyle; update(); }
    void SetBitmaps(const QPixmap &vertical, const QPixmap &horizontal);
    void SetColour(platform::COLORREF cr) { m_crColour = cr; update(); }

    virtual void RecalcLayout();
    virtual void OnDrawSplitter(QPainter *pPainter, SplitType eType, const QRect &rect);

    // The client rectangle less the border.
    QRect GetInsideRect() const;
    // The bars between columns (vertical) and between rows (horizontal), in
    // the current layout.
    std::vector<QRect> GetColumnBars() const;
    std::vector<QRect> GetRowBars() const;

protected:
    void resizeEvent(QResizeEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;

private:
    struct Pane {
        QWidget *pWidget = nullptr;
        PaneEdge eEdge = kPaneNoEdge;
    };

    Pane &GetCell(int nRow, int nCol) { return m_panes[static_cast<size_t>(nRow * GetColumnCount() + nCol)]; }
    const Pane &GetCell(int nRow, int nCol) const
    {
        return m_panes[static_cast<size_t>(nRow * GetColumnCount() + nCol)];
    }
    std::vector<int> GetStarts(const std::vector<SplitterRowCol> &info, int nOrigin) const;
    void LayoutEntries(std::vector<SplitterRowCol> &info, int nSize);
    void PlacePanes();
    void DrawBar(QPainter &painter, const QRect &rect);
    void DrawBorder(QPainter &painter, const QRect &rect);
    bool HitBar(QPoint point, bool &bColumn, int &nIndex) const;
    void DragTo(QPoint point);

    std::vector<SplitterRowCol> m_rows;
    std::vector<SplitterRowCol> m_cols;
    std::vector<Pane> m_panes;
    int m_nStyle = 0;
    platform::COLORREF m_crColour;
    QPixmap m_verticalBar;
    QPixmap m_horizontalBar;
    // The bar being dragged: a column bar or a row bar and the index of the
    // column or row before it; -1 when none.
    bool m_bDragColumn = false;
    int m_nDragIndex = -1;
    int m_nDragOffset = 0;  // where in the bar it was grabbed
};
