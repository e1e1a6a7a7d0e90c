#pragma once
// Writes a page's tree (CHtmlPageReader) into a text document through a
// text cursor and typed formats: blocks, lists, tables, pictures and text
// with their formats, each value read and clamped by the reader. No text
// of the page passes through the browser's HTML or CSS reader; pictures are
// named by their address as the page wrote it and reach the document only
// through its resource loader (backgrounds are asked for while the
// document is written, as the browser did). Blocks, lists and tables take the margins,
// indents and gaps a browser gives their elements by default, so that an
// ordinary notice or advert page looks as it always did. UI thread only;
// the tree is at most the reader's depth deep, which bounds the recursion.
#include "controls/page/CHtmlPageTree.h"

#include <QBrush>
#include <QTextCharFormat>
#include <QTextCursor>
#include <vector>

class QTextDocument;
class QTextList;
class QTextTableCell;

class CHtmlPageBuilder {
public:
    // Set on a link's text and pictures when it opens a window of its own.
    static constexpr int kNewWindowProperty = QTextFormat::UserProperty + 1;

    // Clears the document and writes the tree into it.
    static void Build(const CHtmlPageTree &tree, QTextDocument &document);
    // Tiles the pictures the document now holds behind the page, the tables'
    // cells and the runs of text that asked for them while it was written;
    // true when a brush changed.
    static bool SetBackgroundBrushes(QTextDocument &document);

private:
    CHtmlPageBuilder(const CHtmlPageTree &tree, QTextDocument &document);

    struct ListLevel {
        int nNode = 0;
        QTextList *pList = nullptr;
    };

    void BuildPage();
    void VisitChildren(int nNode, const QTextCharFormat &format);
    void VisitElement(int nNode, const QTextCharFormat &inherited);
    void InsertText(const QString &text, const QTextCharFormat &format);
    void InsertPicture(const CHtmlPageNode &node, const QTextCharFormat &format);
    void InsertLineBreak(const QTextCharFormat &format);
    void VisitBlock(int nNode, const QTextCharFormat &format);
    void VisitListItem(int nNode, const QTextCharFormat &format);
    void VisitTable(int nNode, const QTextCharFormat &format);
    CHtmlPageStyle::Values MakeCellStyle(int nTable, int nCell) const;
    QTextTableCellFormat MakeCellFormat(const QTextTableCell &tableCell, const CHtmlPageStyle::Values &cellStyle,
                                        const QTextCharFormat &cellChars);
    void VisitCell(int nTable, QTextTableCell tableCell, int nCell, const QTextCharFormat &format);
    void StartBlock(const QTextBlockFormat &blockFormat, const QTextCharFormat &charFormat);
    void EndBlock(int nBottomMargin);
    void EnsureBlock(const QTextCharFormat &format);

    QTextCharFormat MakeCharFormat(int nNode, const QTextCharFormat &inherited);
    QTextBlockFormat MakeBlockFormat(int nNode) const;
    void SetBackgroundPicture(QTextFormat &format, const CHtmlPageStyle::Values &style);
    static QBrush GetBackgroundBrush(QTextDocument &document, const QString &strUrl);
    static bool SetBackgroundBrush(QTextDocument &document, QTextFormat &format);

    const CHtmlPageTree &m_tree;
    QTextDocument &m_document;
    QTextCursor m_cursor;
    bool m_bBlockHasContent = false;  // text or a picture in the cursor's block
    bool m_bNeedNewBlock = false;     // a block ended: what follows starts one
    bool m_bAfterSpace = true;        // the last character written was a blank
    std::vector<ListLevel> m_lists;
    std::vector<int> m_blocks;  // block elements open, outermost first
};
