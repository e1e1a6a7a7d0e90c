/*
 * Finds a picture by its key in the current skin.ini, loads it from the folder of that file and
 * keeps the result. The cache key joins skin file and name, so the same name in two skins gives
 * two entries. A failed load is kept as null and not tried again.
 */
#include "controls/CSkinBitmaps.h"

#include "platform/GbkText.h"
#include "platform/IniFile.h"

namespace {

// A skin.ini value has at most this many bytes (the skin library's buffer).
constexpr size_t kMaxSkinValueBytes = 259;

std::string TrimBlanks(const std::string &strText)
{
    const size_t nStart = strText.find_first_not_of(' ');
    if (nStart == std::string::npos)
        return {};
    return strText.substr(nStart, strText.find_last_not_of(' ') - nStart + 1);
}

std::string GetFolderOf(const std::string &strFile)
{
    // The slash stays on: "a/b/skin.ini" gives "a/b/", and a path without a slash gives an empty
    // folder.
    const size_t nSlash = strFile.find_last_of('/');
    return nSlash == std::string::npos ? std::string() : strFile.substr(0, nSlash + 1);
}

}  // namespace

CSkinBitmaps &CSkinBitmaps::Instance()
{
    static CSkinBitmaps bitmaps;
    return bitmaps;
}

const QPixmap *CSkinBitmaps::GetBitmapRes(const std::string &strName)
{
    if (m_strSkinIni.empty())
        return nullptr;
    const std::string strKey = m_strSkinIni + '\n' + strName;
    auto it = m_bitmaps.find(strKey);
    if (it != m_bitmaps.end())
        return it->second.get();
    const std::string strFile = TrimBlanks(
        platform::GetPrivateProfileString("BitmapResource", strName, "", m_strSkinIni, kMaxSkinValueBytes));
    std::unique_ptr<QPixmap> pBitmap;
    if (!strFile.empty()) {
        // The value is GBK, while Qt takes the path as UTF-8.
        const std::string strPath = GetFolderOf(m_strSkinIni) + platform::GbkToUtf8(strFile);
        auto pLoaded = std::make_unique<QPixmap>(QString::fromStdString(strPath));
        if (!pLoaded->isNull())
            pBitmap = std::move(pLoaded);
    }
    const QPixmap *pResult = pBitmap.get();
    m_bitmaps[strKey] = std::move(pBitmap);
    return pResult;
}
