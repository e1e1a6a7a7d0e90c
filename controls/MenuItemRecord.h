#pragma once
// One item of an owner-drawn menu, owned by its menu.
#include <QPixmap>
#include <QString>
#include <cstdint>
#include <vector>

class COwnerDrawMenu;

struct MenuItemRecord {
    QString strText;
    int nImageOffset = -1;  // the item's image in icon, or -1 without one
    int nIconSource = -1;   // toolbar resource of the icon, or -1
    uint32_t nFlags = 0;    // MF_ flags
    uint32_t nCommandId = 0;
    QPixmap icon;
    // Shown after the text; MeasureItem makes room for them.
    std::vector<QPixmap> extraImages;
    // The sub-menu of a popup item, owned by the menu that holds the item.
    COwnerDrawMenu *pSubMenu = nullptr;
};
