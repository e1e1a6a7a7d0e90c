/*
 * Grows the page's node list: a new node goes to the end, and its index, which stays valid for
 * good, is entered in its parent's children. Parents must already exist, since GetNode checks no
 * range.
 */
#include "controls/page/CHtmlPageTree.h"

CHtmlPageTree::CHtmlPageTree()
{
    m_nodes.emplace_back();
}

int CHtmlPageTree::AddElement(int nParent, const QString &name, HtmlElement eElement)
{
    CHtmlPageNode node;
    node.name = name;
    node.eElement = eElement;
    node.nParent = nParent;
    m_nodes.push_back(std::move(node));
    const int nNode = static_cast<int>(m_nodes.size()) - 1;
    // The parent is looked up only after push_back, which may move every node and leave earlier
    // references dangling.
    GetNode(nParent).children.push_back(nNode);
    return nNode;
}

int CHtmlPageTree::AddText(int nParent, const QString &text)
{
    CHtmlPageNode node;
    node.text = text;
    node.nParent = nParent;
    m_nodes.push_back(std::move(node));
    const int nNode = static_cast<int>(m_nodes.size()) - 1;
    GetNode(nParent).children.push_back(nNode);
    return nNode;
}

void CHtmlPageTree::AppendText(int nParent, QStringView text)
{
    const std::vector<int> &children = GetNode(nParent).children;
    if (!children.empty() && GetNode(children.back()).IsText()) {
        GetNode(children.back()).text.append(text);
        return;
    }
    AddText(nParent, text.toString());
}
