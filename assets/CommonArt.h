#pragma once
// The shared folder "skins/Common/": dice, the table felt, buttons, toolbar
// sprites, the waiting strip, silver, markers and particles; and the window
// skin folder "skins/skin1/" with its "skin.ini" and the classic drawing's
// bitmaps.
#include "assets/AssetCanvas.h"

namespace assets {

class CommonArt {
public:
    explicit CommonArt(AssetCanvas &canvas) : m_canvas(canvas) {}
    void Generate();
    void GenerateWindowSkin();

private:
    static std::string Path(const std::string &file) { return "skins/Common/" + file; }
    // A die face with pips inside rect.
    static void DrawDie(QPainter &painter, const QRectF &rect, int nFace);
    QImage MakeDiceStrip(int nFace, bool bRight, const QColor &background) const;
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
