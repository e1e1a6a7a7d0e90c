/*
 * Walks a parsed page tree once, depth first, and writes it through a single cursor into a
 * QTextDocument. Each element derives its character format from the one it inherits, then goes to
 * the handler for blocks, list items, tables or pictures. Blocks are opened late: ending one only
 * sets a flag, and the next text or block start acts on it, so the three flags for pending block,
 * content and trailing blank must be kept in step with the cursor. Two stacks hold the open blocks
 * and lists, for indents and alignment. Background pictures that arrive later are filled in by a
 * separate pass over the finished document.
 */
#include "controls/page/CHtmlPageBuilder.h"

#include "controls/page/HtmlCharacterClasses.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <algorithm>

namespace {

using Values = CHtmlPageStyle::Values;
using Side = CHtmlPageStyle::Side;

// The enumerator's value is used directly as the index into the margins and paddings arrays, so
// the order of the sides must match theirs.
int SideIndex(Side eSide)
{
    return static_cast<int>(eSide);
}

// The margins and font sizes a browser gives these blocks by default
// (pixels; a font size as a step from the default).
struct BlockDefaults {
    HtmlElement eElement;
    int nTop;
    int nBottom;
    int nLeft;
    int nRight;
    // 1 to 6 for a heading, which is also written to the block format; 0 leaves the heading level
    // unset.
    int nHeadingLevel;
};

// A null result also means "not a block": VisitElement then passes the element's format straight
// to its children. That is why Div, Dt, Center and Li have a row of zeros. Ul and Ol must stay in
// the table, because the list code uses their entries without a null check.
const BlockDefaults *FindBlockDefaults(HtmlElement eElement)
{
    using E = HtmlElement;
    static const BlockDefaults s_blocks[] = {
        {E::P, 12, 12, 0, 0, 0},        {E::H1, 18, 12, 0, 0, 1},   {E::H2, 16, 12, 0, 0, 2},
        {E::H3, 14, 12, 0, 0, 3},       {E::H4, 12, 12, 0, 0, 4},   {E::H5, 12, 4, 0, 0, 5},
        {E::H6, 12, 4, 0, 0, 6},        {E::Blockquote, 12, 12, 40, 40, 0}, {E::Dl, 8, 8, 0, 0, 0},
        {E::Dd, 0, 0, 30, 0, 0},        {E::Dt, 0, 0, 0, 0, 0},     {E::Div, 0, 0, 0, 0, 0},
        {E::Center, 0, 0, 0, 0, 0},     {E::Li, 0, 0, 0, 0, 0},     {E::Ul, 12, 12, 0, 0, 0},
        {E::Ol, 12, 12, 0, 0, 0},
    };
    for (const BlockDefaults &block : s_blocks)
        if (block.eElement == eElement)
            return &block;
    return nullptr;
}

// Heading sizes as steps from the default size, h1 first.
constexpr int kHeadingSteps[] = {3, 2, 1, 0, -1, -2};

QTextListFormat::Style ToListStyle(CHtmlPageStyle::ListStyle eStyle)
{
    using L = CHtmlPageStyle::ListStyle;
    switch (eStyle) {
    case L::None:
    case L::Disc:
        return QTextListFormat::ListDisc;
    case L::Circle:
        return QTextListFormat::ListCircle;
    case L::Square:
        return QTextListFormat::ListSquare;
    case L::Decimal:
        return QTextListFormat::ListDecimal;
    case L::LowerAlpha:
        return QTextListFormat::ListLowerAlpha;
    case L::UpperAlpha:
        return QTextListFormat::ListUpperAlpha;
    case L::LowerRoman:
        return QTextListFormat::ListLowerRoman;
    case L::UpperRoman:
        return QTextListFormat::ListUpperRoman;
    }
    return QTextListFormat::ListDisc;
}

QTextCharFormat::VerticalAlignment ToCharAlignment(CHtmlPageStyle::VerticalAlign eAlign)
{
    using V = CHtmlPageStyle::VerticalAlign;
    switch (eAlign) {
    case V::Baseline:
        return QTextCharFormat::AlignBaseline;
    case V::Sub:
        return QTextCharFormat::AlignSubScript;
    case V::Super:
        return QTextCharFormat::AlignSuperScript;
    case V::Middle:
        return QTextCharFormat::AlignMiddle;
    case V::Top:
        return QTextCharFormat::AlignTop;
    case V::Bottom:
        return QTextCharFormat::AlignBottom;
    }
    return QTextCharFormat::AlignNormal;
}

QTextFrameFormat::BorderStyle ToBorderStyle(CHtmlPageStyle::BorderStyle eStyle)
{
    using B = CHtmlPageStyle::BorderStyle;
    switch (eStyle) {
    case B::None:
        return QTextFrameFormat::BorderStyle_None;
    case B::Solid:
        return QTextFrameFormat::BorderStyle_Solid;
    case B::Dashed:
        return QTextFrameFormat::BorderStyle_Dashed;
    case B::Dotted:
        return QTextFrameFormat::BorderStyle_Dotted;
    case B::Double:
        return QTextFrameFormat::BorderStyle_Double;
    case B::Groove:
        return QTextFrameFormat::BorderStyle_Groove;
    case B::Ridge:
        return QTextFrameFormat::BorderStyle_Ridge;
    case B::Inset:
        return QTextFrameFormat::BorderStyle_Inset;
    case B::Outset:
        return QTextFrameFormat::BorderStyle_Outset;
    }
    return QTextFrameFormat::BorderStyle_Outset;
}

// Sizes in pixels, in points and as a step are three separate properties, so the absolute ones are
// removed before the step is set. The step is stored and not added to an earlier one: a Big inside
// a Big still has step 1.
void SetFontSizeStep(QTextCharFormat &format, int nStep)
{
    format.clearProperty(QTextFormat::FontPixelSize);
    format.clearProperty(QTextFormat::FontPointSize);
    format.setProperty(QTextFormat::FontSizeAdjustment, nStep);
}

// Pixels win over points, and points over a step. The format starts as a copy of the inherited
// one, so the kind that wins must clear the other two: 14 pixels on an H1 removes its step of 3.
// With none of them set, the inherited or element size stays.
void ApplyFontSize(const Values &style, QTextCharFormat &format)
{
    if (style.fontPixels) {
        format.clearProperty(QTextFormat::FontPointSize);
        format.clearProperty(QTextFormat::FontSizeAdjustment);
        format.setProperty(QTextFormat::FontPixelSize, *style.fontPixels);
    } else if (style.fontPoints) {
        format.clearProperty(QTextFormat::FontPixelSize);
        format.clearProperty(QTextFormat::FontSizeAdjustment);
        format.setFontPointSize(*style.fontPoints);
    } else if (style.fontSizeStep) {
        SetFontSizeStep(format, *style.fontSizeStep);
    }
}

// All three lines are written each time, so a decoration replaces what was there before. Overline
// on a link, for example, also takes away the underline the link got by default.
void ApplyDecoration(CHtmlPageStyle::Decoration eDecoration, QTextCharFormat &format)
{
    using D = CHtmlPageStyle::Decoration;
    format.setUnderlineStyle(eDecoration == D::Underline ? QTextCharFormat::SingleUnderline
                                                         : QTextCharFormat::NoUnderline);
    format.setFontOverline(eDecoration == D::Overline);
    format.setFontStrikeOut(eDecoration == D::LineThrough);
}

void SetUnderline(QTextCharFormat &format)
{
    format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
}

// What the element itself means for its text, before its style.
void ApplyElementDefaults(const CHtmlPageNode &node, QTextCharFormat &format)
{
    using E = HtmlElement;
    const E e = node.eElement;
    if (e == E::B || e == E::Strong || e == E::Th) {
        format.setFontWeight(QFont::Bold);
    } else if (e == E::I || e == E::Em) {
        format.setFontItalic(true);
    } else if (e == E::U) {
        SetUnderline(format);
    } else if (e == E::S || e == E::Strike) {
        format.setFontStrikeOut(true);
    } else if (e == E::Small || e == E::Big) {
        SetFontSizeStep(format, e == E::Small ? -1 : 1);
    } else if (e == E::Sub || e == E::Sup) {
        format.setVerticalAlignment(e == E::Sub ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignSuperScript);
    } else if (e == E::Tt) {
        format.setFontFamilies(QStringList{u"monospace"_qs});
    } else if (GetHeadingLevel(e) > 0) {
        format.setFontWeight(QFont::Bold);
        // The level counts from 1 and the array from 0: H1 reads entry 0, a step of 3, and H6
        // reads entry 5, a step of -2.
        SetFontSizeStep(format, kHeadingSteps[GetHeadingLevel(e) - 1]);
    } else if (e == E::A) {
        // Only an anchor with an address looks like a link. One that has just a name becomes a
        // jump target and keeps the look of the text round it; an element may be both.
        if (!node.strHref.isEmpty()) {
            format.setAnchor(true);
            format.setAnchorHref(node.strHref);
            // The mark travels in the character format, so it reaches text and pictures nested
            // anywhere inside the link.
            if (node.bNewWindow)
                format.setProperty(CHtmlPageBuilder::kNewWindowProperty, true);
            format.setForeground(QGuiApplication::palette().link());
            SetUnderline(format);
        }
        if (!node.strAnchor.isEmpty()) {
            format.setAnchor(true);
            format.setAnchorNames({node.strAnchor});
        }
    }
}

// A table's cells placed as a browser places them: a cell skips the
// columns that cells of rows above still span, and the table has as many
// columns as its widest row. The reader held rows x columns to its limit.
struct TableCellPlace {
    int nNode = 0;
    int nRow = 0;
    int nColumn = 0;
    // The spans as they are placed, after they were cut to fit the table, so they can be smaller
    // than those the page asked for.
    int nRows = 1;
    int nColumns = 1;
};

struct TableLayout {
    int nRows = 0;
    int nColumns = 0;
    // Rows at the very top that came from a Thead.
    int nHeaderRows = 0;
    std::vector<TableCellPlace> cells;
};

// Appends the rows in document order, going down only into the three section elements. A row's own
// children are not entered, so the rows of a table nested in a cell do not get mixed in.
void CollectRows(const CHtmlPageTree &tree, int nNode, std::vector<int> &rows, int &nHeaderRows)
{
    for (int nChild : tree.GetNode(nNode).children) {
        const CHtmlPageNode &child = tree.GetNode(nChild);
        if (child.eElement == HtmlElement::Tr)
            rows.push_back(nChild);
        else if (child.eElement == HtmlElement::Thead || child.eElement == HtmlElement::Tbody ||
                 child.eElement == HtmlElement::Tfoot) {
            const size_t nBefore = rows.size();
            CollectRows(tree, nChild, rows, nHeaderRows);
            // Qt counts header rows from the top of the table, so a Thead counts only when no row
            // came before it. Two rows in a leading Thead give 2; the same Thead after a body row
            // leaves the count as it was.
            if (child.eElement == HtmlElement::Thead && nBefore == 0)
                nHeaderRows = static_cast<int>(rows.size());
        }
    }
}

// Goes through the rows from the top and keeps, for each column, how far down it is taken. The
// resulting places do not overlap, which VisitTable needs when it merges cells. A table without
// cells comes back with no columns.
TableLayout PlaceTableCells(const CHtmlPageTree &tree, int nTable)
{
    TableLayout layout;
    std::vector<int> rows;
    CollectRows(tree, nTable, rows, layout.nHeaderRows);
    layout.nRows = static_cast<int>(rows.size());
    std::vector<int> coveredUntil;  // per column: the first row no cell above covers
    for (int nRow = 0; nRow < layout.nRows; ++nRow) {
        int nColumn = 0;
        for (int nCell : tree.GetNode(rows[static_cast<size_t>(nRow)]).children) {
            const CHtmlPageNode &cell = tree.GetNode(nCell);
            if (cell.eElement != HtmlElement::Td && cell.eElement != HtmlElement::Th)
                continue;
            // If the first cell of row 0 spans two rows and a second cell one, the list holds {2,
            // 1}. In row 1 column 0 is skipped, as 2 > 1, and the row's first cell lands in column
            // 1.
            while (nColumn < static_cast<int>(coveredUntil.size()) && coveredUntil[static_cast<size_t>(nColumn)] > nRow)
                ++nColumn;
            // A row span ends at the last row: 5 in row 1 of a table with three rows becomes 2.
            // Zero and negative spans become 1. The upper bound is at least 1 here, because nRow
            // is below nRows.
            TableCellPlace place{nCell, nRow, nColumn, std::clamp(cell.nRowSpan, 1, layout.nRows - nRow),
                                 std::max(cell.nColumnSpan, 1)};
            // A span stops short of a column that a cell above still covers:
            // merged cells must not overlap.
            for (int i = nColumn + 1; i < nColumn + place.nColumns; ++i) {
                // With {1, 2} in the list, a cell at column 0 of row 1 that asks for three columns
                // meets column 1, still covered as 2 > 1, and is cut to one column.
                if (i < static_cast<int>(coveredUntil.size()) && coveredUntil[static_cast<size_t>(i)] > nRow) {
                    place.nColumns = i - nColumn;
                    break;
                }
            }
            // Columns seen for the first time start at 0, which means free from the top row on.
            // The list grows and never shrinks, so its size is the width of the widest row so far.
            if (static_cast<int>(coveredUntil.size()) < nColumn + place.nColumns)
                coveredUntil.resize(static_cast<size_t>(nColumn + place.nColumns), 0);
            for (int i = nColumn; i < nColumn + place.nColumns; ++i)
                coveredUntil[static_cast<size_t>(i)] = nRow + place.nRows;
            layout.cells.push_back(place);
            nColumn += place.nColumns;
        }
        layout.nColumns = std::max(layout.nColumns, static_cast<int>(coveredUntil.size()));
    }
    return layout;
}

// Values from the style win over the table's own attributes, and those over the fixed defaults: no
// border, a spacing of 2 and no padding.
QTextTableFormat MakeTableFormat(const CHtmlPageTree &tree, int nTable, const TableLayout &layout)
{
    const CHtmlPageNode &node = tree.GetNode(nTable);
    QTextTableFormat tableFormat;
    tableFormat.setBorder(node.style.borderWidth.value_or(node.border.value_or(0)));
    tableFormat.setMargin(0);
    tableFormat.setCellSpacing(node.style.borderSpacing.value_or(node.cellSpacing.value_or(2)));
    tableFormat.setCellPadding(node.cellPadding.value_or(0));
    tableFormat.setBorderBrush(QColor(Qt::darkGray));
    tableFormat.setBorderStyle(ToBorderStyle(node.style.borderStyle.value_or(CHtmlPageStyle::BorderStyle::Outset)));
    if (node.style.borderColor)
        tableFormat.setBorderBrush(*node.style.borderColor);
    // A default QTextLength is of variable length, which leaves the size to the layout.
    tableFormat.setWidth(node.style.width.value_or(QTextLength()));
    tableFormat.setHeight(node.style.height.value_or(QTextLength()));
    if (node.style.textAlign)
        tableFormat.setAlignment(*node.style.textAlign);
    if (node.style.backgroundColor)
        tableFormat.setBackground(*node.style.backgroundColor);
    tableFormat.setHeaderRowCount(layout.nHeaderRows);
    tableFormat.setBorderCollapse(node.style.borderCollapse.value_or(false));
    QList<QTextLength> widths(layout.nColumns);
    for (const TableCellPlace &place : layout.cells) {
        const std::optional<QTextLength> &width = tree.GetNode(place.nNode).style.width;
        // A cell that spans several columns says nothing about any single one, so its width is
        // left out. Cells come row by row and a column is set only while still variable, so the
        // topmost fixed or percentage width wins.
        if (width && place.nColumns == 1 && widths[place.nColumn].type() == QTextLength::VariableLength)
            widths[place.nColumn] = *width;
    }
    tableFormat.setColumnWidthConstraints(widths);
    return tableFormat;
}

}  // namespace

