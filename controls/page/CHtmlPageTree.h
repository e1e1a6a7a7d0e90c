#pragma once
// A page as the page reader kept it: elements of the allowlist and text,
// every attribute read into a typed, clamped value, the style sheet
// resolved into each element's values. The page builder writes exactly
// this tree into a text document, so what the reader counted here is what
// the text browser holds. Node 0 is the page itself (no element of the
// page); a node's children are in page order.
#include "controls/page/CHtmlPageStyle.h"
#include "controls/page/HtmlElement.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct CHtmlPageNode {
    QString name;  // the element's name, lower case; empty for text
    HtmlElement eElement = HtmlElement::None;
    QString text;  // a text node's characters, references decoded
    int nParent = -1;
    std::vector<int> children;

    QString strId;
    QStringList classes;
    QString strHref;      // a link's address, as written
    bool bNewWindow = false;  // the link's target is a window of its own
    QString strAnchor;    // a link target's name
    QString strPicture;   // a picture's address (img src), as written
    int nColumnSpan = 1;  // cells, cut to the reader's limits
    int nRowSpan = 1;
    std::optional<int> cellPadding;  // tables
    std::optional<int> cellSpacing;
    std::optional<int> border;

    CHtmlPageStyle::Values hints;   // what the attributes say
    CHtmlPageStyle::Values inlineStyle;  // the style attribute
    CHtmlPageStyle::Values style;   // resolved: hints, the sheet, the style attribute

    bool IsText() const { return name.isEmpty(); }
};

class CHtmlPageTree {
public:
    CHtmlPageTree();

    int AddElement(int nParent, const QString &name, HtmlElement eElement);
    int AddText(int nParent, const QString &text);
    // Appends to the text node that ends nParent, or starts one.
    void AppendText(int nParent, QStringView text);

    const CHtmlPageNode &GetNode(int nNode) const { return m_nodes[static_cast<size_t>(nNode)]; }
    CHtmlPageNode &GetNode(int nNode) { return m_nodes[static_cast<size_t>(nNode)]; }
    int GetNodeCount() const { return static_cast<int>(m_nodes.size()); }

    const QString &GetTitle() const { return m_strTitle; }
    void SetTitle(const QString &strTitle) { m_strTitle = strTitle; }

private:
    std::vector<CHtmlPageNode> m_nodes;
    QString m_strTitle;
};
