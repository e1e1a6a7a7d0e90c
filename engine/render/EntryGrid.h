#pragma once
// A render layer's listed entries filed by a coarse grid of screen cells, so
// that a dirty frame looks only at the entries near its pieces instead of
// testing every entry of the layer. An entry is filed under the cells its
// reach (the rectangle the draw list tests) meets on the screen; one that
// spans many cells goes to a short list that every frame looks at, and one
// wholly off the screen is filed nowhere (no piece of a frame lies there).
// The grid holds pointers it does not own: the layer takes an entry out
// before it leaves the depth list. UI thread only.
#include "engine/core/Rect.h"

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

struct RenderEntry;

// Where an entry is filed: the cells [nLeft, nRight) x [nTop, nBottom), the
// wide list, or nowhere.
struct GridSpan {
    enum class Kind : uint8_t { kNowhere, kCells, kWide };
    Kind eKind = Kind::kNowhere;
    uint16_t nLeft = 0, nTop = 0, nRight = 0, nBottom = 0;
};

class EntryGrid {
public:
    // Empties the grid and lays cells over a screen of nWidth x nHeight.
    void Reset(int32_t nWidth, int32_t nHeight);
    // Files the entry by reach (screen coordinates) and keeps where in it.
    void Add(RenderEntry &entry, const Rect &reach);
    void Remove(RenderEntry &entry);
    // False when a piece is not inside the screen the grid covers (the
    // caller then tests every entry). Otherwise appends each entry filed
    // under a cell a piece meets, or in the wide list, once: nStamp marks
    // those taken and must differ from the last call's.
    bool Collect(std::span<const Rect> pieces, uint32_t nStamp, std::vector<RenderEntry *> &out) const;

private:
    // Cell ranges of a rectangle inside the screen.
    int32_t ColumnOf(int32_t x) const { return x >> m_nShift; }
    int32_t RowOf(int32_t y) const { return y >> m_nShift; }
    std::vector<RenderEntry *> &CellAt(int32_t nColumn, int32_t nRow)
    {
        return m_cells[static_cast<size_t>(nRow) * static_cast<size_t>(m_nColumns) + static_cast<size_t>(nColumn)];
    }
    static void Take(std::vector<RenderEntry *> &list, RenderEntry *pEntry);

    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nShift = 6;
    int32_t m_nColumns = 0;
    int32_t m_nRows = 0;
    std::vector<std::vector<RenderEntry *>> m_cells;
    std::vector<RenderEntry *> m_wide;
};

}  // namespace engine
