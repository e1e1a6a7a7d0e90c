#pragma once
// How a report list that shows amounts shares its width: an amount is never
// cut, so every column but the name column gets what its title and widest
// text need; the name column gives way (its texts elided, the whole name in
// the row's tooltip). A column with nothing in any row gives way first,
// down to its least (its title elided); the names then down to theirs, and
// past that the list scrolls sideways. Where there is room to spare, each
// column grows toward its preferred width, and what is left over goes to
// the name column, so the columns always fill the list.
#include <QString>
#include <vector>

class QFont;
class QTableWidget;

struct ColumnFitRequest {
    std::vector<int> preferred;  // the widths the column spec gives
    std::vector<int> needs;      // what each column's title and texts need
    int nRoom = 0;               // the list's inside width
    int nNameColumn = 0;         // the column that gives way
    int nMinName = 0;            // the least the name column keeps
    // The least a column other than the names may give way to, for those
    // that may (an empty one); a column past its end, or with a least of
    // its need or more, keeps its need.
    std::vector<int> least;
};

// One width per column; empty when the request's vectors differ in size or
// the name column is not one of them.
std::vector<int> FitColumnWidths(const ColumnFitRequest &request);

// What a list's columns need, as MeasureColumnTexts finds it.
struct ColumnNeeds {
    std::vector<int> widths;      // title and every text whole, with padding
    std::vector<bool> empty;      // no row holds a text in that column
    std::vector<int> least;       // an empty column: an ellipsis, with padding
    int nLeastName = 0;           // column 0: its icon and two characters with "…"
};

struct ColumnMeasure {
    int nIconWidth = -1;           // the icons' width; the list's own when negative
    const QFont *pFont = nullptr;  // every title and text in this font; else their own
};

// What each column of the list needs to show its title and every text
// whole beside its icon, with the margins the list's own delegate gives a
// cell and its grid line.
ColumnNeeds MeasureColumnTexts(const QTableWidget &list, const ColumnMeasure &measure);

// The least a name keeps: its first two characters and an ellipsis.
int MeasureLeastName(const QFont &font, const QString &text);

// The text a cell draws at its column's present width: its own, or elided
// with "…" as the list's style elides it.
QString GetShownCellText(const QTableWidget &list, int nRow, int nCol);
