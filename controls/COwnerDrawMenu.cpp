/*
 * Keeps a menu as a tree of records, fills it from description text or from single calls, and
 * builds Qt popups from it on request. One object holds one level: it owns the records of that
 * level and, in a second list, the menus of its popups, to which the records point without owning
 * them. Loading parses the whole text before it touches the tree, then rebuilds it and lines up
 * the accelerators. Edits reach an item by its position in this level or by a command id searched
 * down the tree.
 */
#include "controls/COwnerDrawMenu.h"

#include "controls/CMenuPopup.h"
#include "controls/MenuDescription.h"
#include "controls/MenuFlags.h"
#include "controls/MenuTracker.h"
#include "platform/GbkText.h"
#include "platform/ProgramPaths.h"

#include <QFontMetrics>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

// Far above any description of the program.
constexpr std::streamsize kMaxDescriptionBytes = 64 * 1024;
// Enough blanks to line up any accelerator; a stop should a font measure a
// blank as nothing.
constexpr int kMaxAlignBlanks = 256;

std::optional<std::string> g_resourceDir;

QString ToWide(const char *pszText)
{
    return pszText == nullptr ? QString() : QString::fromStdString(platform::GbkToUtf8(pszText));
}

bool IsResourceName(const std::string &strName)
{
    // These characters leave no way to write a dot or a slash, so a name cannot lead out of the
    // menu folder. The empty test is needed because all_of is true for an empty range. A negative
    // id passes, as its minus is allowed.
    return !strName.empty() && std::all_of(strName.begin(), strName.end(), [](unsigned char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
    });
}

bool ReadDescription(const std::string &strPath, std::string &strText)
{
    std::ifstream file(strPath, std::ios::binary);
    if (!file)
        return false;
    // Room for one byte over the limit tells a file that is too large from one that just fits:
    // 65536 bytes are accepted, 65537 refused. For a shorter file gcount gives the true length.
    strText.assign(static_cast<size_t>(kMaxDescriptionBytes) + 1, '\0');
    file.read(strText.data(), kMaxDescriptionBytes + 1);
    strText.resize(static_cast<size_t>(file.gcount()));
    return strText.size() <= static_cast<size_t>(kMaxDescriptionBytes);
}

}  // namespace

COwnerDrawMenu::COwnerDrawMenu() = default;
COwnerDrawMenu::~COwnerDrawMenu() = default;

void COwnerDrawMenu::SetResourceDir(const std::string &strDir)
{
    if (strDir.empty())
        g_resourceDir.reset();
    else
        g_resourceDir = strDir.back() == '/' ? strDir : strDir + '/';
}

std::string COwnerDrawMenu::GetResourceDir()
{
    return g_resourceDir ? *g_resourceDir : platform::GetProgramDir() + "res/menu/";
}

bool COwnerDrawMenu::LoadMenu(int nId)
{
    return LoadMenu(std::to_string(nId));
}

bool COwnerDrawMenu::LoadMenu(const std::string &strName)
{
    std::string strText;
    if (!IsResourceName(strName) || !ReadDescription(GetResourceDir() + strName + ".menu", strText))
        return false;
    return LoadMenuFromDescription(strText);
}

bool COwnerDrawMenu::LoadMenuFromDescription(std::string_view description)
{
    std::vector<MenuTemplateItem> items;
    if (ParseMenuDescription(description, items) != MenuParseResult::Ok)
        return false;
    DestroyMenu();
    struct Level {
        COwnerDrawMenu *pMenu;
        bool bEndsParent;  // the popup was the last item of its own level
    };
    // The open levels, outermost first; the last one takes the next item. The entry for this menu
    // is not popped, so the list cannot run empty.
    std::vector<Level> levels{{this, false}};
    for (const MenuTemplateItem &item : items) {
        const bool bEnd = (item.nOption & MF_END) != 0;
        const uint32_t nOption = item.nOption & ~MF_END;
        const std::string strGbk = platform::Utf8ToGbk(item.strText);
        if (nOption & MF_POPUP) {
            levels.push_back({levels.back().pMenu->AppendPopup(nOption, strGbk.c_str()), bEnd});
            continue;
        }
        const char *pszText = (nOption & MF_SEPARATOR) ? nullptr : strGbk.c_str();
        levels.back().pMenu->AppendMenu(nOption, item.nId, pszText, -1);
        // An item with the end mark closes its level, and the level above as well when the popup
        // just closed was the last one there. Say File (not last) holds Recent (last), which holds
        // one item with the end mark: Recent is popped and the loop goes on, File is popped and
        // the loop stops, and the next item lands in the top level.
        while (bEnd && levels.size() > 1) {
            const bool bMore = levels.back().bEndsParent;
            levels.pop_back();
            if (!bMore)
                break;
        }
    }
    AlignAccelerators();
    MakeTopLevelPlain();
    return true;
}