// The builder lives for this one call, so its flags and stacks start fresh for each page and
// nothing carries over from the last one.
void CHtmlPageBuilder::Build(const CHtmlPageTree &tree, QTextDocument &document)
{
    CHtmlPageBuilder builder(tree, document);
    builder.BuildPage();
}

CHtmlPageBuilder::CHtmlPageBuilder(const CHtmlPageTree &tree, QTextDocument &document)
    : m_tree(tree), m_document(document)
{
}

void CHtmlPageBuilder::BuildPage()
{
    // Clearing the document forgets its pictures and title, not the address
    // its pictures resolve against.
    const QUrl base = m_document.baseUrl();
    m_document.clear();
    m_document.setBaseUrl(base);
    m_document.setMetaInformation(QTextDocument::DocumentTitle, m_tree.GetTitle());
    m_cursor = QTextCursor(&m_document);
    // Joins all insertions into one edit, so the document is not laid out again after each of
    // them.
    m_cursor.beginEditBlock();
    // Node 0 is the root: only its children are written, and they start from an empty character
    // format.
    VisitChildren(0, QTextCharFormat());
    m_cursor.endEditBlock();
}

// Text takes the format of the element it stands in, while a child element works out its own copy.
// The format passed in is not changed, so nothing one child sets leaks to the next.
void CHtmlPageBuilder::VisitChildren(int nNode, const QTextCharFormat &format)
{
    for (int nChild : m_tree.GetNode(nNode).children) {
        const CHtmlPageNode &child = m_tree.GetNode(nChild);
        if (child.IsText())
            InsertText(child.text, format);
        else
            VisitElement(nChild, format);
    }
}

