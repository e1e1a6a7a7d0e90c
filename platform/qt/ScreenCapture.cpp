/*
 * Grabs a pixmap, turns it into a bottom-up 32-bit DIB, has that converted to RGB and hands the
 * result to the JPEG writer. A step that fails ends the capture with false, and only a failed
 * write can bring up a message. The window to grab and the message function are process-wide state
 * without a lock, kept between captures and changed through the two setters.
 */
#include "platform/qt/ScreenCapture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <vector>

#include "image/JpegFile.h"
#include "platform/GbkText.h"

namespace {

// Becomes null by itself when the widget is destroyed, so a later grab falls back to the active
// window instead of using a dangling pointer.
QPointer<QWidget> g_pCaptureWindow;
CaptureMessageBoxFn g_fnMessageBox;

void ShowMessageBox(const std::string &strGbkText)
{
    if (g_fnMessageBox) {
        g_fnMessageBox(strGbkText);
        return;
    }
    QMessageBox box(QMessageBox::Information, QString(), QString::fromStdString(platform::GbkToUtf8(strGbkText)),
                    QMessageBox::Ok);
    // Keeps Qt from taking a text with angle brackets for rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QPixmap GrabScreen()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QScreen *pScreen = QGuiApplication::primaryScreen();
        return pScreen != nullptr ? pScreen->grabWindow(0) : QPixmap();
    }
    QWidget *pWindow = g_pCaptureWindow != nullptr ? g_pCaptureWindow.data() : QApplication::activeWindow();
    return pWindow != nullptr ? pWindow->grab() : QPixmap();
}

// The grab as a bottom-up 32-bit DIB: blue, green, red, unused per pixel,
// which is Format_RGB32's memory on a little-endian machine.
std::vector<uint8_t> ToBottomUpDib(const QImage &image)
{
    const size_t nStride = static_cast<size_t>(image.width()) * 4;
    std::vector<uint8_t> dib(nStride * static_cast<size_t>(image.height()));
    for (int r = 0; r < image.height(); ++r) {
        const uchar *pLine = image.constScanLine(image.height() - 1 - r);
        std::copy(pLine, pLine + nStride, dib.begin() + static_cast<long>(nStride * static_cast<size_t>(r)));
    }
    return dib;
}

}  // namespace

void SetCaptureWindow(QWidget *pWindow)
{
    g_pCaptureWindow = pWindow;
}

void SetCaptureMessageBox(CaptureMessageBoxFn fn)
{
    g_fnMessageBox = std::move(fn);
}

bool CaptureScreenToJpeg(const std::string &strPath, int nQuality)
{
    const QImage image = GrabScreen().toImage().convertToFormat(QImage::Format_RGB32);
    // A failed grab gives a null pixmap, which stays null through both conversions and is caught
    // here.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return false;
    const std::vector<uint8_t> dib = ToBottomUpDib(image);
    std::vector<uint8_t> rgb;
    const uint32_t dwWidth = static_cast<uint32_t>(image.width());
    const uint32_t dwHeight = static_cast<uint32_t>(image.height());
    if (!DibRowsToRgb(dib.data(), dib.size(), dwWidth, dwHeight, 32, rgb))
        return false;
    std::string strMessage;
    if (JpegFile::SaveRgbAsJpeg(strPath, rgb.data(), dwWidth, dwHeight, nQuality, &strMessage))
        return true;
    if (!strMessage.empty())
        ShowMessageBox(strMessage);
    return false;
}
