#pragma once
// The QMenu that shows an owner-drawn menu. Items marked MF_OWNERDRAW are
// measured and drawn by MenuItemPainter through a proxy style shared by all
// these menus; the style finds an action's record through the menu, which
// names the action it last prepared a style option for.
#include "controls/MenuItemPainter.h"
#include "controls/MenuItemRecord.h"

#include <QMenu>
#include <map>

class CMenuPopup : public QMenu {
public:
    explicit CMenuPopup(QWidget *pParent = nullptr);

    // The record copy and bold flag shown by the action.
    void AddRecord(const QAction *pAction, const MenuItemRecord &record, bool bBold);
    const MenuItemRecord *GetRecord(const QAction *pAction) const;
    bool IsBold(const QAction *pAction) const;
    // The action of the style option prepared last.
    const QAction *GetOptionAction() const { return m_pOptionAction; }

    void SetMenuColors(const MenuColors &colors) { m_colors = colors; }
    const MenuColors &GetMenuColors() const { return m_colors; }

protected:
    void initStyleOption(QStyleOptionMenuItem *pOption, const QAction *pAction) const override;

private:
    struct Entry {
        MenuItemRecord record;
        bool bBold = false;
    };
    std::map<const QAction *, Entry> m_entries;
    mutable const QAction *m_pOptionAction = nullptr;
    MenuColors m_colors;
};
