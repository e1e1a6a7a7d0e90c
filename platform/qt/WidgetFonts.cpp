#include "platform/qt/WidgetFonts.h"

#include "platform/GbkText.h"

#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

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

}  // namespace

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
