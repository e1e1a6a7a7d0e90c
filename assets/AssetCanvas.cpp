/*
 * Draws and encodes pictures and writes them below one output directory. Pictures start as 32-bit
 * ARGB images, take text through a font of one fixed family, and can have their transparency
 * flattened to a key colour. The save methods turn an image or ready bytes into a file image in
 * memory, write it in one go and pass the outcome to a shared tally of files and failures. A
 * failed save is reported on stderr and by its return value, and later saves can still go ahead.
 */
#include "assets/AssetCanvas.h"

#include "tools/pps-writer/PpsWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace assets {

namespace {

// The CJK face the program draws with at run time too.
constexpr const char *kFontFamily = "WenQuanYi Micro Hei";

// Creates missing parent directories first; if that fails, the open fails too and reports it. A
// write that takes fewer bytes than given counts as failure.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

// An empty array means the encoder failed, which the BMP and PNG savers test before they touch the
// disk.
QByteArray Encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return {};
    return bytes;
}

// Lowest byte first: 0x0102 in two bytes gives 02 01. Bytes above nBytes are dropped, and nBytes
// may be at most 4, the width of the value.
void PutLe(std::string &out, uint32_t value, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string EncodeIcon(const QImage &source)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const uint32_t w = static_cast<uint32_t>(image.width()), h = static_cast<uint32_t>(image.height());
    // The one-bit mask's rows are padded to 32 bits: a width of 48 gives (79 / 32) * 4 = 8 bytes.
    const uint32_t nMaskStride = ((w + 31) / 32) * 4;
    const uint32_t nBytes = 40 + w * h * 4 + nMaskStride * h;
    std::string out;
    PutLe(out, 0, 2), PutLe(out, 1, 2), PutLe(out, 1, 2);  // icon directory
    // A side of 256 is stored as 0, which the icon format reads as 256.
    PutLe(out, w & 0xFF, 1), PutLe(out, h & 0xFF, 1), PutLe(out, 0, 2), PutLe(out, 1, 2), PutLe(out, 32, 2);
    // The pixel data starts at 22, after the 6-byte directory and its one 16-byte entry.
    PutLe(out, nBytes, 4), PutLe(out, 22, 4);
    // The header's height covers the colour rows and the mask rows together, hence twice the
    // picture's.
    PutLe(out, 40, 4), PutLe(out, w, 4), PutLe(out, h * 2, 4), PutLe(out, 1, 2), PutLe(out, 32, 2);
    for (int i = 0; i < 6; ++i)
        PutLe(out, 0, 4);
    // Bitmap rows in an icon run from the bottom up.
    for (int y = static_cast<int>(h) - 1; y >= 0; --y) {
        for (uint32_t x = 0; x < w; ++x) {
            QRgb rgb = image.pixel(static_cast<int>(x), y);
            // Alpha is written as 255 whatever the source has, so the icon is opaque throughout.
            PutLe(out, qBlue(rgb), 1), PutLe(out, qGreen(rgb), 1), PutLe(out, qRed(rgb), 1), PutLe(out, 255, 1);
        }
    }
    out.append(static_cast<size_t>(nMaskStride) * h, '\0');
    return out;
}

AssetCanvas::AssetCanvas(std::string outDir) : m_outDir(std::move(outDir))
{
    // An empty directory stays empty, which leaves paths relative to the working directory instead
    // of the root.
    if (!m_outDir.empty() && m_outDir.back() != '/')
        m_outDir += '/';
}

QImage AssetCanvas::MakeImage(int nWidth, int nHeight, const QColor &fill)
{
    QImage image(nWidth, nHeight, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

QFont AssetCanvas::Font(int nPixelSize, bool bBold, bool bFlat)
{
    QFont font(kFontFamily);
    font.setPixelSize(nPixelSize);
    font.setBold(bBold);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Flat text has no blended edge pixels, only the pen's colour.
    font.setStyleStrategy(bFlat ? QFont::NoAntialias : QFont::PreferAntialias);
    return font;
}

void AssetCanvas::DrawCentred(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
                              const QColor &color)
{
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, text);
}

QImage AssetCanvas::Keyed(const QImage &art, const QColor &key)
{
    QImage image = art.convertToFormat(QImage::Format_ARGB32);
    const QRgb keyRgb = key.rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto *pRow = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Alpha 127 becomes the key, 128 keeps its colour and turns opaque, so no half-transparent
        // pixel is left.
        for (int x = 0; x < image.width(); ++x)
            pRow[x] = qAlpha(pRow[x]) < 128 ? keyRgb : (pRow[x] | 0xFF000000u);
    }
    return image;
}

std::string AssetCanvas::PathOf(const std::string &relPath) const { return m_outDir + relPath; }

bool AssetCanvas::Record(bool bOk, const std::string &relPath)
{
    // Failures count here too, so this is the number of attempts.
    ++m_nFiles;
    if (!bOk) {
        ++m_nFailures;
        std::fprintf(stderr, "mjassets: cannot write %s\n", PathOf(relPath).c_str());
    }
    return bOk;
}

bool AssetCanvas::SaveBmp(const std::string &relPath, const QImage &image)
{
    // RGB888 has no alpha channel; transparency has to be turned into a key colour beforehand.
    QByteArray bytes = Encode(image.convertToFormat(QImage::Format_RGB888), "BMP");
    return Record(!bytes.isEmpty() && WriteFile(QString::fromStdString(PathOf(relPath)), bytes), relPath);
}

bool AssetCanvas::SavePng(const std::string &relPath, const QImage &image)
{
    QByteArray bytes = Encode(image.convertToFormat(QImage::Format_ARGB32), "PNG");
    return Record(!bytes.isEmpty() && WriteFile(QString::fromStdString(PathOf(relPath)), bytes), relPath);
}

bool AssetCanvas::SavePps(const std::string &relPath, const QImage &image)
{
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    ppswriter::PpsImage pps;
    pps.nCodec = 1;
    pps.dwFlags = 8;
    pps.wWidth = static_cast<uint16_t>(argb.width());
    pps.wHeight = static_cast<uint16_t>(argb.height());
    std::vector<uint8_t> pixels;
    // Widened before multiplying, so the product is not computed in int.
    pixels.reserve(static_cast<size_t>(argb.width()) * argb.height() * 4);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            QRgb rgb = argb.pixel(x, y);
            pixels.insert(pixels.end(), {static_cast<uint8_t>(qBlue(rgb)), static_cast<uint8_t>(qGreen(rgb)),
                                         static_cast<uint8_t>(qRed(rgb)), static_cast<uint8_t>(qAlpha(rgb))});
        }
    }
    pps.frames.push_back(ppswriter::MakeFrame(4, 0, std::move(pixels)));
    std::vector<uint8_t> bytes = ppswriter::WritePps(pps);
    QByteArray data(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    return Record(WriteFile(QString::fromStdString(PathOf(relPath)), data), relPath);
}

bool AssetCanvas::SaveBytes(const std::string &relPath, const std::string &bytes)
{
    // The length comes from the string, so zero bytes inside binary data are kept.
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return Record(WriteFile(QString::fromStdString(PathOf(relPath)), data), relPath);
}

}  // namespace assets