void CHtmlPageBuilder::VisitElement(int nNode, const QTextCharFormat &inherited)
{
    const CHtmlPageNode &node = m_tree.GetNode(nNode);
    // Worked out before the choice of handler because each of them needs it. A picture, for
    // example, learns from it whether it stands inside a link.
    const QTextCharFormat format = MakeCharFormat(nNode, inherited);
    using E = HtmlElement;
    if (node.eElement == E::Br) {
        InsertLineBreak(format);
    } else if (node.eElement == E::Img) {
        InsertPicture(node, format);
    } else if (node.eElement == E::Table) {
        VisitTable(nNode, format);
    } else if (node.eElement == E::Li) {
        VisitListItem(nNode, format);
    } else if (node.eElement == E::Ul || node.eElement == E::Ol) {
        // The QTextList is created by the first item, since Qt makes a list from a block that
        // already exists. Until then the pointer is null, which also tells VisitListItem that it
        // has the first item.
        m_lists.push_back(ListLevel{nNode, nullptr});
        VisitChildren(nNode, format);
        m_lists.pop_back();
        // The level is already popped, so an empty stack means this was the outermost list. That
        // one puts its 12 pixels under its last item; a nested list adds 0, so the gaps do not
        // pile up.
        EndBlock(m_lists.empty() ? FindBlockDefaults(node.eElement)->nBottom : 0);
    } else if (node.eElement == E::Hr) {
        QTextBlockFormat rule;
        rule.setTopMargin(0);
        rule.setBottomMargin(0);
        // Qt draws the rule as a property of an otherwise empty block. A variable length takes the
        // full width available.
        rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                         node.style.width.value_or(QTextLength(QTextLength::VariableLength, 0)));
        StartBlock(rule, format);
        // Marks the block as finished, so that text after the rule does not land in the rule's own
        // block.
        EndBlock(0);
    } else if (node.eElement == E::Body) {
        // The page background belongs to the root frame, where it lies behind everything.
        // frameFormat returns a copy, so it has to be set again after the changes.
        QTextFrameFormat page = m_document.rootFrame()->frameFormat();
        if (node.style.backgroundColor)
            page.setBackground(*node.style.backgroundColor);
        SetBackgroundPicture(page, node.style);
        m_document.rootFrame()->setFrameFormat(page);
        VisitChildren(nNode, format);
    } else if (FindBlockDefaults(node.eElement) != nullptr) {
        VisitBlock(nNode, format);
    } else {
        VisitChildren(nNode, format);
    }
}

