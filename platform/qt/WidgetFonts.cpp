#include "platform/qt/WidgetFonts.h"

#include "platform/FontFileMapping.h"
#include "platform/FontGlyphSource.h"
#include "platform/GbkText.h"

#include <fontconfig/fontconfig.h>

#include <QByteArray>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>


namespace platform {

namespace {

// The height a LOGFONT of height 0 gets, as for the dialog font.
constexpr int kDefaultPixelHeight = 12;
// Far above any text the system lays out; keeps a wild height from asking the
// rasteriser for a glyph the size of a city.
constexpr int kMaxPixelHeight = 1000;
constexpr int64_t kSystemDpi = 96;
constexpr int64_t kTenthsPerInch = 720;

struct FaceRow {
    const char8_t *pszFace;
    bool bFixedLatin;
};

// The GB2312 faces of a Chinese Windows and the one bitmap face the system
// names ("System", the classic table view's large font).
const FaceRow kFaceTable[] = {
    {u8"宋体", true},
    {u8"新宋体", true},
    {u8"黑体", true},
    {u8"楷体_GB2312", true},
    {u8"仿宋_GB2312", true},
    {u8"System", false},
};

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

QFont MakeFont(std::string_view gbkFace)
{
    const QString family = GetFontFamilyForFace(gbkFace);
    const QString other = family == QLatin1String(kWidgetFontFamily) ? QString(kWidgetFixedFontFamily) : QString(kWidgetFontFamily);
    QFont font(family);
    // The other family of the package, should one of the two be missing.
    QStringList families;
    families << family << other;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// A cell height is character height plus internal leading: the character
// height is scaled down by the face's own cell-to-character ratio.
int CharacterHeightForCell(const QFont &font, int nCellHeight)
{
    QFont probe(font);
    probe.setPixelSize(nCellHeight);
    const int nProbeCell = QFontMetrics(probe).height();
    if (nProbeCell <= 0)
        return nCellHeight;
    return std::max(1, nCellHeight * nCellHeight / nProbeCell);
}

struct MappedFile {
    std::string path;
    std::span<const uint8_t> bytes;
};

// The current configuration (the system's, loaded when Qt started) rejects
// the given files from here on, and its font list is built again without
// them: loading a second configuration would read every rule file again.
// Font paths hold no XML markup; a glob character in one only widens the
// match to files of the same folder.
bool RejectFromCurrentConfig(FcConfig *pConfig, const std::vector<MappedFile> &files)
{
    std::string xml = "<?xml version=\"1.0\"?><fontconfig><selectfont><rejectfont>";
    for (const MappedFile &file : files)
        xml += "<glob>" + file.path + "</glob>";
    xml += "</rejectfont></selectfont></fontconfig>";
    return FcConfigParseAndLoadFromMemory(pConfig, reinterpret_cast<const FcChar8 *>(xml.c_str()), FcFalse) &&
           FcConfigBuildFonts(pConfig);
}

// The system's configuration, read afresh, made current.
void RestoreSystemConfig()
{
    if (FcConfig *pFresh = FcInitLoadConfigAndFonts()) {
        FcConfigSetCurrent(pFresh);
        FcConfigDestroy(pFresh);  // the current configuration holds its own reference
    }
}

bool RegisterWithQt(std::span<const uint8_t> bytes)
{
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char *>(bytes.data()),
                                                    static_cast<qsizetype>(bytes.size()));
    return QFontDatabase::addApplicationFontFromData(data) >= 0;
}

}  // namespace

// Qt lists fonts through fontconfig's current configuration; were the files
// left in it, Qt would hold each family twice (the file and the mapping) and
// open whichever it listed last. So the files leave the configuration and
// come back from the mappings. The engine's face finds its file as it was
// looked up before, and reads it through the same mapping.
void ShareWidgetFontFiles()
{
    static bool s_bShared = false;
    if (s_bShared)
        return;
    s_bShared = true;
    FontFile engineFile;
    FindEngineFontFile(engineFile);
    std::vector<MappedFile> files;
    for (const char *pszFamily : {kWidgetFontFamily, kWidgetFixedFontFamily}) {
        FontFile file;
        if (!FindFontFile(pszFamily, file) ||
            std::any_of(files.begin(), files.end(), [&](const MappedFile &m) { return m.path == file.path; }))
            continue;
        MappedFile mapped{file.path, MapFontFileShared(file.path)};
        if (!mapped.bytes.empty())
            files.push_back(mapped);
    }
    if (files.empty())
        return;
    FcConfig *pCurrent = FcConfigReference(nullptr);
    if (pCurrent == nullptr)
        return;
    size_t nRegistered = 0;
    if (RejectFromCurrentConfig(pCurrent, files)) {
        while (nRegistered < files.size() && RegisterWithQt(files[nRegistered].bytes))
            ++nRegistered;
    }
    FcConfigDestroy(pCurrent);
    // Qt refused a file, or the rule did not take: every family goes back to
    // the files as listed. The mappings stay for the engine's face.
    if (nRegistered < files.size())
        RestoreSystemConfig();
}

QString GetFontFamilyForFace(std::string_view gbkFace)
{
    for (const FaceRow &row : kFaceTable) {
        if (EqualIgnoringAsciiCase(gbkFace, Gbk(row.pszFace)))
            return row.bFixedLatin ? kWidgetFixedFontFamily : kWidgetFontFamily;
    }
    return kWidgetFontFamily;
}

QFont CreateFontIndirect(const LogFont &logFont)
{
    QFont font = MakeFont(logFont.lfFaceName);
    const int64_t nHeight = logFont.lfHeight;
    const int nLimited = static_cast<int>(std::min<int64_t>(nHeight < 0 ? -nHeight : nHeight, kMaxPixelHeight));
    int nPixels = kDefaultPixelHeight;
    if (nHeight < 0)
        nPixels = nLimited;
    else if (nHeight > 0)
        nPixels = CharacterHeightForCell(font, nLimited);
    font.setPixelSize(nPixels);
    const int nWeight = logFont.lfWeight == 0 ? 400 : std::clamp(logFont.lfWeight, 1, 1000);
    font.setWeight(static_cast<QFont::Weight>(nWeight));
    font.setItalic(logFont.lfItalic);
    font.setUnderline(logFont.lfUnderline);
    return font;
}

QFont CreatePointFont(int nPointSize, std::string_view gbkFace)
{
    LogFont logFont;
    // Tenths of a point to pixels at 96 dpi, rounded as MulDiv rounds.
    const int64_t nTenths = std::abs(static_cast<int64_t>(nPointSize));
    const int64_t nPixels = (nTenths * kSystemDpi + kTenthsPerInch / 2) / kTenthsPerInch;
    logFont.lfHeight = -static_cast<int32_t>(std::clamp<int64_t>(nPixels, 1, kMaxPixelHeight));
    logFont.lfFaceName = std::string(gbkFace);
    return CreateFontIndirect(logFont);
}

LogFont GetDefaultGuiLogFont()
{
    LogFont logFont;
    logFont.lfHeight = -kDefaultPixelHeight;
    logFont.lfFaceName = Gbk(u8"宋体");
    return logFont;
}

}  // namespace platform
