#pragma once
// The program's window skin: which skin is chosen at start-up, the user's
// choice kept as [SKIN] Path in the game ini, the installed skins offered in
// the skin menu, and the current skin's resources and colours as "skin.ini"
// describes them.
//
// A skin is a sub-folder of "skins/" in the program directory holding a
// "skin.ini". Every path here is a file-system path (UTF-8, '/'); ini values
// are GBK and are converted where they become paths. Skin folders and their
// "skin.ini" files are outside input: a value that does not fit its field, a
// missing file or a bad colour falls back to the default, never overruns.
// UI thread only.
#include "platform/qt/SystemColors.h"

#include <QIcon>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class QWidget;

class CSkinManager {
public:
    // Commands of the skin menu: 20001 + index names the skin at that index;
    // the frame acts on ids up to kLastSkinCommand only, so the menu offers
    // no more skins than that.
    static constexpr uint32_t kMoreSkinsCommand = 20000;
    static constexpr uint32_t kFirstSkinCommand = 20001;
    static constexpr uint32_t kLastSkinCommand = 20064;
    // The skin menu's description in the menu resources.
    static constexpr int kSkinMenuId = 131;
    // The buffers the paths and values were kept in held 260 bytes: a path
    // or value longer than this is no path of a skin.
    static constexpr size_t kMaxPathBytes = 259;

    struct FrameColors {
        platform::COLORREF crLeftIn;
        platform::COLORREF crLeftOut;
        platform::COLORREF crRightIn;
        platform::COLORREF crRightOut;
    };

    // strProgramDir ends with '/'; strGameIni is the game's own ini file.
    CSkinManager(std::string strProgramDir, std::string strGameIni);
    virtual ~CSkinManager();
    CSkinManager(const CSkinManager &) = delete;
    CSkinManager &operator=(const CSkinManager &) = delete;

    // Start-up: the skin of [SKIN] Path when that file exists, else
    // "skins/skin1/skin.ini" (written back as [SKIN] Path) when that exists,
    // else none; then scans the skins and loads the chosen one into the skin
    // library.
    virtual void LoadSkin();
    // Exit: the skin library drops the skin; no skin is current afterwards.
    virtual void UnloadSkin();
    // Lists the skin folders, sorted by name without regard to case, as
    // indexes 0, 1, ...; folders without a "skin.ini" are left out.
    virtual void ScanSkins();
    // The current skin, remembered as [SKIN] Path of the game ini.
    virtual void SetSkinPath(const std::string &strSkinIni);
    virtual bool IsLoaded() const;
    // Without regard to case, as the paths came from a case-blind system.
    virtual bool IsCurrentSkin(const std::string &strSkinIni) const;
    // Index of the current skin in the scan; -1 when it is not there.
    virtual int FindCurrentIndex() const;
    // Shows the skin menu right-aligned at (x, y) and returns the command
    // chosen: kMoreSkinsCommand, kFirstSkinCommand + index, or 0 for none.
    virtual uint32_t ShowSkinMenu(int x, int y, QWidget *pOwner);
    virtual std::string GetSkinPath() const;
    // The current skin's folder, ending with '/'; empty without a skin.
    virtual std::string GetSkinDir() const;
    // The skin folder followed by the file that [JPGResource] or
    // [BitmapResource] names for the key.
    virtual std::string GetJpgResource(std::string_view key) const;
    virtual std::string GetBitmapResource(std::string_view key) const;
    // [SKIN] Name of that "skin.ini" (GBK); "方案" when it has none.
    virtual std::string GetSkinName(const std::string &strSkinIni) const;
    // "skin.ico" beside that "skin.ini"; a null icon when there is none.
    virtual QIcon LoadSkinIcon(const std::string &strSkinIni) const;
    // The value of the current "skin.ini" as "R G B"; crDefault when empty.
    virtual platform::COLORREF GetColor(std::string_view section, std::string_view key,
                                        platform::COLORREF crDefault) const;
    virtual int GetDlgBarBKLeftWidth() const;
    virtual int GetAdvertLeft() const;
    virtual int GetAdvertTop() const;
    virtual int GetButtonWidth() const;
    virtual int GetButtonHeight() const;
    virtual int GetSplitterWidth() const;
    virtual int GetSplitterHeight() const;
    // [FRAMECOLOR] LeftIn, LeftOut, RightIn, RightOut.
    virtual FrameColors GetFrameColors() const;

    // The skin chosen in the menu, kept by the frame until it applies it.
    void SetPendingSkinPath(const std::string &strSkinIni) { m_strPendingPath = strSkinIni; }
    const std::string &GetPendingSkinPath() const { return m_strPendingPath; }

    // The "skin.ini" of the scanned skin at nIndex; empty for an index the
    // scan did not find.
    std::string GetSkinPathAt(int nIndex) const;
    int GetSkinCount() const { return static_cast<int>(m_skins.size()); }

    const std::string &GetProgramDir() const { return m_strProgramDir; }
    const std::string &GetGameIniPath() const { return m_strGameIni; }

private:
    std::string ReadSkinValue(std::string_view section, std::string_view key) const;
    int ReadSkinInt(std::string_view section, std::string_view key, int nDefault) const;
    std::string GetSkinsDir() const;

    std::string m_strProgramDir;
    std::string m_strGameIni;
    std::string m_strCurrentPath;
    std::string m_strPendingPath;
    std::map<int, std::string> m_skins;
};
