#pragma once
// The CSS of a page, read into typed values: style attributes and style
// sheets are read, and only the properties and values listed here are
// kept, each number clamped to what a pane of a few hundred pixels can
// show. Nothing of the page's CSS reaches the text browser as text: the
// page builder turns these values into text formats. A rule keeps only its
// simple selectors (element names the page reader keeps, classes, ids, a
// few link states, at most kMaxSelectorCompounds of them in a chain), and
// the program resolves them against the page's tree (ApplyTo). A
// declaration whose value does not read as its property's values goes.
//
// The browser's text layout costs grow with these values, not with the
// page's bytes: a font of millions of pixels, a line height of 100,000% or
// a cell padding of millions of pixels keeps its layout running for minutes,
// every distinct font family is a font look-up and every distinct size a
// font to build. One object serves one page; its counts span the page.
#include <QColor>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTextLength>
#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class CHtmlPageTree;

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
    // Distinct classes an element keeps from its class attribute: more than
    // a page's sheet could tell apart. A compound that names more can never
    // match, and is refused as it is read.
    static constexpr int kMaxElementClasses = 4;
    // An address of a picture or link.
    static constexpr int kMaxUrlChars = 2048;

    enum class Side { Top, Right, Bottom, Left };
    enum class Decoration { None, Underline, Overline, LineThrough };
    enum class VerticalAlign { Baseline, Sub, Super, Middle, Top, Bottom };
    enum class ListStyle { None, Disc, Circle, Square, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };
    enum class BorderStyle { None, Solid, Dashed, Dotted, Double, Groove, Ridge, Inset, Outset };
    enum class Float { None, Left, Right };

    // What the page says of an element, every value read and clamped. A
    // value left unset was not said (or did not read).
    struct Values {
        std::optional<QColor> color;
        std::optional<QColor> backgroundColor;
        std::optional<QColor> borderColor;
        std::optional<QString> backgroundImage;  // the address as written
        // One of the three: pixels, points, or a step from the default
        // size (-2 to 4, as the keywords and <font size> give it).
        std::optional<int> fontPixels;
        std::optional<int> fontPoints;
        std::optional<int> fontSizeStep;
        std::optional<QStringList> families;
        std::optional<int> fontWeight;  // 100 to 900
        std::optional<bool> italic;
        std::optional<Decoration> decoration;
        std::optional<Qt::Alignment> textAlign;
        std::optional<VerticalAlign> verticalAlign;
        std::optional<int> lineHeightPixels;
        std::optional<int> lineHeightPercent;
        std::optional<int> letterSpacing;
        std::optional<int> wordSpacing;
        std::optional<int> textIndent;
        std::array<std::optional<int>, 4> margins;   // by Side
        std::array<std::optional<int>, 4> paddings;  // by Side
        std::optional<int> borderWidth;
        std::optional<BorderStyle> borderStyle;
        std::optional<bool> borderCollapse;
        std::optional<int> borderSpacing;
        std::optional<QTextLength> width;
        std::optional<QTextLength> height;
        std::optional<ListStyle> listStyle;
        std::optional<Float> floatSide;

        // Takes every value that other sets; a value said in several ways
        // (a font size, a line height) is taken whole.
        void MergeFrom(const Values &other);
        int CountSet() const;

        // Fields of one group other than None are one value said in
        // several ways: a style that says one of them replaces them all.
        enum class Group { None, FontSize, LineHeight };
        struct Field {
            const char *pszName;
            const char *pszUnit;  // tells apart fields of one name
            Group eGroup;
        };
        // Calls visit(field, get) for every field above, where get(values)
        // is that field of values (const or not); a side's margin and
        // padding are fields of their own. Merging, counting and the
        // tests' descriptions walk this one list, so none of them can
        // miss a field added here: the compiler counts the members of
        // this struct against the list (below the list).
        template <typename Visit>
        static constexpr void ForEachField(Visit &&visit);
    };

    // Asked for each picture address a style names; false refuses it (the
    // page reader holds the page's pictures to its limit).
    using PictureAdmitter = std::function<bool(const QString &)>;
    // Asked for each element name a selector names: true when the page
    // reader keeps that element.
    using ElementTest = std::function<bool(QStringView)>;

    CHtmlPageStyle(PictureAdmitter admitPicture, ElementTest isKeptElement);

    // A style attribute or a rule's body, a property met again taking the
    // later value.
    Values ReadDeclarations(QStringView text);
    // Reads a style sheet of the page into the page's rules: one for each
    // simple selector, the declarations of a selector met again merged into
    // its first rule. At most nMaxSelectors distinct ones are kept.
    void AddSheet(QStringView text, int nMaxSelectors);
    // Resolves the rules against the tree's elements: each element's
    // values become its attributes' values, then those of the rules that
    // match it (fewer ids, classes and names first, then in the page's
    // order), then its style attribute's. Rules are kept, first to last,
    // while their declarations together stay within nDeclarations.
    void ApplyTo(CHtmlPageTree &tree, int nDeclarations) const;

    // Attribute values as the page's attributes give them. A length is
    // pixels, or a percentage up to 100 where percent is allowed.
    enum class Percent { Refused, Allowed };
    static std::optional<QTextLength> ReadLength(QStringView value, int nMaxPixels, Percent ePercent);
    static std::optional<int> ReadPixels(QStringView value, int nMaxPixels);
    // The index of the value among the words, case and blanks round it ignored.
    static std::optional<int> ReadKeyword(QStringView value, std::initializer_list<const char16_t *> words);
    static std::optional<QColor> ReadColor(QStringView value);
    static std::optional<QString> ReadUrl(QStringView value);
    // A family list (a font face attribute or font-family): its names, at
    // most kMaxFamiliesInList, those past the page's count of families left
    // out; none when a name is not a plain name.
    std::optional<QStringList> ReadFamilies(QStringView value);
    // A name of a class, id or anchor: letters, digits, '-' and '_'.
    static bool IsName(QStringView value);

