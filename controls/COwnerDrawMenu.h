#pragma once
// A menu whose items inside popups are drawn by the program: icons, a bold
// item, check marks, the classic or the flat style (MenuItemPainter). It is
// a model: items are added, changed and removed here; BuildPopup makes a
// QMenu that shows the items as they are at that moment, and TrackPopupMenu
// builds one and hands it to the installed menu tracker.
//
// Menus load from the descriptions of the menu resources (MenuDescription),
// files "<id>.menu" or "<name>.menu" in the menu folder. Texts passed in are
// GBK; a null text makes a separator. Icons from toolbar resources do not
// exist here: an icon source other than -1 leaves the item without icon.
// UI thread only.
#include "controls/MenuItemRecord.h"
#include "controls/MenuItemPainter.h"

#include <QPoint>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CMenuPopup;
class QWidget;

class COwnerDrawMenu {
public:
    COwnerDrawMenu();
    ~COwnerDrawMenu();
    COwnerDrawMenu(const COwnerDrawMenu &) = delete;
    COwnerDrawMenu &operator=(const COwnerDrawMenu &) = delete;

    // The folder of the menu descriptions; "res/menu/" beside the program
    // until one is set, and again after an empty one.
    static void SetResourceDir(const std::string &strDir);
    static std::string GetResourceDir();

    // Replaces the menu by the description's items; false (the menu left as
    // it was) when the file is missing or not a valid description.
    bool LoadMenu(int nId);
    bool LoadMenu(const std::string &strName);
    // The same from the text of a description.
    bool LoadMenuFromDescription(std::string_view description);

    // The sub-menu of the popup at the position; null for any other item.
    COwnerDrawMenu *GetSubMenu(int nPosition) const;

    bool AppendMenu(uint32_t nFlags, uint32_t nIDNewItem, const char *pszText, int nIconSource = -1);
    // A popup item with a new empty sub-menu, which it returns.
    COwnerDrawMenu *AppendPopup(uint32_t nFlags, const char *pszText);
    // Before the position (MF_BYPOSITION; -1 appends) or before the first
    // item with the command id in the menu tree.
    bool InsertMenu(int nPosition, uint32_t nFlags, uint32_t nIDNewItem, const char *pszText, int nIconSource = -1);
    // By position or by command id (searched through the sub-menus); a
    // removed popup takes its sub-menus with it.
    bool RemoveMenu(uint32_t nPosition, uint32_t nFlags);
    // By position, or the first item with the command id (sub-menus are
    // searched where their popup stands).
    bool SetMenuText(uint32_t nIdOrPosition, const char *pszText, uint32_t nFlags);
    // Every item with the command id in the menu tree: the text unless it is
    // null, and the icon at nIndex of the image list (none when the list
    // lacks that index).
    bool SetItemIcon(const char *pszText, uint32_t nCommandId, std::span<const QPixmap> imageList, int nIndex);
    void SetBoldItem(uint32_t nCommandId) { m_nBoldItem = nCommandId; }
    uint32_t GetBoldItem() const { return m_nBoldItem; }
    // The previous MF_GRAYED | MF_DISABLED (or MF_CHECKED) bits, or -1 when
    // the item does not exist.
    int EnableMenuItem(uint32_t nIdOrPosition, uint32_t nFlags);
    int CheckMenuItem(uint32_t nIdOrPosition, uint32_t nFlags);
    void DestroyMenu();

    int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
    // The record at the position; null past the end.
    const MenuItemRecord *GetItemRecord(int nPosition) const;

    // Builds the menu to show; it keeps copies of the records, so it may
    // outlive changes of this menu.
    std::unique_ptr<CMenuPopup> BuildPopup(QWidget *pParent = nullptr) const;
    // Shows the menu at (x, y) (TPM_RIGHTALIGN: its right edge there) and
    // returns the command chosen, 0 for none.
    uint32_t TrackPopupMenu(uint32_t nFlags, int x, int y, QWidget *pOwner) const;

private:
    struct Found {
        COwnerDrawMenu *pMenu = nullptr;
        size_t nIndex = 0;
    };

    static std::unique_ptr<MenuItemRecord> MakeRecord(uint32_t nFlags, uint32_t nId, const char *pszText,
                                                      int nIconSource);
    bool FindCommand(uint32_t nCommandId, Found &found);
    MenuItemRecord *FindItem(uint32_t nIdOrPosition, uint32_t nFlags);
    void ChangeText(MenuItemRecord &record, const char *pszText);
    void AlignAccelerators();
    void MakeTopLevelPlain();
    void DeleteSubMenu(COwnerDrawMenu *pSubMenu);
    bool ChangeStateBits(uint32_t nIdOrPosition, uint32_t nFlags, uint32_t nMask, int &nPrevious);

    std::vector<std::unique_ptr<MenuItemRecord>> m_items;
    std::vector<std::unique_ptr<COwnerDrawMenu>> m_subMenus;
    uint32_t m_nBoldItem = 0;
};
