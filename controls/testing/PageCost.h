#pragma once
// What a page shown in a text browser costs it, read back from the
// document the browser built: its table slots (rows x columns of every
// table, each a cell whether spanned or not), its tables and how deeply they
// nest, and the largest of the sizes that its layout's cost grows with
// (fonts, gaps, margins, spacing, line heights, runs of text without a
// break). Tests and the page fuzz target hold these to the page reader's
// limits; unlike time, they come out the same on a loaded machine and
// under the sanitizers.
#include <cstdint>

class QTextDocument;

struct PageCost {
    int64_t nTableCells = 0;
    int nTables = 0;
    int nTableDepth = 0;
    double fTableGap = 0;  // cell padding, cell spacing and border, pixels
    double fFontPixels = 0;  // points count as 4/3 pixels
    double fMargin = 0;  // block margins and indents, pixels
    double fLetterSpacing = 0;  // letter and word spacing, pixels
    double fFixedLineHeight = 0;  // pixels
    double fLineHeightPercent = 0;
    int nLongestRun = 0;  // characters without a break opportunity
    int64_t nTextChars = 0;
};

PageCost MeasurePageCost(const QTextDocument &document);
