#include "controls/ColumnFit.h"

#include <QAbstractItemDelegate>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>

namespace {

// Room a title takes beside its text: the header's label margins.
constexpr int kTitlePadding = 8;
// The least room a cell takes beside its text (the style's margins and a
// grid line take 7; its text's layout may round a pixel up), and between
// its icon and text; the delegate's own layout where it asks for more.
constexpr int kCellPadding = 8;
constexpr int kIconGap = 4;
// What a name keeps when it gives way: this many characters and "…".
constexpr int kLeastNameCharacters = 2;

int64_t Sum(const std::vector<int> &values)
{
    return std::accumulate(values.begin(), values.end(), int64_t(0));
}

// The room a column may give up before the names do, and its least.
int LeastOf(const ColumnFitRequest &request, size_t nCol)
{
    if (nCol == size_t(request.nNameColumn) || nCol >= request.least.size())
        return request.needs[nCol];
    return std::clamp(request.least[nCol], 0, std::max(request.needs[nCol], 0));
}

// Takes up to nShort pixels from the columns that may give way, each in
// proportion to what it can give; returns what is still short.
int64_t GiveWayEmptyColumns(const ColumnFitRequest &request, std::vector<int> &widths, int64_t nShort)
{
    int64_t nSlack = 0;
    for (size_t i = 0; i < widths.size(); ++i)
        nSlack += widths[i] - LeastOf(request, i);
    if (nSlack <= 0)
        return nShort;
    const int64_t nTake = std::min(nShort, nSlack);
    int64_t nTaken = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        const int64_t nGive = (widths[i] - LeastOf(request, i)) * nTake / nSlack;
        widths[i] -= int(nGive);
        nTaken += nGive;
    }
    // What the divisions left comes from the first that can still give.
    for (size_t i = 0; i < widths.size() && nTaken < nTake; ++i) {
        const int64_t nGive = std::min<int64_t>(widths[i] - LeastOf(request, i), nTake - nTaken);
        widths[i] -= int(nGive);
        nTaken += nGive;
    }
    return nShort - nTaken;
}

// The room a cell takes beside its text: its margins and icon as the list's
// own delegate lays them out (at least the least above), with icons of the
// width asked for.
int MeasureCellMargins(const QTableWidget &list, const QStyleOptionViewItem &option, const QTableWidgetItem &item,
                       const QFont &ownFont, int nIconWidth)
{
    const int nOwnText = QFontMetrics(ownFont).horizontalAdvance(item.text());
    const int nHint = list.itemDelegate()->sizeHint(option, list.model()->index(item.row(), item.column())).width();
    const int nGrid = list.showGrid() ? 1 : 0;
    const bool bIcon = !item.icon().isNull();
    const int nLeast = (bIcon ? list.iconSize().width() + kIconGap : 0) + kCellPadding;
    const int nIconChange = bIcon ? nIconWidth - list.iconSize().width() : 0;
    return std::max(nHint - nOwnText + nGrid, nLeast) + nIconChange;
}

QString FirstCharacters(const QString &text, int nCount)
{
    qsizetype nEnd = 0;
    for (int n = 0; n < nCount && nEnd < text.size(); ++n)
        nEnd += text.at(nEnd).isHighSurrogate() && nEnd + 1 < text.size() ? 2 : 1;
    return text.left(nEnd);
}

}  // namespace

std::vector<int> FitColumnWidths(const ColumnFitRequest &request)
{
    const size_t nColumns = request.needs.size();
    const size_t nName = size_t(std::max(request.nNameColumn, 0));
    if (request.preferred.size() != nColumns || request.nNameColumn < 0 || nName >= nColumns)
        return {};
    std::vector<int> full(nColumns);
    for (size_t i = 0; i < nColumns; ++i)
        full[i] = std::max(request.preferred[i], request.needs[i]);
    const int64_t nRoom = std::max(request.nRoom, 0);
    const int64_t nNeeds = Sum(request.needs);
    std::vector<int> widths = request.needs;
    if (nRoom >= Sum(full)) {
        widths = full;
    } else if (nRoom >= nNeeds) {
        // Every column has its texts whole; what is left grows each toward
        // its preferred width in proportion.
        const int64_t nGrowth = Sum(full) - nNeeds;
        for (size_t i = 0; i < nColumns; ++i)
            widths[i] = int(request.needs[i] + (full[i] - request.needs[i]) * (nRoom - nNeeds) / nGrowth);
    } else {
        // Empty columns give way first, then the names; what is still short
        // the list scrolls.
        const int64_t nShort = GiveWayEmptyColumns(request, widths, nNeeds - nRoom);
        const int nLeastName = std::min(request.nMinName, request.needs[nName]);
        widths[nName] = int(std::max<int64_t>(request.needs[nName] - nShort, nLeastName));
    }
    // What the divisions leave, or the room past every preferred width,
    // goes to the names.
    widths[nName] += int(std::max<int64_t>(nRoom - Sum(widths), 0));
    return widths;
}

