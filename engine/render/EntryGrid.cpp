#include "engine/render/EntryGrid.h"

#include "engine/render/RenderLayer.h"

#include <algorithm>

namespace engine {

namespace {

// 64-pixel cells: a table tile spans one to four, a mover's old and new
// places a few; a cell holds a handful of entries per layer.
constexpr int32_t kCellShift = 6;
// Larger screens get larger cells, so the grid never holds more than this.
constexpr int64_t kMostCells = 4096;
// An entry spanning more cells than this (a panel, a whole-screen picture)
// is looked at by every frame rather than filed in each of its cells.
constexpr int64_t kMostCellsPerEntry = 16;

}  // namespace

void EntryGrid::Reset(int32_t nWidth, int32_t nHeight)
{
    m_nWidth = std::max(nWidth, 0);
    m_nHeight = std::max(nHeight, 0);
    m_nShift = kCellShift;
    auto count = [this](int32_t nSide) { return (int64_t{nSide} + (int64_t{1} << m_nShift) - 1) >> m_nShift; };
    while (count(m_nWidth) * count(m_nHeight) > kMostCells)
        ++m_nShift;
    m_nColumns = static_cast<int32_t>(count(m_nWidth));
    m_nRows = static_cast<int32_t>(count(m_nHeight));
    m_cells.assign(static_cast<size_t>(m_nColumns) * static_cast<size_t>(m_nRows), {});
    m_wide.clear();
}

void EntryGrid::Add(RenderEntry &entry, const Rect &reach)
{
    GridSpan &span = entry.gridSpan;
    const Rect r = IntersectRect(reach, Rect{0, 0, m_nWidth, m_nHeight});
    if (r.IsEmpty()) {
        span = GridSpan{};
        return;
    }
    span.nLeft = static_cast<uint16_t>(ColumnOf(r.nLeft));
    span.nTop = static_cast<uint16_t>(RowOf(r.nTop));
    span.nRight = static_cast<uint16_t>(ColumnOf(r.nRight - 1) + 1);
    span.nBottom = static_cast<uint16_t>(RowOf(r.nBottom - 1) + 1);
    if (int64_t{span.nRight - span.nLeft} * (span.nBottom - span.nTop) > kMostCellsPerEntry) {
        span.eKind = GridSpan::Kind::kWide;
        m_wide.push_back(&entry);
        return;
    }
    span.eKind = GridSpan::Kind::kCells;
    for (int32_t nRow = span.nTop; nRow < span.nBottom; ++nRow)
        for (int32_t nColumn = span.nLeft; nColumn < span.nRight; ++nColumn)
            CellAt(nColumn, nRow).push_back(&entry);
}

void EntryGrid::Take(std::vector<RenderEntry *> &list, RenderEntry *pEntry)
{
    auto it = std::find(list.begin(), list.end(), pEntry);
    if (it == list.end())
        return;
    *it = list.back();
    list.pop_back();
}

void EntryGrid::Remove(RenderEntry &entry)
{
    GridSpan &span = entry.gridSpan;
    if (span.eKind == GridSpan::Kind::kWide)
        Take(m_wide, &entry);
    if (span.eKind == GridSpan::Kind::kCells) {
        for (int32_t nRow = span.nTop; nRow < span.nBottom; ++nRow)
            for (int32_t nColumn = span.nLeft; nColumn < span.nRight; ++nColumn)
                Take(CellAt(nColumn, nRow), &entry);
    }
    span = GridSpan{};
}

bool EntryGrid::Collect(std::span<const Rect> pieces, uint32_t nStamp, std::vector<RenderEntry *> &out) const
{
    for (const Rect &d : pieces) {
        if (d.IsEmpty())
            continue;
        if (d.nLeft < 0 || d.nTop < 0 || d.nRight > m_nWidth || d.nBottom > m_nHeight)
            return false;
    }
    auto take = [&](RenderEntry *pEntry) {
        if (pEntry->nGridStamp != nStamp) {
            pEntry->nGridStamp = nStamp;
            out.push_back(pEntry);
        }
    };
    for (RenderEntry *pEntry : m_wide)
        take(pEntry);
    for (const Rect &d : pieces) {
        if (d.IsEmpty())
            continue;
        for (int32_t nRow = RowOf(d.nTop); nRow <= RowOf(d.nBottom - 1); ++nRow) {
            const auto *pRow = m_cells.data() + static_cast<size_t>(nRow) * static_cast<size_t>(m_nColumns);
            for (int32_t nColumn = ColumnOf(d.nLeft); nColumn <= ColumnOf(d.nRight - 1); ++nColumn)
                for (RenderEntry *pEntry : pRow[nColumn])
                    take(pEntry);
        }
    }
    return true;
}

}  // namespace engine
