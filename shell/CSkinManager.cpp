/*
 * Tracks the current skin as one path, m_strCurrentPath, which LoadSkin takes from the game ini or
 * from the default folder. LoadSkin then fills m_skins through ScanSkins and hands the path to
 * CSkinLibrary. The menu, the index lookups and the skin count work from m_skins, so they know
 * only what the last scan found. The colour, size and resource getters read through ReadSkinValue
 * and ReadSkinInt, which name the current "skin.ini" on each call and keep no copy. SetSkinPath
 * changes the path and the game ini only; it neither loads the skin into the library nor scans
 * again.
 */
#include "shell/CSkinManager.h"

#include "controls/COwnerDrawMenu.h"
#include "controls/ControlText.h"
#include "controls/MenuFlags.h"
#include "platform/GbkText.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "shell/CSkinLibrary.h"
#include "shell/ShellPaths.h"
#include "shell/ShellText.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

constexpr const char *kSkinIniName = "skin.ini";
constexpr const char *kDefaultSkinFolder = "skin1";
// The profile buffer held 258 characters and the NUL.
constexpr size_t kProfileBufferBytes = 259;

// The length test settles most unequal paths before two lowered copies are made.
bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && LowerAscii(a) == LowerAscii(b);
}

// A path of 259 bytes still fits, one of 260 does not.
bool FitsPathField(const std::string &strPath)
{
    return strPath.size() <= CSkinManager::kMaxPathBytes;
}

// Sub-folder names of the directory, by name without regard to case (ties
// by the exact name, so the order never depends on the file system's).
std::vector<std::string> ListSubFolders(const std::string &strDir)
{
    std::vector<std::string> names;
    std::error_code error;
    // A directory that cannot be opened gives an empty list instead of an exception. increment()
    // sets the error anew before the loop tests it, so an entry whose type cannot be read is left
    // out without ending the scan.
    for (std::filesystem::directory_iterator it(strDir, error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error))
            names.push_back(it->path().filename().string());
    }
    // "Blue", "alpha" and "blue" come out as "alpha", "Blue", "blue": the lowered names decide
    // first, then the exact bytes, where 'B' sorts before 'b'.
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        const std::string strA = LowerAscii(a);
        const std::string strB = LowerAscii(b);
        return strA != strB ? strA < strB : a < b;
    });
    return names;
}

}  // namespace

CSkinManager::CSkinManager(std::string strProgramDir, std::string strGameIni)
    : m_strProgramDir(std::move(strProgramDir)), m_strGameIni(std::move(strGameIni))
{
}

CSkinManager::~CSkinManager() = default;

std::string CSkinManager::GetSkinsDir() const
{
    // Needs the slash that ends the program directory: "/opt/game/" gives "/opt/game/skins/", but
    // "/opt/game" would give "/opt/gameskins/".
    return m_strProgramDir + "skins/";
}

void CSkinManager::LoadSkin()
{
    std::string strStored = platform::GetPrivateProfileString("SKIN", "Path", "", m_strGameIni, kProfileBufferBytes);
    TrimSpaces(strStored);
    const std::string strPath = strStored.empty() ? std::string() : platform::ResolvePath(strStored);
    // A stored path that works is taken without SetSkinPath, so the user's ini entry is not
    // rewritten. The default below goes through SetSkinPath and is found as the stored choice at
    // the next start. When neither file exists, the path keeps its earlier value, which is empty
    // at start-up.
    if (FitsPathField(strPath) && FileExists(strPath, false)) {
        m_strCurrentPath = strPath;
    } else {
        const std::string strDefault = GetSkinsDir() + kDefaultSkinFolder + "/" + kSkinIniName;
        if (FitsPathField(strDefault) && FileExists(strDefault, false))
            SetSkinPath(strDefault);
    }
    // Scans even when no skin was found, so that the menu can still offer the installed ones.
    ScanSkins();
    if (!m_strCurrentPath.empty())
        CSkinLibrary::Instance().LoadSkin(m_strCurrentPath);
}

