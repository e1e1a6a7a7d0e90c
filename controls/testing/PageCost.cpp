#include "controls/testing/PageCost.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <vector>

PageCost MeasurePageCost(const QTextDocument &document)
{
    PageCost cost;
    // Frames to visit with their table depth; a page nested thousands deep
    // must not nest this walk as deep.
    std::vector<std::pair<QTextFrame *, int>> pending = {{document.rootFrame(), 0}};
    while (!pending.empty()) {
        auto [pFrame, nDepth] = pending.back();
        pending.pop_back();
        if (const auto *pTable = qobject_cast<const QTextTable *>(pFrame)) {
            cost.nTables += 1;
            cost.nTableCells += int64_t{pTable->rows()} * pTable->columns();
            nDepth += 1;
            cost.nTableDepth = std::max(cost.nTableDepth, nDepth);
        }
        for (QTextFrame *pChild : pFrame->childFrames())
            pending.emplace_back(pChild, nDepth);
    }
    return cost;
}
