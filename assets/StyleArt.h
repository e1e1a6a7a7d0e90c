#pragma once
// One tile style folder, "skins/<style>/": the 47-column tile strips at every
// size and lie, the wall tiles, the clock and its hand, the joker mark, the
// operate buttons and the two bars.
#include "assets/AssetCanvas.h"

#include <string>

namespace assets {

struct StyleLook {
    std::string strName;   // folder name
    QColor faceColor;      // tile face
    QColor backColor;      // tile back and thickness
    bool bBmpBars = false; // operate bar pieces as .bmp (the "Carton" style) or .png
};

// The transparent colours of the window skin's classic drawing pictures.
inline const QColor kClassicKey = kKeyBlue;
inline const QColor kClassicClockKey = kKeyGreen;

class StyleArt {
public:
    StyleArt(AssetCanvas &canvas, StyleLook look) : m_canvas(canvas), m_look(std::move(look)) {}
    void Generate();
    // The classic drawing's pictures for the window skin folder: the same
    // tiles at the classic sizes, keyed blue (the clock pictures green).
    void GenerateClassic(const std::string &strDir);

private:
    std::string Path(const std::string &file) const { return "skins/" + m_look.strName + "/" + file; }
    // A strip of 47 cells, each a tile of cellW x cellH whose face occupies
    // the top faceH pixels; nQuarter turns the face's top clockwise.
    QImage MakeStrip(int nCellW, int nCellH, int nStride, int nFaceH, int nQuarter,
                     const QColor &key = kMagenta) const;
    QImage MakeSingle(int w, int h, int nFaceH, const QColor &key = kMagenta) const;
    QImage MakeDial(const QColor &key) const;
    QImage MakeHands(const QColor &key) const;
    void DrawTile(QPainter &painter, const QRect &cell, int nFaceH, int nColumn, int nQuarter) const;
    void MakeLargeAndLying();
    void MakeBacksAndSides();
    void MakeWall();
    void MakeClock();
    void MakeButtonsAndBars();

    AssetCanvas &m_canvas;
    StyleLook m_look;
};

// The face's two labels for a strip column: 0-8 characters, 9-17 bamboo,
// 18-26 dots, 27-33 winds and dragons, 34-41 flowers, 42-45 extras, 46 back.
struct TileLabel {
    QString top;
    QString bottom;
    QColor color;
};
TileLabel GetTileLabel(int nColumn);

constexpr int kStripColumns = 47;
constexpr int kBackColumn = 46;

}  // namespace assets