// The ini entry stays, so the next start finds the same choice. The scanned list and the pending
// path stay too.
void CSkinManager::UnloadSkin()
{
    if (m_strCurrentPath.empty())
        return;
    CSkinLibrary::Instance().UnloadSkin();
    m_strCurrentPath.clear();
}

void CSkinManager::ScanSkins()
{
    m_skins.clear();
    int nIndex = 0;
    for (const std::string &strFolder : ListSubFolders(GetSkinsDir())) {
        const std::string strSkinIni = GetSkinsDir() + strFolder + "/" + kSkinIniName;
        if (!FitsPathField(strSkinIni) || !FileExists(strSkinIni, false))
            continue;
        // The index advances only for folders that are kept, so there are no gaps: with "a", "b"
        // and "c" where "b" has no "skin.ini", "a" is 0 and "c" is 1. A new scan may number the
        // skins differently, so a menu command must be turned into a path before scanning again.
        m_skins[nIndex++] = strSkinIni;
    }
}

// Tests neither length nor existence; LoadSkin does both before it calls this. The member keeps
// UTF-8 while the ini receives GBK.
void CSkinManager::SetSkinPath(const std::string &strSkinIni)
{
    m_strCurrentPath = strSkinIni;
    platform::WritePrivateProfileString("SKIN", "Path", platform::Utf8ToGbk(strSkinIni), m_strGameIni);
}

bool CSkinManager::IsLoaded() const
{
    return !m_strCurrentPath.empty();
}

bool CSkinManager::IsCurrentSkin(const std::string &strSkinIni) const
{
    return EqualIgnoringCase(strSkinIni, m_strCurrentPath);
}

int CSkinManager::FindCurrentIndex() const
{
    // Where two folders differ only in case, the lower index is returned. Without a current skin
    // nothing matches, as a scanned path is never empty.
    for (const auto &[nIndex, strPath] : m_skins) {
        if (EqualIgnoringCase(strPath, m_strCurrentPath))
            return nIndex;
    }
    return -1;
}

std::string CSkinManager::GetSkinPathAt(int nIndex) const
{
    // Uses find() because operator[] would add an empty entry for an unknown index and so raise
    // GetSkinCount.
    auto it = m_skins.find(nIndex);
    return it == m_skins.end() ? std::string() : it->second;
}