// A null text turns the record into a separator with id 0, whatever id was passed. MF_BYPOSITION
// tells how a call addresses an item and is no property of the item, so it is not stored.
std::unique_ptr<MenuItemRecord> COwnerDrawMenu::MakeRecord(uint32_t nFlags, uint32_t nId, const char *pszText,
                                                           int nIconSource)
{
    auto pRecord = std::make_unique<MenuItemRecord>();
    pRecord->nFlags = pszText == nullptr ? (nFlags | MF_SEPARATOR | MF_OWNERDRAW) : (nFlags | MF_OWNERDRAW);
    pRecord->nFlags &= ~MF_BYPOSITION;
    pRecord->nCommandId = pszText == nullptr ? 0 : nId;
    pRecord->strText = ToWide(pszText);
    // Toolbar resources do not exist here, so an icon source finds no image.
    pRecord->nIconSource = nIconSource;
    return pRecord;
}

COwnerDrawMenu *COwnerDrawMenu::GetSubMenu(int nPosition) const
{
    const MenuItemRecord *pRecord = GetItemRecord(nPosition);
    return pRecord == nullptr ? nullptr : pRecord->pSubMenu;
}

const MenuItemRecord *COwnerDrawMenu::GetItemRecord(int nPosition) const
{
    if (nPosition < 0 || static_cast<size_t>(nPosition) >= m_items.size())
        return nullptr;
    return m_items[static_cast<size_t>(nPosition)].get();
}

bool COwnerDrawMenu::AppendMenu(uint32_t nFlags, uint32_t nIDNewItem, const char *pszText, int nIconSource)
{
    if (nFlags & MF_POPUP)
        return false;
    m_items.push_back(MakeRecord(nFlags, nIDNewItem, pszText, nIconSource));
    return true;
}

COwnerDrawMenu *COwnerDrawMenu::AppendPopup(uint32_t nFlags, const char *pszText)
{
    // A null text becomes an empty one, as MakeRecord would otherwise make the popup a separator.
    auto pRecord = MakeRecord(nFlags | MF_POPUP, 0, pszText == nullptr ? "" : pszText, -1);
    m_subMenus.push_back(std::make_unique<COwnerDrawMenu>());
    pRecord->pSubMenu = m_subMenus.back().get();
    m_items.push_back(std::move(pRecord));
    return m_subMenus.back().get();
}

bool COwnerDrawMenu::InsertMenu(int nPosition, uint32_t nFlags, uint32_t nIDNewItem, const char *pszText,
                                int nIconSource)
{
    if (nFlags & MF_POPUP)
        return false;
    // With a null text the caller's other flags are dropped, so a separator inserted here starts
    // neither grayed nor checked.
    const uint32_t nRecordFlags = pszText == nullptr ? (MF_SEPARATOR | MF_OWNERDRAW) : nFlags;
    if (nFlags & MF_BYPOSITION) {
        // Negative and too large positions append: with three items, -1 and 7 both give index 3.
        const size_t nAt = nPosition < 0 || static_cast<size_t>(nPosition) > m_items.size()
                               ? m_items.size()
                               : static_cast<size_t>(nPosition);
        m_items.insert(m_items.begin() + static_cast<long>(nAt), MakeRecord(nRecordFlags, nIDNewItem, pszText, nIconSource));
        return true;
    }
    Found found;
    if (!FindCommand(static_cast<uint32_t>(nPosition), found))
        return false;
    auto &items = found.pMenu->m_items;
    items.insert(items.begin() + static_cast<long>(found.nIndex), MakeRecord(nRecordFlags, nIDNewItem, pszText, nIconSource));
    return true;
}

// Goes depth first in the order of the items, so the first match from the top wins. A popup is
// searched but does not match itself. Separators made from a null text carry id 0, so a search for
// 0 can stop at one. On failure found is left as it was.
bool COwnerDrawMenu::FindCommand(uint32_t nCommandId, Found &found)
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        MenuItemRecord &record = *m_items[i];
        if (record.pSubMenu != nullptr) {
            if (record.pSubMenu->FindCommand(nCommandId, found))
                return true;
            continue;
        }
        if (record.nCommandId == nCommandId) {
            found = Found{this, i};
            return true;
        }
    }
    return false;
}

