#pragma once
// How a report list that shows amounts shares its width: an amount is never
// cut, so every column but the name column gets what its title and widest
// text need; the name column gives way (its texts elided, the whole name in
// the row's tooltip). Where there is room to spare, each column grows toward
// its preferred width, and what is left over goes to the name column, so the
// columns always fill the list.
#include <vector>

class QTableWidget;

struct ColumnFitRequest {
    std::vector<int> preferred;  // the widths the column spec gives
    std::vector<int> needs;      // what each column's title and texts need
    int nRoom = 0;               // the list's inside width
    int nNameColumn = 0;         // the column that gives way
    int nMinName = 0;            // the least the name column keeps
};

// One width per column; empty when the request's vectors differ in size or
// the name column is not one of them.
std::vector<int> FitColumnWidths(const ColumnFitRequest &request);

// What each column of the list needs to show its title and every text
// whole in the cells' own fonts, beside their icons, with nPadding to spare.
std::vector<int> MeasureColumnTexts(const QTableWidget &list, int nPadding);
