#pragma once
// The elements a notice or advert page is made of, as the page reader keeps
// them: the reader names each element once as it reads its tag, and the
// style and builder ask the kind, never the name.
#include <QStringView>
#include <optional>

enum class HtmlElement {
    None,  // the page itself, and text
    Html, Head, Title, Body,
    P, Div, Center, Blockquote, H1, H2, H3, H4, H5, H6,
    Ul, Ol, Li, Dl, Dt, Dd,
    Table, Thead, Tbody, Tfoot, Tr, Td, Th,
    Span, Br, Hr, A, Img, Font, B, I, U, S, Strike, Em, Strong, Small, Big, Sub, Sup, Tt,
    Code,  // the last: HtmlElement.cpp counts the kinds by it
};

// The kept element of that (lower-case) name; none for any other.
std::optional<HtmlElement> FindKeptElement(QStringView name);
// Elements that sit in a line of text: their colours and vertical
// alignment go to their text, where a block's or a table's go to its box.
bool IsInlineElement(HtmlElement eElement);
// 1 to 6 for the headings, 0 for any other element.
int GetHeadingLevel(HtmlElement eElement);
