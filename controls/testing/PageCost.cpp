/*
 * Walks a laid-out text document and gathers sums and maxima into one PageCost. Frames are walked
 * first for the tables, then every block for its margins, line heights, text runs and character
 * formats. Both walks add to the same PageCost, and since only sums and maxima are kept, the order
 * of visiting does not matter.
 */
#include "controls/testing/PageCost.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <vector>

namespace {

void MeasureTables(const QTextDocument &document, PageCost &cost)
{
    // Frames to visit with their table depth; a page nested thousands deep
    // must not nest this walk as deep.
    std::vector<std::pair<QTextFrame *, int>> pending = {{document.rootFrame(), 0}};
    while (!pending.empty()) {
        // Copied out of the vector, so the pop and the pushes below leave these values alone.
        auto [pFrame, nDepth] = pending.back();
        pending.pop_back();
        if (const auto *pTable = qobject_cast<const QTextTable *>(pFrame)) {
            const QTextTableFormat format = pTable->format();
            cost.nTables += 1;
            // Counts the grid, not the cells written: a spanning cell counts once for each place
            // it covers. Widened first so that the product cannot overflow an int.
            cost.nTableCells += int64_t{pTable->rows()} * pTable->columns();
            cost.fTableGap = std::max({cost.fTableGap, format.cellPadding(), format.cellSpacing(), format.border()});
            nDepth += 1;
            cost.nTableDepth = std::max(cost.nTableDepth, nDepth);
        }
        // Children inherit the depth, so a table inside a table gets 2, while a frame that is no
        // table adds nothing.
        for (QTextFrame *pChild : pFrame->childFrames())
            pending.emplace_back(pChild, nDepth);
    }
}

void MeasureCharacters(const QTextCharFormat &format, PageCost &cost)
{
    const QFont font = format.font();
    // A font set in points has no pixel size, so its points are converted at 96 to the inch: 12
    // points give 16 pixels.
    const double fPixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 4 / 3;
    cost.fFontPixels = std::max(cost.fFontPixels, fPixels);
    // Spacing given as a percentage is left out, as it is no length to compare with the others.
    if (format.fontLetterSpacingType() == QFont::AbsoluteSpacing)
        cost.fLetterSpacing = std::max(cost.fLetterSpacing, format.fontLetterSpacing());
    cost.fLetterSpacing = std::max(cost.fLetterSpacing, format.fontWordSpacing());
}

void MeasureBlock(const QTextBlock &block, PageCost &cost)
{
    const QTextBlockFormat format = block.blockFormat();
    cost.fMargin = std::max({cost.fMargin, format.leftMargin(), format.rightMargin(), format.topMargin(),
                             format.bottomMargin(), format.textIndent()});
    // The same lineHeight() is a length for these types and a percentage for the proportional one,
    // hence two maxima.
    if (format.lineHeightType() == QTextBlockFormat::FixedHeight || format.lineHeightType() == QTextBlockFormat::MinimumHeight)
        cost.fFixedLineHeight = std::max(cost.fFixedLineHeight, format.lineHeight());
    if (format.lineHeightType() == QTextBlockFormat::ProportionalHeight)
        cost.fLineHeightPercent = std::max(cost.fLineHeightPercent, format.lineHeight());
    int nRun = 0;
    for (QChar c : block.text()) {
        // Spaces, pictures and CJK ideographs give the line a place to break.
        const char16_t u = c.unicode();
        const bool bBreak = u == u' ' || u == u'\t' || u == 0x200B || u == QChar::LineSeparator || u == QChar::ObjectReplacementCharacter ||
                            (u >= 0x2E80 && u < 0xA000);
        // A break resets the count: "abc de" reaches 3, then 2, and 3 is kept.
        nRun = bBreak ? 0 : nRun + 1;
        cost.nLongestRun = std::max(cost.nLongestRun, nRun);
    }
    // The length includes the block's separator, so even an empty block adds 1.
    cost.nTextChars += block.length();
    for (auto it = block.begin(); !it.atEnd(); ++it)
        MeasureCharacters(it.fragment().charFormat(), cost);
}

}  // namespace

PageCost MeasurePageCost(const QTextDocument &document)
{
    PageCost cost;
    MeasureTables(document, cost);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        MeasureBlock(block, cost);
    return cost;
}