// A position counts in this level only, while a command id is looked up in the sub-menus too. The
// pointer holds until its record is removed; adding other items does not move the record.
MenuItemRecord *COwnerDrawMenu::FindItem(uint32_t nIdOrPosition, uint32_t nFlags)
{
    if (nFlags & MF_BYPOSITION)
        return nIdOrPosition < m_items.size() ? m_items[nIdOrPosition].get() : nullptr;
    Found found;
    if (!FindCommand(nIdOrPosition, found))
        return nullptr;
    return found.pMenu->m_items[found.nIndex].get();
}

void COwnerDrawMenu::DeleteSubMenu(COwnerDrawMenu *pSubMenu)
{
    // Searched by address, because m_subMenus has entries for popups alone and its indices differ
    // from those of m_items.
    auto it = std::find_if(m_subMenus.begin(), m_subMenus.end(),
                           [pSubMenu](const std::unique_ptr<COwnerDrawMenu> &p) { return p.get() == pSubMenu; });
    if (it != m_subMenus.end())
        m_subMenus.erase(it);
}

bool COwnerDrawMenu::RemoveMenu(uint32_t nPosition, uint32_t nFlags)
{
    COwnerDrawMenu *pMenu = this;
    size_t nIndex = nPosition;
    if (nFlags & MF_BYPOSITION) {
        if (nIndex >= m_items.size())
            return false;
    } else {
        Found found;
        if (!FindCommand(nPosition, found))
            return false;
        pMenu = found.pMenu;
        nIndex = found.nIndex;
    }
    // The record is taken out first so that its sub-menu pointer can still be read after the
    // erase. The sub-menu belongs to the level that held the record, hence the call on pMenu.
    std::unique_ptr<MenuItemRecord> pRecord = std::move(pMenu->m_items[nIndex]);
    pMenu->m_items.erase(pMenu->m_items.begin() + static_cast<long>(nIndex));
    if (pRecord->pSubMenu != nullptr)
        pMenu->DeleteSubMenu(pRecord->pSubMenu);
    return true;
}

void COwnerDrawMenu::ChangeText(MenuItemRecord &record, const char *pszText)
{
    // A null text empties the item here and does not make it a separator. The accelerators are not
    // lined up again, as that happens on loading.
    record.strText = ToWide(pszText);
}

bool COwnerDrawMenu::SetMenuText(uint32_t nIdOrPosition, const char *pszText, uint32_t nFlags)
{
    MenuItemRecord *pRecord = FindItem(nIdOrPosition, nFlags);
    if (pRecord == nullptr)
        return false;
    ChangeText(*pRecord, pszText);
    return true;
}

