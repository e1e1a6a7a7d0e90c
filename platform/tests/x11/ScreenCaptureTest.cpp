/*
 * Checks the screen capture end to end against a real X server. The first test puts a window of
 * known colour on the screen, captures to a JPEG file, reads the file back through ReadFile and
 * decodes it to sample points inside the window. The second gives a folder that does not exist and
 * checks the failure result and the message text. Both collect the messages in a local vector
 * through SetCaptureMessageBox.
 */
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "image/PixImage.h"
#include "platform/qt/ScreenCapture.h"

namespace {

// A file that cannot be opened gives an empty vector, so for the caller it looks the same as an
// empty file.
std::vector<uint8_t> ReadFile(const std::filesystem::path &path)
{
    std::vector<uint8_t> bytes;
    FILE *fp = std::fopen(path.c_str(), "rb");
    if (fp == nullptr)
        return bytes;
    uint8_t buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), fp)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(fp);
    return bytes;
}

// A window of one known colour on the X server; the screenshot of the root
// window, decoded back, shows that colour inside it.
TEST(ScreenCaptureTest, WindowOfKnownColourComesBackFromTheFile)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(30, 160, 220));
    window.setPalette(palette);
    window.setGeometry(40, 50, 160, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    // On a loaded machine the X server shows the fill a while after the
    // expose; wait for it before taking the shot.
    const QColor fill(30, 160, 220);
    // Grabs the window back from the server and samples its middle: (80, 60) in a window of 160 by
    // 120.
    auto showsFill = [&] { return window.screen()->grabWindow(window.winId()).toImage().pixelColor(80, 60) == fill; };
    QElapsedTimer timer;
    timer.start();
    while (!showsFill() && timer.elapsed() < 60000)
        QTest::qWait(20);
    ASSERT_TRUE(showsFill()) << "the window never showed its fill on the X server within 60 s";
    // The real position is asked for, since a window manager may not honour the requested 40, 50.
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));

    // The process id keeps test runs side by side from sharing a file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("mj_capture_test." + std::to_string(getpid()) + ".jpg");
    std::filesystem::remove(path);
    std::vector<std::string> boxes;
    SetCaptureMessageBox([&](const std::string &text) { boxes.push_back(text); });
    ASSERT_TRUE(CaptureScreenToJpeg(path.string(), 75));
    EXPECT_TRUE(boxes.empty());
    const std::vector<uint8_t> file = ReadFile(path);
    std::filesystem::remove(path);

    PixImage image;
    ASSERT_TRUE(image.Decode(file.data(), file.size(), PixType::Jpeg)) << image.GetLastError();
    const int32_t nHeight = static_cast<int32_t>(image.GetHeight());
    // Sixteen points, dx 20 to 110 and dy 20 to 80, all well inside the window's edges.
    for (int dy = 20; dy < 100; dy += 20) {
        for (int dx = 20; dx < 140; dx += 30) {
            SCOPED_TRACE(testing::Message() << dx << "," << dy);
            // Image rows are addressed from the bottom up here: on a screen 768 high, screen row
            // 70 is row 768 - 1 - 70 = 697.
            RGBQUAD c = image.GetPixelColor(origin.x() + dx, nHeight - 1 - (origin.y() + dy));
            // JPEG is lossy, so the channels are compared within 6 steps.
            EXPECT_NEAR(c.rgbRed, 30, 6);
            EXPECT_NEAR(c.rgbGreen, 160, 6);
            EXPECT_NEAR(c.rgbBlue, 220, 6);
        }
    }
    SetCaptureMessageBox(nullptr);
}

TEST(ScreenCaptureTest, UnwritableFolderGivesFalseAndTheBox)
{
    const std::string strPath = "/nonexistent-capture-folder/shot.jpg";
    std::vector<std::string> boxes;
    SetCaptureMessageBox([&](const std::string &text) { boxes.push_back(text); });
    EXPECT_FALSE(CaptureScreenToJpeg(strPath, 75));
    // Must stop the test on failure, because boxes[0] is read next.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "JpegFile :\nCan't open " + strPath + "\n");
    EXPECT_FALSE(std::filesystem::exists(strPath));
    SetCaptureMessageBox(nullptr);
}

}  // namespace
