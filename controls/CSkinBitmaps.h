#pragma once
// The named pictures of the current window skin: the files that the
// [BitmapResource] section of its "skin.ini" names, each loaded once. The
// skin library of the application chooses the skin; widgets and panes only
// ask for pictures. A picture stays loaded for the rest of the run, also
// across skin changes, as a caller may still hold one of the previous skin:
// callers never free it. One instance for the process, UI thread only.
#include <QPixmap>
#include <map>
#include <memory>
#include <string>

class CSkinBitmaps {
public:
    static CSkinBitmaps &Instance();

    // File-system path of the current "skin.ini"; empty for none.
    void SetSkinIni(const std::string &strSkinIni) { m_strSkinIni = strSkinIni; }
    const std::string &GetSkinIni() const { return m_strSkinIni; }

    // The picture [BitmapResource] names for this key in the current skin
    // folder; null without a skin, a name or a readable picture.
    const QPixmap *GetBitmapRes(const std::string &strName);

private:
    std::string m_strSkinIni;
    // By skin file and key.
    std::map<std::string, std::unique_ptr<QPixmap>> m_bitmaps;
};