bool COwnerDrawMenu::SetItemIcon(const char *pszText, uint32_t nCommandId, std::span<const QPixmap> imageList,
                                 int nIndex)
{
    bool bChanged = false;
    for (const std::unique_ptr<MenuItemRecord> &pRecord : m_items) {
        if (pRecord->pSubMenu != nullptr) {
            // The compound assignment calls into each sub-menu even when a match was already
            // found, which a || would skip.
            bChanged |= pRecord->pSubMenu->SetItemIcon(pszText, nCommandId, imageList, nIndex);
            continue;
        }
        if (pRecord->nCommandId != nCommandId)
            continue;
        if (pszText != nullptr)
            ChangeText(*pRecord, pszText);
        // A negative index, one past the list or a null picture removes the icon the item had; the
        // item still counts as changed.
        const bool bHasImage = nIndex >= 0 && static_cast<size_t>(nIndex) < imageList.size() &&
                               !imageList[static_cast<size_t>(nIndex)].isNull();
        pRecord->icon = bHasImage ? imageList[static_cast<size_t>(nIndex)].scaled(
                                        kMenuIconWidth, kMenuIconHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  : QPixmap();
        pRecord->nImageOffset = bHasImage ? 0 : -1;
        pRecord->nFlags |= MF_OWNERDRAW;
        bChanged = true;
    }
    return bChanged;
}

// nFlags does two jobs: its MF_BYPOSITION bit selects how the item is found, and its bits within
// nMask become the new state. Calling EnableMenuItem with 0 for the id of a grayed item returns
// MF_GRAYED and enables the item.
bool COwnerDrawMenu::ChangeStateBits(uint32_t nIdOrPosition, uint32_t nFlags, uint32_t nMask, int &nPrevious)
{
    MenuItemRecord *pRecord = FindItem(nIdOrPosition, nFlags);
    if (pRecord == nullptr)
        return false;
    nPrevious = static_cast<int>(pRecord->nFlags & nMask);
    pRecord->nFlags = (pRecord->nFlags & ~nMask) | (nFlags & nMask);
    return true;
}

int COwnerDrawMenu::EnableMenuItem(uint32_t nIdOrPosition, uint32_t nFlags)
{
    int nPrevious = -1;
    return ChangeStateBits(nIdOrPosition, nFlags, MF_GRAYED | MF_DISABLED, nPrevious) ? nPrevious : -1;
}

int COwnerDrawMenu::CheckMenuItem(uint32_t nIdOrPosition, uint32_t nFlags)
{
    int nPrevious = -1;
    return ChangeStateBits(nIdOrPosition, nFlags, MF_CHECKED, nPrevious) ? nPrevious : -1;
}

// Pointers from GetSubMenu and GetItemRecord dangle after this. The bold command id is kept and
// applies to items added later.
void COwnerDrawMenu::DestroyMenu()
{
    m_items.clear();
    m_subMenus.clear();
}

// Pads the part before each tab with blanks to the widest such part plus a
// blank, so the accelerators of a level start in one column.
void COwnerDrawMenu::AlignAccelerators()
{
    const QFontMetrics metrics(GetMenuFont(false));
    int nWidest = 0;
    for (const std::unique_ptr<MenuItemRecord> &pRecord : m_items) {
        const QString &text = pRecord->strText;
        const qsizetype nTab = text.indexOf(QLatin1Char('\t'));
        nWidest = std::max(nWidest, metrics.horizontalAdvance((nTab < 0 ? text : text.left(nTab)) + QLatin1Char(' ')));
    }
    for (const std::unique_ptr<MenuItemRecord> &pRecord : m_items) {
        QString &text = pRecord->strText;
        const qsizetype nTab = text.indexOf(QLatin1Char('\t'));
        if (nTab >= 0) {
            QString left = text.left(nTab);
            // Whole blanks are added until the width is reached, so the column can be off by less
            // than one blank. With a target of 60, a text 43 wide and blanks of 4, five blanks
            // give 63.
            for (int n = 0; n < kMaxAlignBlanks && metrics.horizontalAdvance(left) < nWidest; ++n)
                left += QLatin1Char(' ');
            text = left + text.mid(nTab);
        }
        if (pRecord->pSubMenu != nullptr)
            pRecord->pSubMenu->AlignAccelerators();
    }
}

// Only items inside popups are drawn by the menu; the top level shows plain
// text.
void COwnerDrawMenu::MakeTopLevelPlain()
{
    for (const std::unique_ptr<MenuItemRecord> &pRecord : m_items)
        pRecord->nFlags &= ~MF_OWNERDRAW;
}

std::unique_ptr<CMenuPopup> COwnerDrawMenu::BuildPopup(QWidget *pParent) const
{
    auto pPopup = std::make_unique<CMenuPopup>(pParent);
    for (const std::unique_ptr<MenuItemRecord> &pRecord : m_items) {
        QAction *pAction = nullptr;
        if (pRecord->pSubMenu != nullptr) {
            // The parent popup owns the sub-menu as its child.
            CMenuPopup *pSub = pRecord->pSubMenu->BuildPopup(pPopup.get()).release();
            pSub->setTitle(pRecord->strText);
            pAction = pPopup->addMenu(pSub);
        } else if (pRecord->nFlags & MF_SEPARATOR) {
            pAction = pPopup->addSeparator();
        } else {
            pAction = pPopup->addAction(pRecord->strText);
            pAction->setData(pRecord->nCommandId);
        }
        pAction->setEnabled((pRecord->nFlags & (MF_GRAYED | MF_DISABLED)) == 0);
        if (pRecord->nFlags & MF_CHECKED) {
            pAction->setCheckable(true);
            pAction->setChecked(true);
        }
        if (!pRecord->icon.isNull())
            pAction->setIcon(QIcon(pRecord->icon));
        // Id 0 means no bold item; without that test the separators with id 0 would match.
        const bool bBold = m_nBoldItem != 0 && pRecord->nCommandId == m_nBoldItem && pRecord->pSubMenu == nullptr;
        if (bBold)
            pAction->setFont(GetMenuFont(true));
        pPopup->AddRecord(pAction, *pRecord, bBold);
    }
    return pPopup;
}

uint32_t COwnerDrawMenu::TrackPopupMenu(uint32_t nFlags, int x, int y, QWidget *pOwner) const
{
    // The popup lives for this call only, so the tracker has to be done with it when Track
    // returns.
    std::unique_ptr<CMenuPopup> pPopup = BuildPopup(pOwner);
    return GetMenuTracker().Track(*pPopup, QPoint(x, y), nFlags, pOwner);
}
