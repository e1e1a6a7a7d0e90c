#pragma once
// The shared folder "skins/Common/": dice, the table felt, buttons, toolbar
// sprites, the waiting strip, silver, markers and particles; and the window
// skin folders ("skins/skin1/", "skins/skin2/") with their "skin.ini" and the
// classic drawing's bitmaps.
#include "assets/AssetCanvas.h"

#include <string>

namespace assets {

// The colours that tell one window skin from another: the operate pane's and
// the advert tabs' background, the splitter bars, the table cloth, the
// dialog background and the frame's lines, each written to the skin's
// "skin.ini" or drawn into the pictures it names.
struct WindowSkinLook {
    std::string strFolder;  // "skins/skin1/"
    std::string strName;    // [SKIN] Name, ASCII
    QColor operate;
    QColor operateLine;
    QColor splitter;
    QColor cloth;
    QColor dialog;
    const char *pszFrameColors;  // the [FRAMECOLOR] lines
    const char *pszCommColors;   // the [CommColors] lines
};

// The first skin, chosen when the game ini names none, and a second in other
// colours, so that a skin change shows.
const WindowSkinLook &GetFirstWindowSkin();
const WindowSkinLook &GetSecondWindowSkin();

class CommonArt {
public:
    explicit CommonArt(AssetCanvas &canvas) : m_canvas(canvas) {}
    void Generate();
    void GenerateWindowSkin(const WindowSkinLook &look);

private:
    static std::string Path(const std::string &file) { return "skins/Common/" + file; }
    // A die face with pips inside rect.
    static void DrawDie(QPainter &painter, const QRectF &rect, int nFace);
    QImage MakeDiceStrip(int nFace, bool bRight, const QColor &key) const;
    void MakeDice();
    static QImage MakeClockDigits();
    void MakeButtonsAndMarkers();
    void MakeToolbar();
    void MakeSilverAndWaiting();
    void MakeFelt();

    AssetCanvas &m_canvas;
};

// The auto-play marker's one glyph colour: COLORREF 0xFF2020, the colour
// the marker's recolour animation starts from.
inline const QColor kAutoPlayColor(0x20, 0x20, 0xFF);

}  // namespace assets
