#pragma once
// The widgets' fonts. The system names its fonts by the faces of a Chinese
// Windows ("宋体", "楷体_GB2312", "System", the stock DEFAULT_GUI_FONT); none
// of them exists here, so every face name maps to one of the two families of
// fonts-wqy-microhei, as the Windows font mapper would pick some face that
// holds GB2312 for a name it does not know. The GB2312 faces, whose Latin
// letters are half as wide as their Chinese, map to the family with fixed
// half-width Latin; the rest to the proportional one.
//
// Sizes are pixels at the system's 96 dpi whatever the screen says, so a
// dialog laid out in pixels keeps its text inside its controls.
#include <QFont>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr const char *kWidgetFontFamily = "WenQuanYi Micro Hei";
inline constexpr const char *kWidgetFixedFontFamily = "WenQuanYi Micro Hei Mono";

// The fields of a Windows LOGFONT that a QFont can carry. lfHeight < 0 is
// the character height in pixels, > 0 the cell height (character plus
// internal leading), 0 the default of 12; lfWeight 0 means 400.
struct LogFont {
    int32_t lfHeight = 0;
    int32_t lfWeight = 400;
    bool lfItalic = false;
    bool lfUnderline = false;
    std::string lfFaceName;  // GBK
};

// The lfWeight of a bold face.
inline constexpr int32_t kLogFontBold = 700;

// The installed family that stands in for a face name (GBK); an unknown or
// empty name gets the proportional family. ASCII case does not matter, as in
// Windows face names.
QString GetFontFamilyForFace(std::string_view gbkFace);

QFont CreateFontIndirect(const LogFont &logFont);

// As CreatePointFont: nPointSize in tenths of a point.
QFont CreatePointFont(int nPointSize, std::string_view gbkFace);

// Qt opens every face it draws with on its own, and each open maps the
// whole font file: the two families above are two faces of one collection
// file, so the file was mapped twice and the pages both faces read (outlines,
// metrics, layout tables) were resident twice. This maps each file of the
// two families once and registers it with Qt from that mapping, so both
// faces read the same pages. Call once the application object exists and
// before a widget font is used; the mapping lives as long as the program.
// Nothing changes when a family is missing or Qt refuses the file.
void ShareWidgetFontFiles();

// What GetObject gives for the stock DEFAULT_GUI_FONT of a Chinese system:
// "宋体", 9 pt (12 pixels), weight 400.
LogFont GetDefaultGuiLogFont();

}  // namespace platform
