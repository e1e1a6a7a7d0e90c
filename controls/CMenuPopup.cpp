#include "controls/CMenuPopup.h"

#include "controls/MenuFlags.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace {

class CMenuItemStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption *pOption, const QSize &size,
                           const QWidget *pWidget) const override
    {
        const MenuItemRecord *pRecord = FindRecord(type == CT_MenuItem, pWidget);
        if (pRecord == nullptr)
            return QProxyStyle::sizeFromContents(type, pOption, size, pWidget);
        // A separator measures zero wide, and the menu lays out no item whose
        // size is empty: one pixel keeps its half line, and the menu's width
        // is the widest item's anyway.
        return MeasureMenuItem(*pRecord).expandedTo(QSize(1, 0));
    }

    void drawControl(ControlElement element, const QStyleOption *pOption, QPainter *pPainter,
                     const QWidget *pWidget) const override
    {
        const MenuItemRecord *pRecord = FindRecord(element == CE_MenuItem, pWidget);
        if (pRecord == nullptr) {
            QProxyStyle::drawControl(element, pOption, pPainter, pWidget);
            return;
        }
        const auto *pMenu = static_cast<const CMenuPopup *>(pWidget);
        MenuItemDrawState state;
        state.bSelected = (pOption->state & State_Selected) != 0;
        state.bBold = pMenu->IsBold(pMenu->GetOptionAction());
        DrawMenuItem(*pPainter, pOption->rect, *pRecord, state, pMenu->GetMenuColors());
    }

private:
    static const MenuItemRecord *FindRecord(bool bMenuItem, const QWidget *pWidget)
    {
        const auto *pMenu = dynamic_cast<const CMenuPopup *>(pWidget);
        if (!bMenuItem || pMenu == nullptr)
            return nullptr;
        const MenuItemRecord *pRecord = pMenu->GetRecord(pMenu->GetOptionAction());
        return pRecord != nullptr && (pRecord->nFlags & MF_OWNERDRAW) ? pRecord : nullptr;
    }
};

// One style for every menu of the process; it lives until the process ends
// (a widget never owns the style it is given).
QStyle *GetMenuItemStyle()
{
    static CMenuItemStyle *s_pStyle = new CMenuItemStyle;
    return s_pStyle;
}

}  // namespace

CMenuPopup::CMenuPopup(QWidget *pParent) : QMenu(pParent), m_colors(::GetMenuColors())
{
    setStyle(GetMenuItemStyle());
}

void CMenuPopup::AddRecord(const QAction *pAction, const MenuItemRecord &record, bool bBold)
{
    Entry entry;
    entry.record = record;
    entry.record.pSubMenu = nullptr;
    entry.bBold = bBold;
    m_entries[pAction] = std::move(entry);
}

const MenuItemRecord *CMenuPopup::GetRecord(const QAction *pAction) const
{
    auto it = m_entries.find(pAction);
    return it == m_entries.end() ? nullptr : &it->second.record;
}

bool CMenuPopup::IsBold(const QAction *pAction) const
{
    auto it = m_entries.find(pAction);
    return it != m_entries.end() && it->second.bBold;
}

void CMenuPopup::initStyleOption(QStyleOptionMenuItem *pOption, const QAction *pAction) const
{
    QMenu::initStyleOption(pOption, pAction);
    m_pOptionAction = pAction;
}