// Blanks collapse to one, and none starts a block or follows a line break.
void CHtmlPageBuilder::InsertText(const QString &text, const QTextCharFormat &format)
{
    // A blank counts as repeated from the start when a new block is due, since it would be the
    // first thing in it. Otherwise the state carries over from the last run: "a " followed by " b"
    // in the next element gives "a b".
    bool bAfterSpace = m_bNeedNewBlock || m_bAfterSpace;
    QString shown;
    shown.reserve(text.size());
    for (QChar c : text) {
        if (c == QChar::LineSeparator) {
            // The reader's own line break (the page's are blanked).
            shown.append(c);
            bAfterSpace = true;
        } else if (!IsCollapsedBlank(c)) {
            shown.append(c);
            bAfterSpace = false;
        } else if (!bAfterSpace) {
            shown.append(u' ');
            bAfterSpace = true;
        }
    }
    // Text of blanks alone, as between two paragraphs, must leave before EnsureBlock, or it would
    // open an empty block there.
    if (shown.isEmpty())
        return;
    EnsureBlock(format);
    m_cursor.insertText(shown, format);
    m_bBlockHasContent = true;
    // Set after EnsureBlock, which resets this flag to true when it opens a block.
    m_bAfterSpace = bAfterSpace;
}

// The separator breaks the line inside the same block, so no block margins come between the lines.
// It counts as content: a block with nothing but a break keeps its line, and the next block
// element opens a new one.
void CHtmlPageBuilder::InsertLineBreak(const QTextCharFormat &format)
{
    EnsureBlock(format);
    m_cursor.insertText(QString(QChar::LineSeparator), format);
    m_bBlockHasContent = true;
    m_bAfterSpace = true;
}