private:
    // Counts a font size against the page's distinct sizes; false past them.
    bool CountFontSize(const QString &strKey);

    struct Compound {
        QString element;  // empty or "*" for any
        QStringList classes;
        QString id;
        bool bLink = false;     // :link or :visited: an anchor with an address
        bool bNever = false;    // :hover or :active: never, in a page that is not live
    };
    struct Selector {
        std::vector<Compound> compounds;  // outermost first
        std::vector<bool> children;       // between compounds: true for '>'
        int nSpecificity = 0;
        QString key;  // the selector in one plain form, to find it again
    };
    struct Rule {
        Selector selector;
        Values values;
        int nDeclarations = 0;
    };

    bool ReadValue(QStringView name, QStringView value, Values &values);
    bool ReadFontSize(QStringView value, Values &values);
    static bool ReadBoxLengths(QStringView value, int nMaxPixels, std::array<std::optional<int>, 4> &sides);
    static bool ReadLineHeight(QStringView value, Values &values);
    std::optional<QString> ReadBackgroundImage(QStringView value);
    std::optional<Selector> ReadSelector(QStringView selector) const;
    static bool MatchesCompound(const Compound &compound, const CHtmlPageTree &tree, int nNode);
    static bool Matches(const Selector &selector, const CHtmlPageTree &tree, int nNode);
    static bool MatchesAncestors(const Selector &selector, size_t nCompound, const CHtmlPageTree &tree, int nNode);

    PictureAdmitter m_admitPicture;
    ElementTest m_isKeptElement;
    QSet<QString> m_families;
    QSet<QString> m_fontSizes;
    std::vector<Rule> m_rules;
    QHash<QString, size_t> m_ruleOfSelector;
};

