#include "controls/ColumnFit.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>

namespace {

int64_t Sum(const std::vector<int> &values)
{
    return std::accumulate(values.begin(), values.end(), int64_t(0));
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
        const int64_t nOthers = nNeeds - request.needs[nName];
        widths[nName] = int(std::max<int64_t>(nRoom - nOthers, std::min(request.nMinName, request.needs[nName])));
    }
    // What the divisions leave, or the room past every preferred width,
    // goes to the names.
    widths[nName] += int(std::max<int64_t>(nRoom - Sum(widths), 0));
    return widths;
}

std::vector<int> MeasureColumnTexts(const QTableWidget &list, int nPadding)
{
    constexpr int kIconGap = 4;
    const QFontMetrics header(list.horizontalHeader()->font());
    std::vector<int> widths;
    for (int nCol = 0; nCol < list.columnCount(); ++nCol) {
        const QTableWidgetItem *pTitle = list.horizontalHeaderItem(nCol);
        int nWidth = pTitle != nullptr ? header.horizontalAdvance(pTitle->text()) : 0;
        for (int nRow = 0; nRow < list.rowCount(); ++nRow) {
            const QTableWidgetItem *pItem = list.item(nRow, nCol);
            if (pItem == nullptr)
                continue;
            const int nIcon = pItem->icon().isNull() ? 0 : list.iconSize().width() + kIconGap;
            // An item without a font of its own draws in the list's.
            const QFont font = pItem->data(Qt::FontRole).isValid() ? pItem->font() : list.font();
            nWidth = std::max(nWidth, nIcon + QFontMetrics(font).horizontalAdvance(pItem->text()));
        }
        widths.push_back(nWidth + nPadding);
    }
    return widths;
}
