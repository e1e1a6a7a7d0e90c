#pragma once
// The drawing and file helpers every part of the art generator shares: one
// CJK font, pictures saved as 24-bit BMP, PNG or ".pps", and the output tree.
// Everything here is deterministic: no clock, no random source, no hints
// from the machine beyond the font file.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <string>

namespace assets {

// Transparent areas of pictures registered without a key.
inline const QColor kMagenta(255, 0, 255);
// Keyed backgrounds (COLORREF 0xFF0000 and 0x00FF00).
inline const QColor kKeyBlue(0, 0, 255);
inline const QColor kKeyGreen(0, 255, 0);
// Dark ink: pure black reads as transparent in pictures without alpha.
inline const QColor kInk(16, 16, 24);
// The turn clock's cream dial, and the dark brown of its seconds on it
// (about 11:1, where a reader needs 4.5:1).
inline const QColor kClockDial(240, 230, 200);
inline const QColor kClockInk(70, 35, 10);

// A one-image ".ico" file (32-bit colour and its mask) of a small picture.
std::string EncodeIcon(const QImage &image);

class AssetCanvas {
public:
    explicit AssetCanvas(std::string outDir);

    // A picture of the given size filled with fill (ARGB32).
    static QImage MakeImage(int nWidth, int nHeight, const QColor &fill);
    // The CJK font at a pixel size; bFlat draws without anti-aliasing, for
    // glyphs that must keep one exact colour.
    static QFont Font(int nPixelSize, bool bBold = false, bool bFlat = false);
    static void DrawCentred(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
                            const QColor &color);
    // Art drawn anti-aliased on a transparent picture, made ready for a
    // colour key: a picture keyed by one exact colour has no alpha, so an
    // edge pixel blended with that colour would stay on screen as a tinted
    // rim. Each pixel becomes the key (less than half covered) or its own
    // colour, opaque: hard edges, no blend of the key anywhere.
    static QImage Keyed(const QImage &art, const QColor &key);

    // Relative paths with '/'; folders are made on the way. False on a
    // failed write, which the generator reports and exits non-zero for.
    bool SaveBmp(const std::string &relPath, const QImage &image);
    bool SavePng(const std::string &relPath, const QImage &image);
    // One true-colour frame with alpha, raw codec.
    bool SavePps(const std::string &relPath, const QImage &image);
    bool SaveBytes(const std::string &relPath, const std::string &bytes);
    std::string PathOf(const std::string &relPath) const;

    int GetFailures() const { return m_nFailures; }
    int GetFileCount() const { return m_nFiles; }

private:
    bool Record(bool bOk, const std::string &relPath);

    std::string m_outDir;
    int m_nFailures = 0;
    int m_nFiles = 0;
};

}  // namespace assets