template <typename Visit>
constexpr void CHtmlPageStyle::Values::ForEachField(Visit &&visit)
{
    using G = Group;
    visit(Field{"color", "", G::None}, [](auto &v) -> auto & { return v.color; });
    visit(Field{"background", "", G::None}, [](auto &v) -> auto & { return v.backgroundColor; });
    visit(Field{"border-color", "", G::None}, [](auto &v) -> auto & { return v.borderColor; });
    visit(Field{"background-image", "", G::None}, [](auto &v) -> auto & { return v.backgroundImage; });
    visit(Field{"font-size", "px", G::FontSize}, [](auto &v) -> auto & { return v.fontPixels; });
    visit(Field{"font-size", "pt", G::FontSize}, [](auto &v) -> auto & { return v.fontPoints; });
    visit(Field{"font-step", "", G::FontSize}, [](auto &v) -> auto & { return v.fontSizeStep; });
    visit(Field{"font-family", "", G::None}, [](auto &v) -> auto & { return v.families; });
    visit(Field{"font-weight", "", G::None}, [](auto &v) -> auto & { return v.fontWeight; });
    visit(Field{"italic", "", G::None}, [](auto &v) -> auto & { return v.italic; });
    visit(Field{"decoration", "", G::None}, [](auto &v) -> auto & { return v.decoration; });
    visit(Field{"align", "", G::None}, [](auto &v) -> auto & { return v.textAlign; });
    visit(Field{"vertical-align", "", G::None}, [](auto &v) -> auto & { return v.verticalAlign; });
    visit(Field{"line-height", "px", G::LineHeight}, [](auto &v) -> auto & { return v.lineHeightPixels; });
    visit(Field{"line-height", "%", G::LineHeight}, [](auto &v) -> auto & { return v.lineHeightPercent; });
    visit(Field{"letter-spacing", "", G::None}, [](auto &v) -> auto & { return v.letterSpacing; });
    visit(Field{"word-spacing", "", G::None}, [](auto &v) -> auto & { return v.wordSpacing; });
    visit(Field{"text-indent", "", G::None}, [](auto &v) -> auto & { return v.textIndent; });
    visit(Field{"margin-top", "", G::None}, [](auto &v) -> auto & { return v.margins[0]; });
    visit(Field{"padding-top", "", G::None}, [](auto &v) -> auto & { return v.paddings[0]; });
    visit(Field{"margin-right", "", G::None}, [](auto &v) -> auto & { return v.margins[1]; });
    visit(Field{"padding-right", "", G::None}, [](auto &v) -> auto & { return v.paddings[1]; });
    visit(Field{"margin-bottom", "", G::None}, [](auto &v) -> auto & { return v.margins[2]; });
    visit(Field{"padding-bottom", "", G::None}, [](auto &v) -> auto & { return v.paddings[2]; });
    visit(Field{"margin-left", "", G::None}, [](auto &v) -> auto & { return v.margins[3]; });
    visit(Field{"padding-left", "", G::None}, [](auto &v) -> auto & { return v.paddings[3]; });
    visit(Field{"border-width", "", G::None}, [](auto &v) -> auto & { return v.borderWidth; });
    visit(Field{"border-style", "", G::None}, [](auto &v) -> auto & { return v.borderStyle; });
    visit(Field{"border-collapse", "", G::None}, [](auto &v) -> auto & { return v.borderCollapse; });
    visit(Field{"border-spacing", "", G::None}, [](auto &v) -> auto & { return v.borderSpacing; });
    visit(Field{"width", "", G::None}, [](auto &v) -> auto & { return v.width; });
    visit(Field{"height", "", G::None}, [](auto &v) -> auto & { return v.height; });
    visit(Field{"list-style", "", G::None}, [](auto &v) -> auto & { return v.listStyle; });
    visit(Field{"float", "", G::None}, [](auto &v) -> auto & { return v.floatSide; });
}

namespace page_style_detail {

template <typename T>
inline constexpr bool kIsValueMember = false;
template <typename T>
inline constexpr bool kIsValueMember<std::optional<T>> = true;
template <typename T, size_t N>
inline constexpr bool kIsValueMember<std::array<T, N>> = true;

// Stands for one member in a brace list; it becomes only the kinds of
// member a style holds, so no constructor of a value takes it instead.
struct AnyMember {
    template <typename T>
        requires kIsValueMember<T>
    operator T() const;
};

// The members of an aggregate: the longest brace list that initialises it.
template <typename Aggregate, typename... Members>
consteval int CountMembers()
{
    if constexpr (requires { Aggregate{Members{}..., AnyMember{}}; })
        return CountMembers<Aggregate, Members..., AnyMember>();
    else
        return static_cast<int>(sizeof...(Members));
}

consteval int CountStyleFields()
{
    int nFields = 0;
    CHtmlPageStyle::Values::ForEachField([&nFields](const CHtmlPageStyle::Values::Field &, auto) { ++nFields; });
    return nFields;
}

}  // namespace page_style_detail

// The margins and the paddings are one member each, walked side by side.
static_assert(page_style_detail::CountMembers<CHtmlPageStyle::Values>() ==
                  page_style_detail::CountStyleFields() - 2 * (4 - 1),
              "a member of CHtmlPageStyle::Values is missing from ForEachField");