void CHtmlPageBuilder::InsertPicture(const CHtmlPageNode &node, const QTextCharFormat &format)
{
    if (node.strPicture.isEmpty())
        return;
    QTextImageFormat picture;
    picture.setName(node.strPicture);
    // Only fixed lengths can be given to the image format. With a percentage or no size the
    // property is left unset.
    if (node.style.width && node.style.width->type() == QTextLength::FixedLength)
        picture.setWidth(node.style.width->rawValue());
    if (node.style.height && node.style.height->type() == QTextLength::FixedLength)
        picture.setHeight(node.style.height->rawValue());
    // The picture has a format of its own that inherits nothing, so the link and its new window
    // mark are copied over by hand. Without this a picture inside a link could not be clicked.
    if (format.isAnchor()) {
        picture.setAnchor(true);
        picture.setAnchorHref(format.anchorHref());
        if (format.hasProperty(kNewWindowProperty))
            picture.setProperty(kNewWindowProperty, true);
    }
    if (node.style.verticalAlign)
        picture.setVerticalAlignment(ToCharAlignment(*node.style.verticalAlign));
    EnsureBlock(format);
    const Qt::Alignment align = node.style.textAlign.value_or(Qt::Alignment());
    const std::optional<CHtmlPageStyle::Float> floatSide = node.style.floatSide;
    // The side may come from the float style or from the alignment; either one takes the picture
    // out of the line and lets text run round it. Without a side it sits in the line like a
    // character.
    if ((floatSide && *floatSide == CHtmlPageStyle::Float::Left) || (align & Qt::AlignLeft))
        m_cursor.insertImage(picture, QTextFrameFormat::FloatLeft);
    else if ((floatSide && *floatSide == CHtmlPageStyle::Float::Right) || (align & Qt::AlignRight))
        m_cursor.insertImage(picture, QTextFrameFormat::FloatRight);
    else
        m_cursor.insertImage(picture);
    m_bBlockHasContent = true;
    // A picture is no blank, so a blank that follows it is kept.
    m_bAfterSpace = false;
}

void CHtmlPageBuilder::VisitBlock(int nNode, const QTextCharFormat &format)
{
    const QTextBlockFormat blockFormat = MakeBlockFormat(nNode);
    QTextBlockFormat start = blockFormat;
    // The children may split this element into several blocks, and the bottom margin belongs under
    // the last of them. It is held back here and handed to EndBlock, which puts it on the block
    // the cursor is in by then.
    start.clearProperty(QTextFormat::BlockBottomMargin);
    StartBlock(start, format);
    m_blocks.push_back(nNode);
    VisitChildren(nNode, format);
    m_blocks.pop_back();
    EndBlock(static_cast<int>(blockFormat.bottomMargin()));
}

// A list takes its top margin on its first item and its bottom margin on
// its last, where it is not in another list.
void CHtmlPageBuilder::VisitListItem(int nNode, const QTextCharFormat &format)
{
    QTextBlockFormat blockFormat = MakeBlockFormat(nNode);
    blockFormat.clearProperty(QTextFormat::BlockBottomMargin);
    // An item outside any list is written as a plain block without a marker. The pointer goes into
    // the vector, so it must not be used after VisitChildren: a nested list pushes a level and may
    // move the elements.
    ListLevel *pLevel = m_lists.empty() ? nullptr : &m_lists.back();
    if (pLevel != nullptr && pLevel->pList == nullptr && m_lists.size() == 1) {
        const int nListTop = FindBlockDefaults(m_tree.GetNode(pLevel->nNode).eElement)->nTop;
        // The larger of the two is used, not the sum: an item without a margin gets the list's 12,
        // one with 20 keeps 20.
        blockFormat.setTopMargin(std::max(blockFormat.topMargin(), static_cast<double>(nListTop)));
    }
    StartBlock(blockFormat, format);
    // Must come after StartBlock, because the list takes in the block the cursor is in at that
    // moment.
    if (pLevel != nullptr) {
        if (pLevel->pList == nullptr) {
            const CHtmlPageNode &list = m_tree.GetNode(pLevel->nNode);
            QTextListFormat listFormat;
            const CHtmlPageStyle::ListStyle eDefault =
                list.eElement == HtmlElement::Ol ? CHtmlPageStyle::ListStyle::Decimal : CHtmlPageStyle::ListStyle::Disc;
            listFormat.setStyle(ToListStyle(list.style.listStyle.value_or(eDefault)));
            // The depth of nesting is the indent: 1 for an outer list, 2 for a list inside one of
            // its items.
            listFormat.setIndent(static_cast<int>(m_lists.size()));
            pLevel->pList = m_cursor.createList(listFormat);
        } else {
            pLevel->pList->add(m_cursor.block());
        }
    }
    m_blocks.push_back(nNode);
    VisitChildren(nNode, format);
    m_blocks.pop_back();
    EndBlock(0);
}

void CHtmlPageBuilder::VisitTable(int nNode, const QTextCharFormat &format)
{
    const TableLayout layout = PlaceTableCells(m_tree, nNode);
    // Qt inserts no table without rows or columns, so whatever the element holds is written as
    // ordinary content instead.
    if (layout.nRows == 0 || layout.nColumns == 0) {
        VisitChildren(nNode, format);
        return;
    }
    // A table follows the block before it directly, ended or not.
    m_bNeedNewBlock = false;
    QTextTable *pTable = m_cursor.insertTable(layout.nRows, layout.nColumns, MakeTableFormat(m_tree, nNode, layout));
    // Spans are merged while all cells are still empty, since merging joins the contents of the
    // cells. It also makes cellAt below return the merged cell for its top left place.
    for (const TableCellPlace &place : layout.cells)
        if (place.nRows > 1 || place.nColumns > 1)
            pTable->mergeCells(place.nRow, place.nColumn, place.nRows, place.nColumns);
    for (const TableCellPlace &place : layout.cells)
        VisitCell(nNode, pTable->cellAt(place.nRow, place.nColumn), place.nNode, format);
    // The last position is still inside the last cell; the block after it is the one behind the
    // table.
    m_cursor = pTable->lastCursorPosition();
    m_cursor.movePosition(QTextCursor::NextBlock);
    m_bBlockHasContent = false;
    // Text or a block after the table opens a block of its own. A table that follows directly
    // clears this flag and goes in at the cursor.
    m_bNeedNewBlock = true;
    m_bAfterSpace = true;
}