int MeasureLeastName(const QFont &font, const QString &text)
{
    const QString least = FirstCharacters(text, kLeastNameCharacters);
    const QFontMetrics metrics(font);
    return least.size() < text.size() ? metrics.horizontalAdvance(least + QStringLiteral("…"))
                                      : metrics.horizontalAdvance(text);
}

ColumnNeeds MeasureColumnTexts(const QTableWidget &list, const ColumnMeasure &measure)
{
    const int nIconWidth = measure.nIconWidth >= 0 ? measure.nIconWidth : list.iconSize().width();
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.font = list.font();
    option.decorationSize = list.iconSize();
    option.widget = &list;
    const QFont titleFont = measure.pFont != nullptr ? *measure.pFont : list.horizontalHeader()->font();
    ColumnNeeds needs;
    for (int nCol = 0; nCol < list.columnCount(); ++nCol) {
        const QTableWidgetItem *pTitle = list.horizontalHeaderItem(nCol);
        int nWidth = pTitle != nullptr ? QFontMetrics(titleFont).horizontalAdvance(pTitle->text()) + kTitlePadding : 0;
        bool bEmpty = true;
        for (int nRow = 0; nRow < list.rowCount(); ++nRow) {
            const QTableWidgetItem *pItem = list.item(nRow, nCol);
            if (pItem == nullptr || pItem->text().isEmpty())
                continue;
            bEmpty = false;
            // An item without a font of its own draws in the list's.
            const QFont ownFont = pItem->data(Qt::FontRole).isValid() ? pItem->font() : list.font();
            const QFont &font = measure.pFont != nullptr ? *measure.pFont : ownFont;
            const int nMargins = MeasureCellMargins(list, option, *pItem, ownFont, nIconWidth);
            nWidth = std::max(nWidth, nMargins + QFontMetrics(font).horizontalAdvance(pItem->text()));
            if (nCol == 0)
                needs.nLeastName = std::max(needs.nLeastName, nMargins + MeasureLeastName(font, pItem->text()));
        }
        needs.widths.push_back(nWidth);
        needs.empty.push_back(bEmpty);
        needs.least.push_back(bEmpty ? kCellPadding + QFontMetrics(titleFont).horizontalAdvance(QStringLiteral("…"))
                                     : nWidth);
    }
    return needs;
}

namespace {

// The delegate's own reading of an item (font, icon, alignment, elision)
// into a style option.
class CellOptionReader : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::initStyleOption;
};

}  // namespace

QString GetShownCellText(const QTableWidget &list, int nRow, int nCol)
{
    const QTableWidgetItem *pItem = list.item(nRow, nCol);
    if (pItem == nullptr)
        return {};
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.font = list.font();
    option.decorationSize = list.iconSize();
    option.textElideMode = list.textElideMode();
    option.widget = &list;
    const QModelIndex index = list.model()->index(nRow, nCol);
    CellOptionReader().initStyleOption(&option, index);
    // A grid line takes the last pixel of the column.
    option.rect = QRect(0, 0, list.columnWidth(nCol) - (list.showGrid() ? 1 : 0), list.rowHeight(nRow));
    const QStyle *pStyle = list.style();
    const int nMargin = pStyle->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    const int nRoom = pStyle->subElementRect(QStyle::SE_ItemViewItemText, &option, &list).width() - 2 * nMargin;
    return QFontMetrics(option.font).elidedText(option.text, option.textElideMode, std::max(nRoom, 0));
}
