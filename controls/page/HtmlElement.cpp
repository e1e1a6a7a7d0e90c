/*
 * Answers questions about the kept elements from one table, kElements. Two indexes of pointers
 * into it are built on first use: one sorted by name, which FindKeptElement searches, and one by
 * kind, which IsInlineElement asks through FindInfo. GetHeadingLevel needs no table and works from
 * the order of the enum alone.
 */
#include "controls/page/HtmlElement.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

struct ElementInfo {
    const char16_t *pszName;
    HtmlElement eElement;
    bool bInline;
};

using E = HtmlElement;
// The rows may stand in any order, as both indexes are derived from them. Names must be lower
// case, since the look-up compares them exactly.
constexpr ElementInfo kElements[] = {
    {u"html", E::Html, false},     {u"head", E::Head, false},     {u"title", E::Title, true},
    {u"body", E::Body, false},     {u"p", E::P, false},           {u"div", E::Div, false},
    {u"center", E::Center, false}, {u"blockquote", E::Blockquote, false},
    {u"h1", E::H1, false},         {u"h2", E::H2, false},         {u"h3", E::H3, false},
    {u"h4", E::H4, false},         {u"h5", E::H5, false},         {u"h6", E::H6, false},
    {u"ul", E::Ul, false},         {u"ol", E::Ol, false},         {u"li", E::Li, false},
    {u"dl", E::Dl, false},         {u"dt", E::Dt, false},         {u"dd", E::Dd, false},
    {u"table", E::Table, false},   {u"thead", E::Thead, false},   {u"tbody", E::Tbody, false},
    {u"tfoot", E::Tfoot, false},   {u"tr", E::Tr, false},         {u"td", E::Td, false},
    {u"th", E::Th, false},         {u"hr", E::Hr, false},         {u"span", E::Span, true},
    {u"br", E::Br, true},          {u"a", E::A, true},            {u"img", E::Img, true},
    {u"font", E::Font, true},      {u"b", E::B, true},            {u"i", E::I, true},
    {u"u", E::U, true},            {u"s", E::S, true},            {u"strike", E::Strike, true},
    {u"em", E::Em, true},          {u"strong", E::Strong, true},  {u"small", E::Small, true},
    {u"big", E::Big, true},        {u"sub", E::Sub, true},        {u"sup", E::Sup, true},
    {u"tt", E::Tt, true},          {u"code", E::Code, true},
};

// Code is the last kind; every kind but None has its row.
constexpr size_t kElementCount = static_cast<size_t>(HtmlElement::Code) + 1;
// A kind added to the enum before Code without a row here stops the build.
static_assert(std::size(kElements) == kElementCount - 1);

// By name, for the reader's look-up of every tag.
const std::vector<const ElementInfo *> &GetElementsByName()
{
    static const std::vector<const ElementInfo *> s_byName = [] {
        std::vector<const ElementInfo *> byName;
        for (const ElementInfo &info : kElements)
            byName.push_back(&info);
        // The search in FindKeptElement must compare in this same order, or it would miss names.
        std::sort(byName.begin(), byName.end(), [](const ElementInfo *pA, const ElementInfo *pB) {
            return QStringView(pA->pszName) < QStringView(pB->pszName);
        });
        return byName;
    }();
    return s_byName;
}

// By kind; none for HtmlElement::None.
const ElementInfo *FindInfo(HtmlElement eElement)
{
    static const std::array<const ElementInfo *, kElementCount> s_byKind = [] {
        // The braces set every slot to null, and the slot of None stays so because no row names
        // it.
        std::array<const ElementInfo *, kElementCount> byKind{};
        for (const ElementInfo &info : kElements)
            byKind[static_cast<size_t>(info.eElement)] = &info;
        return byKind;
    }();
    return s_byKind[static_cast<size_t>(eElement)];
}

}  // namespace

std::optional<HtmlElement> FindKeptElement(QStringView name)
{
    const std::vector<const ElementInfo *> &byName = GetElementsByName();
    const auto it = std::lower_bound(byName.begin(), byName.end(), name, [](const ElementInfo *pInfo, QStringView key) {
        return QStringView(pInfo->pszName) < key;
    });
    // lower_bound gives the first name not less than the key, which need not be equal: "tab" lands
    // on "table" and must be turned down.
    if (it == byName.end() || QStringView((*it)->pszName) != name)
        return std::nullopt;
    return (*it)->eElement;
}

// False for None as well, so for the page itself and for text nodes.
bool IsInlineElement(HtmlElement eElement)
{
    const ElementInfo *pInfo = FindInfo(eElement);
    return pInfo != nullptr && pInfo->bInline;
}

int GetHeadingLevel(HtmlElement eElement)
{
    // Relies on H1 to H6 being consecutive in the enum: H3 gives 3, while Blockquote just before
    // gives 0 and Ul just after gives 7, which the range check turns into 0.
    const int nLevel = static_cast<int>(eElement) - static_cast<int>(HtmlElement::H1) + 1;
    return nLevel >= 1 && nLevel <= 6 ? nLevel : 0;
}