// A cell's style: its row's colours and alignment under its own, and the
// table's picture where it has none.
Values CHtmlPageBuilder::MakeCellStyle(int nTable, int nCell) const
{
    const CHtmlPageNode &cell = m_tree.GetNode(nCell);
    // The parent is a table row here, since PlaceTableCells takes cells only from the children of
    // rows.
    Values cellStyle = m_tree.GetNode(cell.nParent).style;
    cellStyle.width.reset();
    cellStyle.MergeFrom(cell.style);
    if (!cellStyle.backgroundImage)
        cellStyle.backgroundImage = m_tree.GetNode(nTable).style.backgroundImage;
    return cellStyle;
}

// A cell's format is also the character format its text starts with: its
// span, colours and padding live in the same format.
QTextTableCellFormat CHtmlPageBuilder::MakeCellFormat(const QTextTableCell &tableCell, const Values &cellStyle,
                                                      const QTextCharFormat &cellChars)
{
    // Starts from the format the cell already has, which holds the spans set by mergeCells; a
    // format made from nothing would lose them.
    QTextCharFormat cellCharFormat = tableCell.format();
    cellCharFormat.merge(cellChars);
    QTextTableCellFormat cellFormat = cellCharFormat.toTableCellFormat();
    if (cellStyle.backgroundColor)
        cellFormat.setBackground(*cellStyle.backgroundColor);
    SetBackgroundPicture(cellFormat, cellStyle);
    if (cellStyle.verticalAlign)
        cellFormat.setVerticalAlignment(ToCharAlignment(*cellStyle.verticalAlign));
    // A side without a padding of its own is left unset, so the table's cell padding still applies
    // to it.
    const auto padding = [&cellStyle](Side eSide) { return cellStyle.paddings[static_cast<size_t>(SideIndex(eSide))]; };
    if (padding(Side::Top))
        cellFormat.setTopPadding(*padding(Side::Top));
    if (padding(Side::Right))
        cellFormat.setRightPadding(*padding(Side::Right));
    if (padding(Side::Bottom))
        cellFormat.setBottomPadding(*padding(Side::Bottom));
    if (padding(Side::Left))
        cellFormat.setLeftPadding(*padding(Side::Left));
    return cellFormat;
}

// Writes a cell's format and then its children into the cell.
void CHtmlPageBuilder::VisitCell(int nTable, QTextTableCell tableCell, int nCell, const QTextCharFormat &format)
{
    const CHtmlPageNode &cell = m_tree.GetNode(nCell);
    const Values cellStyle = MakeCellStyle(nTable, nCell);
    // Rows are not visited as elements, so the row's format is worked out here first and the
    // cell's on top of it. A colour set on the row reaches the text this way unless the cell sets
    // another.
    const QTextCharFormat cellChars = MakeCharFormat(nCell, MakeCharFormat(cell.nParent, format));
    tableCell.setFormat(MakeCellFormat(tableCell, cellStyle, cellChars));
    m_cursor = tableCell.firstCursorPosition();
    QTextBlockFormat cellBlock;
    const Qt::Alignment eDefault = cell.eElement == HtmlElement::Th ? (Qt::AlignHCenter | Qt::AlignVCenter) : Qt::AlignLeft;
    cellBlock.setAlignment(cellStyle.textAlign.value_or(eDefault));
    m_cursor.setBlockFormat(cellBlock);
    // A cell comes with one empty block. These flags say so, and a paragraph at the start of the
    // cell takes over that block instead of leaving an empty line above itself. They also drop
    // whatever state the cell before left behind.
    m_bBlockHasContent = false;
    m_bNeedNewBlock = false;
    m_bAfterSpace = true;
    // With the cell on the stack, blocks inside it that set no alignment find the cell's own.
    m_blocks.push_back(nCell);
    VisitChildren(nCell, cellChars);
    m_blocks.pop_back();
}

// Opens a block for an element, or reuses the current one when nothing was written into it.
// Several elements that start at the same point, such as a Div with a P as its first child, so
// share one block.
void CHtmlPageBuilder::StartBlock(const QTextBlockFormat &blockFormat, const QTextCharFormat &charFormat)
{
    if (m_bBlockHasContent || m_bNeedNewBlock) {
        m_cursor.insertBlock(blockFormat, charFormat);
    } else {
        // An empty block takes the new one's format; margins that meet
        // collapse into the larger.
        QTextBlockFormat merged = blockFormat;
        const QTextBlockFormat current = m_cursor.blockFormat();
        // An H1 that opens a Blockquote gets max(12, 18) = 18 pixels above it, not 30.
        if (current.hasProperty(QTextFormat::BlockTopMargin))
            merged.setTopMargin(std::max(current.topMargin(), blockFormat.topMargin()));
        // Merging keeps what the outer element set and the inner one does not, such as a
        // background colour.
        m_cursor.mergeBlockFormat(merged);
        m_cursor.setBlockCharFormat(charFormat);
    }
    m_bBlockHasContent = false;
    m_bNeedNewBlock = false;
    m_bAfterSpace = true;
}

// Inserts nothing: it sets the margin on the current block and notes that the next content needs a
// new one. Elements that end together therefore leave no empty blocks. Their margins collapse: a P
// with 12 that ends a Div with 20 gives 20.
void CHtmlPageBuilder::EndBlock(int nBottomMargin)
{
    if (nBottomMargin > 0) {
        QTextBlockFormat bottom;
        bottom.setBottomMargin(std::max(m_cursor.blockFormat().bottomMargin(), static_cast<double>(nBottomMargin)));
        m_cursor.mergeBlockFormat(bottom);
    }
    m_bNeedNewBlock = true;
}