// Returns 0 when the menu cannot be loaded, just as when nothing is chosen, so callers cannot tell
// the two apart.
uint32_t CSkinManager::ShowSkinMenu(int x, int y, QWidget *pOwner)
{
    COwnerDrawMenu menu;
    if (!menu.LoadMenu(kSkinMenuId))
        return 0;
    COwnerDrawMenu *pSkinMenu = menu.GetSubMenu(0);
    if (pSkinMenu == nullptr)
        return 0;
    // Ascending index for any count; only as many skins as the frame's
    // commands can name.
    const int nMaxSkins = static_cast<int>(kLastSkinCommand - kFirstSkinCommand + 1);
    int nShown = 0;
    // The skins go in at positions 0, 1, ... and push the template's own item down. The limit is
    // 20064 - 20001 + 1 = 64 skins.
    for (const auto &[nIndex, strPath] : m_skins) {
        if (nShown == nMaxSkins)
            break;
        const uint32_t nFlags = MF_BYPOSITION | MF_STRING | (IsCurrentSkin(strPath) ? MF_CHECKED : 0);
        pSkinMenu->InsertMenu(nShown++, nFlags, kFirstSkinCommand + static_cast<uint32_t>(nIndex),
                              GetSkinName(strPath).c_str());
    }
    // With two skins, they hold positions 0 and 1, the separator 2 and the template's item 3,
    // which is nShown + 1. With no skins there is no separator and the item is still at 0.
    if (nShown > 0)
        pSkinMenu->InsertMenu(nShown, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    // The template's own item gives way to the same text under this command.
    pSkinMenu->RemoveMenu(static_cast<uint32_t>(nShown > 0 ? nShown + 1 : 0), MF_BYPOSITION);
    pSkinMenu->AppendMenu(MF_STRING, kMoreSkinsCommand, platform::Gbk(u8"更多皮肤...").c_str());
    return pSkinMenu->TrackPopupMenu(TPM_RIGHTALIGN | TPM_RETURNCMD, x, y, pOwner);
}

std::string CSkinManager::GetSkinPath() const
{
    return m_strCurrentPath;
}

std::string CSkinManager::GetSkinDir() const
{
    return GetPathPart(m_strCurrentPath, kPathDrive | kPathDir);
}

std::string CSkinManager::ReadSkinValue(std::string_view section, std::string_view key) const
{
    if (m_strCurrentPath.empty())
        return {};
    std::string strValue = platform::GetPrivateProfileString(section, key, "", m_strCurrentPath, kProfileBufferBytes);
    TrimSpaces(strValue);
    return strValue;
}

int CSkinManager::ReadSkinInt(std::string_view section, std::string_view key, int nDefault) const
{
    // Without a skin each size getter gives its own default, for example 8 from GetSplitterWidth.
    if (m_strCurrentPath.empty())
        return nDefault;
    return platform::GetPrivateProfileInt(section, key, nDefault, m_strCurrentPath);
}

std::string CSkinManager::GetJpgResource(std::string_view key) const
{
    // Only the value is converted, as the folder is UTF-8 already. When the key is missing the
    // result is the folder alone, so a non-empty result does not prove that a picture is named.
    return GetSkinDir() + platform::GbkToUtf8(ReadSkinValue("JPGResource", key));
}

std::string CSkinManager::GetBitmapResource(std::string_view key) const
{
    return GetSkinDir() + platform::GbkToUtf8(ReadSkinValue("BitmapResource", key));
}

// Reads the file it is given, not the current skin's, which lets ShowSkinMenu name every skin it
// lists.
std::string CSkinManager::GetSkinName(const std::string &strSkinIni) const
{
    std::string strName = platform::GetPrivateProfileString("SKIN", "Name", platform::Gbk(u8"方案"), strSkinIni,
                                                             kProfileBufferBytes);
    TrimSpaces(strName);
    return strName;
}

QIcon CSkinManager::LoadSkinIcon(const std::string &strSkinIni) const
{
    const std::string strIcon = GetPathPart(strSkinIni, kPathDrive | kPathDir) + "skin.ico";
    if (!FileExists(strIcon, false))
        return QIcon();
    return QIcon(QString::fromStdString(strIcon));
}

platform::COLORREF CSkinManager::GetColor(std::string_view section, std::string_view key,
                                          platform::COLORREF crDefault) const
{
    return ParseRgbString(ReadSkinValue(section, key), crDefault);
}

int CSkinManager::GetDlgBarBKLeftWidth() const
{
    return ReadSkinInt("BitmapResource", "DlgBarBKLeftWidth", 0);
}

int CSkinManager::GetAdvertLeft() const
{
    return ReadSkinInt("DLGBAR", "AdvertLeft", 3);
}

int CSkinManager::GetAdvertTop() const
{
    return ReadSkinInt("DLGBAR", "AdvertTop", 3);
}

int CSkinManager::GetButtonWidth() const
{
    return ReadSkinInt("DLGBAR", "BTNWidth", 0);
}

int CSkinManager::GetButtonHeight() const
{
    return ReadSkinInt("DLGBAR", "BTNHeight", 0);
}

int CSkinManager::GetSplitterWidth() const
{
    return ReadSkinInt("SPLITTER", "VerWidth", 8);
}

int CSkinManager::GetSplitterHeight() const
{
    return ReadSkinInt("SPLITTER", "HorHeight", 6);
}

CSkinManager::FrameColors CSkinManager::GetFrameColors() const
{
    // Each colour falls back by itself: a skin that sets only LeftIn keeps the other three
    // defaults.
    return FrameColors{GetColor("FRAMECOLOR", "LeftIn", 0), GetColor("FRAMECOLOR", "LeftOut", 0x808080),
                       GetColor("FRAMECOLOR", "RightIn", 0xC8D0D4), GetColor("FRAMECOLOR", "RightOut", 0xFFFFFF)};
}
