#pragma once
// What a page shown in a text browser costs it, read back from the
// document the browser built: its table slots (rows x columns of every
// table, each a cell whether spanned or not), its tables and how deeply they
// nest. Tests and the page fuzz target hold these to the page filter's
// limits; unlike time, they come out the same on a loaded machine and
// under the sanitizers.
#include <cstdint>

class QTextDocument;

struct PageCost {
    int64_t nTableCells = 0;
    int nTables = 0;
    int nTableDepth = 0;
};

PageCost MeasurePageCost(const QTextDocument &document);