// Text after a block that ended goes into a block of its own, formatted as
// the block element round it.
void CHtmlPageBuilder::EnsureBlock(const QTextCharFormat &format)
{
    if (!m_bNeedNewBlock)
        return;
    // The text continues an element that has already begun, so its top margin and heading level
    // are not repeated. The bottom margin is left out as well, because EndBlock adds it when the
    // element ends. Outside any block the format is plain.
    QTextBlockFormat blockFormat = m_blocks.empty() ? QTextBlockFormat() : MakeBlockFormat(m_blocks.back());
    blockFormat.clearProperty(QTextFormat::BlockTopMargin);
    blockFormat.clearProperty(QTextFormat::BlockBottomMargin);
    blockFormat.clearProperty(QTextFormat::HeadingLevel);
    m_cursor.insertBlock(blockFormat, format);
    m_bBlockHasContent = false;
    m_bNeedNewBlock = false;
    m_bAfterSpace = true;
}

// A background picture is asked of the document as it is written, as the
// browser asked when it read the page itself: the document's loader fetches
// it (or refuses it), and what it holds then is tiled. The format keeps the
// address, by which a picture that arrives later becomes the brush
// (SetBackgroundBrushes). Where the element has a colour of its own, the
// colour is painted and the picture is never asked for.
void CHtmlPageBuilder::SetBackgroundPicture(QTextFormat &format, const Values &style)
{
    if (!style.backgroundImage || style.backgroundColor)
        return;
    format.setProperty(QTextFormat::BackgroundImageUrl, *style.backgroundImage);
    const QBrush tiles = GetBackgroundBrush(m_document, *style.backgroundImage);
    // While there is no picture, the background the format already has is left as it is.
    if (tiles.style() != Qt::NoBrush)
        format.setBackground(tiles);
}

// Takes the picture as a QImage or a QPixmap, whichever the document holds. Anything else, or a
// null picture, gives an empty brush, which the callers read as nothing to paint.
QBrush CHtmlPageBuilder::GetBackgroundBrush(QTextDocument &document, const QString &strUrl)
{
    const QVariant picture = document.resource(QTextDocument::ImageResource, QUrl(strUrl));
    if (picture.userType() == QMetaType::QImage && !picture.value<QImage>().isNull())
        return QBrush(picture.value<QImage>());
    if (picture.userType() == QMetaType::QPixmap && !picture.value<QPixmap>().isNull())
        return QBrush(picture.value<QPixmap>());
    return QBrush();
}

// A format that asked for a picture gets what the document holds of it now.
bool CHtmlPageBuilder::SetBackgroundBrush(QTextDocument &document, QTextFormat &format)
{
    if (!format.hasProperty(QTextFormat::BackgroundImageUrl))
        return false;
    const QBrush tiles = GetBackgroundBrush(document, format.stringProperty(QTextFormat::BackgroundImageUrl));
    if (tiles.style() == Qt::NoBrush || tiles == format.background())
        return false;
    format.setBackground(tiles);
    return true;
}

// The brushes were made of what the document held while it was written,
// the loader's transparent pixel for a picture still on its way; the
// pictures that came since replace them. The frames and cells first, then
// the runs of text, whose places are all taken before any is changed.
bool CHtmlPageBuilder::SetBackgroundBrushes(QTextDocument &document)
{
    // One edit: each format set outside one lays the document out anew.
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    bool bChanged = false;
    // A stack in place of recursion: each frame taken off adds its children, so tables nested
    // inside cells are reached too.
    std::vector<QTextFrame *> frames = {document.rootFrame()};
    while (!frames.empty()) {
        QTextFrame *pFrame = frames.back();
        frames.pop_back();
        QTextFrameFormat frameFormat = pFrame->frameFormat();
        if (SetBackgroundBrush(document, frameFormat)) {
            pFrame->setFrameFormat(frameFormat);
            bChanged = true;
        }
        if (auto *pTable = qobject_cast<QTextTable *>(pFrame)) {
            for (int nRow = 0; nRow < pTable->rows(); ++nRow)
                for (int nColumn = 0; nColumn < pTable->columns(); ++nColumn) {
                    QTextTableCell cell = pTable->cellAt(nRow, nColumn);
                    QTextCharFormat cellFormat = cell.format();
                    // Qt returns a merged cell for every place it covers. Only its top left place
                    // is handled: for a cell at row 0, column 0 that spans two columns, place (0,
                    // 1) reports column 0 and is skipped.
                    if (cell.row() != nRow || cell.column() != nColumn || !SetBackgroundBrush(document, cellFormat))
                        continue;
                    cell.setFormat(cellFormat);
                    bChanged = true;
                }
        }
        for (QTextFrame *pChild : pFrame->childFrames())
            frames.push_back(pChild);
    }
    struct Run {
        int nPosition = 0;
        int nLength = 0;
        QTextCharFormat format;
    };
    // Setting a format can split or join fragments, which would upset the iteration over them, so
    // the runs are gathered first. The positions stay right during the changes, since a format
    // alters no text.
    std::vector<Run> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextCharFormat format = it.fragment().charFormat();
            if (SetBackgroundBrush(document, format))
                runs.push_back(Run{it.fragment().position(), it.fragment().length(), format});
        }
    for (const Run &run : runs) {
        cursor.setPosition(run.nPosition);
        // Selects the run: position 5 with length 3 puts the anchor at 5 and the cursor at 8,
        // which covers characters 5 to 7.
        cursor.setPosition(run.nPosition + run.nLength, QTextCursor::KeepAnchor);
        cursor.setCharFormat(run.format);
    }
    cursor.endEditBlock();
    return bChanged || !runs.empty();
}

