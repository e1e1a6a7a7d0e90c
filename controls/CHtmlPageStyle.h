#pragma once
// The CSS of a page, rebuilt from what a notice or advert page uses: style
// attributes and style sheets are read, and only the properties and values
// listed here are written out again, each number clamped to what a pane of
// a few hundred pixels can show. Nothing else reaches the text browser:
// comments and at-rules go, a rule keeps only its simple selectors (element
// names the page filter keeps, classes, ids, a few link states, at most
// kMaxSelectorCompounds of them in a chain), a declaration whose value does
// not read as its property's values goes. What is written is in one plain
// form, so the selectors counted here are the ones the browser tries.
//
// The browser's text layout costs grow with these values, not with the
// page's bytes: a font of millions of pixels, a line height of 100,000% or
// a cell padding of millions of pixels keeps its layout running for minutes,
// every distinct font family is a font look-up and every distinct size a
// font to build. One object serves one page; its counts span the page.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class CHtmlPageStyle {
public:
    // Font sizes: a headline of an advert is some 30 px; 48 px (36 pt) fits
    // four lines in the advert pane. The layout's cost grows with the lines
    // a page's text fills, so with the square of its size.
    static constexpr int kMaxFontPixels = 48;
    static constexpr int kMaxFontPoints = 36;
    // Widths and heights of pictures, tables and cells: wider than any
    // pane or screen the table runs on.
    static constexpr int kMaxBoxPixels = 2048;
    // Margins, paddings and indents of blocks and cells.
    static constexpr int kMaxMarginPixels = 64;
    // Cell padding and spacing of a table (attributes and CSS).
    static constexpr int kMaxTableGapPixels = 32;
    static constexpr int kMaxBorderPixels = 8;
    // Space between letters and words.
    static constexpr int kMaxLetterSpacingPixels = 8;
    static constexpr int kMaxWordSpacingPixels = 32;
    // Line heights: a fixed height, or a share of the font's.
    static constexpr int kMaxLineHeightPixels = 144;
    static constexpr int kMinLineHeightPercent = 50;
    static constexpr int kMaxLineHeightPercent = 300;
    // Distinct font families and font sizes of a page: a notice uses two or
    // three of each; past these the declaration or attribute is dropped.
    static constexpr int kMaxFontFamilies = 8;
    static constexpr int kMaxFontSizes = 16;
    // Names of one family list, and the length of a name.
    static constexpr int kMaxFamiliesInList = 4;
    static constexpr int kMaxNameChars = 32;
    // Compounds of one selector ("td .news a" has three).
    static constexpr int kMaxSelectorCompounds = 3;
    // An address of a picture or link.
    static constexpr int kMaxUrlChars = 2048;

    // Asked for each picture address a style names; false refuses it (the
    // page filter holds the page's pictures to its limit).
    using PictureCounter = std::function<bool(const QString &)>;
    // Asked for each element name a selector names: true when the page
    // filter keeps that element.
    using ElementTest = std::function<bool(QStringView)>;

    CHtmlPageStyle(PictureCounter countPicture, ElementTest isKeptElement);

    // A style attribute or a rule's body: the declarations kept, "name:
    // value" joined by "; "; empty when none is kept.
    QString RebuildDeclarations(QStringView text);
    // Reads a style sheet of the page into the page's rules: one for each
    // simple selector, the declarations of a selector met again merged into
    // its first rule, a property met again taking the later value (the
    // browser tries every rule on every element and applies every
    // declaration that matches, however alike). At most nMaxSelectors
    // distinct ones are kept.
    void AddSheet(QStringView text, int nMaxSelectors);
    int GetSelectorCount() const { return static_cast<int>(m_rules.size()); }
    // The rules kept, a rule a line, first to last as long as their
    // declarations together stay within nDeclarations; empty when none.
    QString WriteSheet(int nDeclarations) const;

    // Attribute values, in the form the browser reads them. A length is
    // pixels, or a percentage up to 100 where percent is allowed.
    enum class Percent { Refused, Allowed };
    static std::optional<QString> ReadLength(QStringView value, int nMaxPixels, Percent ePercent);
    static std::optional<QString> ReadColor(QStringView value);
    static std::optional<QString> ReadUrl(QStringView value);
    // A family list (a font face attribute or font-family): its names, at
    // most kMaxFamiliesInList, those past the page's count of families left
    // out; none when a name is not a plain name.
    std::optional<QStringList> ReadFamilies(QStringView value);
    // A name of a class, id or anchor: letters, digits, '-' and '_'.
    static bool IsName(QStringView value);

private:
    std::optional<QString> RebuildValue(QStringView name, QStringView value);
    std::optional<QString> ReadFontSize(QStringView value);
    std::optional<QString> ReadBoxLengths(QStringView value, int nMaxPixels);
    std::optional<QString> ReadLineHeight(QStringView value);
    std::optional<QString> ReadBackgroundImage(QStringView value);
    std::optional<QString> RebuildSelector(QStringView selector);

    PictureCounter m_countPicture;
    ElementTest m_isKeptElement;
    using Declarations = std::vector<std::pair<QString, QString>>;  // name, value
    struct Rule {
        QString selector;
        Declarations declarations;  // one of each name, the last read
    };

    Declarations ReadDeclarations(QStringView text);
    static void MergeDeclarations(Declarations &into, const Declarations &from);
    static QString JoinDeclarations(const Declarations &declarations);

    QSet<QString> m_families;
    QSet<QString> m_fontSizes;
    std::vector<Rule> m_rules;
    QHash<QString, size_t> m_ruleOfSelector;
};
