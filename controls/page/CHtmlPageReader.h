#pragma once
// Reads a page body into the tree that the page builder turns into a text
// document: no text of the page ever reaches the text browser's own HTML or
// CSS reader. The browser's layout spends time and memory on a page's
// structure, not its bytes: a cell spanning 65,534 columns becomes that
// many real columns, every level of nested tables lays out what it holds
// again, and every distinct picture is a request.
//
// The page is read as tags, text and character references, and the tree
// is built from an allowlist: only the elements and attributes a notice or
// advert page uses (text and its formatting, links, pictures, simple
// tables, lists, colours, a short style sheet) are kept, each value read
// into a typed field and clamped to what a pane can show (CHtmlPageStyle
// names those clamps); every other element is dropped as markup and its
// text kept. Elements are placed as a browser places them (a cell in its
// row, a paragraph closed by a block), and the limits are counted on the
// tree built here, which the builder writes as it is. What passes a limit
// is dropped as markup and its text kept: a start tag past the depth or
// element limit, a table nested past its limit (its rows and cells with
// it), a row or cell past the table limit, a picture past the picture
// limit; spans are cut to their limit. Dropped elements keep their text
// apart as their boxes would: a dropped row or block starts a line (a line
// break, no block of its own), a dropped cell a blank; rows and cells past
// the table limit read as such lines after their table rather than piling
// into its last cell. After kMaxLinesPastLimits such lines the page ends
// where the next would start (its last line whole), the rest dropped and
// logged.
// A run of text without a break gets a break opportunity every
// kMaxRunChars, and the page's text stops at kMaxTextChars (weighted by the
// tables round it). The characters the text cursor would take for a block,
// frame or object of its own are blanks, so the text limits count all that
// reaches the document. Comments, declarations and scripts are left out (no
// script runs in the view). Only the first kMaxPageChars of a page are
// read, and a tag keeps its first kMaxTagAttributes distinct attributes.
// The page is read in one pass, each tag's work held by those limits and
// the nesting depth; the style sheet is then resolved against the tree,
// its rules tried on every element while their declarations times the
// elements stay within kMaxStyleMatches, each rule's chain matched up the
// element's ancestors (CHtmlPageStyle::ApplyTo). So the time grows with the
// page's length up to kMaxPageChars and with the limits past it. No input
// makes it fail.
#include "controls/page/CHtmlPageTree.h"

#include <QString>
#include <QStringView>
#include <cstdint>

class CHtmlPageReader {
public:
    // The limits lie far above any page of the game's web server (a few KiB
    // with a layout table or two of a few dozen cells, spans of a few
    // columns, nesting under a dozen levels, a dozen pictures, a short style
    // sheet) and low enough that a page of 64 KiB filled with any one
    // pattern lays out and paints in tens of milliseconds: an element costs
    // the browser some 5 us, a table slot some 50 us with its painting, a
    // picture some 0.5 ms to paint, however often it repeats.
    static constexpr int kMaxCellSpan = 16;
    // Columns of one table: narrow columns wrap their text a word a line.
    static constexpr int kMaxTableColumns = 16;
    // Elements open at once (a table level costs three: table, row, cell).
    static constexpr int kMaxNestingDepth = 32;
    // Tables in tables: every level lays out what it holds again to find
    // its columns' widths, so a level doubles the cost of the text inside
    // it. A layout table with a box in it is two levels.
    static constexpr int kMaxTableNesting = 3;
    // Elements of the whole page, empty ones included.
    static constexpr int kMaxElements = 640;
    static constexpr int kMaxTables = 64;
    // Table slots of the whole page: rows x columns of every table, as the
    // browser makes a cell for every slot, spanned or not.
    static constexpr int64_t kMaxTableCells = 256;
    // Pictures shown, and distinct picture addresses (each a request): the
    // browser's painting of pictures grows faster than their count.
    static constexpr int kMaxPictures = 64;
    // Selectors of the page's style sheets together: each is tried on
    // every element and its ancestors, and every declaration of every one
    // that matches is applied to the element again. The sheet keeps its
    // rules, first in the page first, while their declarations times the
    // page's elements stay within kMaxStyleMatches: a page of a hundred
    // elements keeps a sheet of eighty declarations.
    static constexpr int kMaxStyleSelectors = 64;
    static constexpr int kMaxStyleMatches = 8 * 1024;

    // Characters of text without a place to break the line: the browser
    // looks for a break in a run again for every line it fills, and breaks
    // a run wider than the line between any two letters. About a line of
    // the advert pane; longer than any word, an address shown as text
    // breaks.
    static constexpr int kMaxRunChars = 32;
    // Characters of text of the whole page (an entity counts as one): a
    // notice is a few thousand, and the loader lets a page of megabytes
    // through. Text in a table counts twice for each level of tables round
    // it, as each level lays it out again.
    static constexpr int kMaxTextChars = 16 * 1024;
    // Characters of a page read: more than any notice or advert page holds
    // (a few KiB); the loader lets pages of megabytes through, and the view
    // reads them on the UI thread. The rest is dropped and logged.
    static constexpr qsizetype kMaxPageChars = 256 * 1024;
    // Distinct attributes of one tag: an element of a notice has a handful.
    // An attribute met again is dropped as it is read (the first counts, as
    // a browser reads it), and those past this are dropped too.
    static constexpr int kMaxTagAttributes = 32;
    // Lines started by rows and blocks dropped for the limits: a long list
    // or table past them reads line by line up to here, some twenty screens
    // of the advert pane; each line is one more for the browser to lay out
    // (and to shape on its own), so a line in tables counts twice for each
    // level of them, as text does.
    static constexpr int kMaxLinesPastLimits = 1024;

    static CHtmlPageTree Read(QStringView page);
};