// Built in layers, where the later one wins: what is inherited, what the element means, what its
// style says. A link with a colour of its own first gets the palette's link colour and then loses
// it to the style.
QTextCharFormat CHtmlPageBuilder::MakeCharFormat(int nNode, const QTextCharFormat &inherited)
{
    const CHtmlPageNode &node = m_tree.GetNode(nNode);
    QTextCharFormat format = inherited;
    ApplyElementDefaults(node, format);
    const Values &style = node.style;
    if (style.color)
        format.setForeground(*style.color);
    // Blocks and cells paint their colour through their own formats; here it would only colour the
    // strip behind the letters.
    if (style.backgroundColor && IsInlineElement(node.eElement))
        format.setBackground(*style.backgroundColor);
    // These four put the picture on the table, the cell or the page frame. For other elements,
    // blocks among them, it goes on the text itself, which is why SetBackgroundBrushes also looks
    // through the runs.
    if (node.eElement != HtmlElement::Table && node.eElement != HtmlElement::Td && node.eElement != HtmlElement::Th &&
        node.eElement != HtmlElement::Body)
        SetBackgroundPicture(format, style);
    ApplyFontSize(style, format);
    if (style.families)
        format.setFontFamilies(*style.families);
    if (style.fontWeight)
        format.setFontWeight(*style.fontWeight);
    if (style.italic)
        format.setFontItalic(*style.italic);
    if (style.decoration)
        ApplyDecoration(*style.decoration, format);
    if (style.verticalAlign && IsInlineElement(node.eElement))
        format.setVerticalAlignment(ToCharAlignment(*style.verticalAlign));
    if (style.letterSpacing) {
        // The spacing is a length, while Qt reads the value as a percentage unless the type is
        // set.
        format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        format.setFontLetterSpacing(*style.letterSpacing);
    }
    if (style.wordSpacing)
        format.setFontWordSpacing(*style.wordSpacing);
    return format;
}

// The block's own margins over the element's defaults, indents of the
// blocks round it added, alignment and line height as the nearest block
// that sets them.
QTextBlockFormat CHtmlPageBuilder::MakeBlockFormat(int nNode) const
{
    const CHtmlPageNode &node = m_tree.GetNode(nNode);
    QTextBlockFormat format;
    const BlockDefaults *pDefaults = FindBlockDefaults(node.eElement);
    const auto margin = [&node](Side eSide, int nDefault) {
        // A margin the style sets wins even when it is 0, so a P can drop its default 12.
        return node.style.margins[static_cast<size_t>(SideIndex(eSide))].value_or(nDefault);
    };
    const int nTop = margin(Side::Top, pDefaults != nullptr ? pDefaults->nTop : 0);
    const int nBottom = margin(Side::Bottom, pDefaults != nullptr ? pDefaults->nBottom : 0);
    // Only positive margins are written. A zero or negative one leaves the property absent.
    if (nTop > 0)
        format.setTopMargin(nTop);
    if (nBottom > 0)
        format.setBottomMargin(nBottom);
    int nLeft = margin(Side::Left, pDefaults != nullptr ? pDefaults->nLeft : 0);
    int nRight = margin(Side::Right, pDefaults != nullptr ? pDefaults->nRight : 0);
    std::optional<Qt::Alignment> align = node.eElement == HtmlElement::Center ? std::optional<Qt::Alignment>(Qt::AlignHCenter | Qt::AlignVCenter)
                                                                : node.style.textAlign;
    // From the innermost open block outwards: side margins add up, while the first alignment found
    // stays. A Dd inside a Blockquote gets 30 + 40 = 70 on the left and 0 + 40 = 40 on the right.
    for (auto it = m_blocks.rbegin(); it != m_blocks.rend(); ++it) {
        const CHtmlPageNode &outer = m_tree.GetNode(*it);
        const BlockDefaults *pOuter = FindBlockDefaults(outer.eElement);
        // EnsureBlock passes the innermost open block, which is on the stack itself. Without this
        // test its margins would count twice, 80 instead of 40 for a Blockquote.
        if (*it == nNode)
            continue;
        nLeft += outer.style.margins[static_cast<size_t>(SideIndex(Side::Left))].value_or(pOuter != nullptr ? pOuter->nLeft : 0);
        nRight += outer.style.margins[static_cast<size_t>(SideIndex(Side::Right))].value_or(pOuter != nullptr ? pOuter->nRight : 0);
        if (!align)
            align = outer.eElement == HtmlElement::Center ? std::optional<Qt::Alignment>(Qt::AlignHCenter | Qt::AlignVCenter)
                                             : outer.style.textAlign;
    }
    if (nLeft > 0)
        format.setLeftMargin(nLeft);
    if (nRight > 0)
        format.setRightMargin(nRight);
    if (align)
        format.setAlignment(*align);
    if (pDefaults != nullptr && pDefaults->nHeadingLevel > 0)
        format.setHeadingLevel(pDefaults->nHeadingLevel);
    if (node.eElement == HtmlElement::Blockquote)
        format.setProperty(QTextFormat::BlockQuoteLevel, 1);
    if (node.style.textIndent)
        format.setTextIndent(*node.style.textIndent);
    // A height in pixels wins over a percentage; with neither, the line height is left to the
    // layout.
    if (node.style.lineHeightPixels)
        format.setLineHeight(*node.style.lineHeightPixels, QTextBlockFormat::FixedHeight);
    else if (node.style.lineHeightPercent)
        format.setLineHeight(*node.style.lineHeightPercent, QTextBlockFormat::ProportionalHeight);
    if (node.style.backgroundColor)
        format.setBackground(*node.style.backgroundColor);
    return format;
}
