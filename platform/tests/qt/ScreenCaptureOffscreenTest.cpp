/*
 * Captures to a JPEG file with and without a registered window, then reads the file back through
 * PixImage to compare its width and the colour at its centre.
 */
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "image/PixImage.h"
#include "platform/qt/ScreenCapture.h"

namespace {

// Off xcb there is no desktop to grab: the registered window is taken, and
// without one nothing is written.
TEST(ScreenCaptureOffscreenTest, GrabsTheRegisteredWindowOrWritesNothing)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "mj_capture_offscreen.jpg";
    // A file left by an earlier run would make the check that nothing was written fail.
    std::filesystem::remove(path);
    SetCaptureWindow(nullptr);
    EXPECT_FALSE(CaptureScreenToJpeg(path.string(), 75));
    EXPECT_FALSE(std::filesystem::exists(path));

    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(200, 40, 90));
    window.setPalette(palette);
    window.resize(64, 48);
    SetCaptureWindow(&window);
    ASSERT_TRUE(CaptureScreenToJpeg(path.string(), 75));
    // The registration is taken back before the window, a local, is destroyed.
    SetCaptureWindow(nullptr);

    std::vector<uint8_t> file(std::filesystem::file_size(path));
    FILE *fp = std::fopen(path.c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    // Cut to the bytes really read, so the decoder is not given a tail of zeros after a short
    // read.
    file.resize(std::fread(file.data(), 1, file.size(), fp));
    std::fclose(fp);
    std::filesystem::remove(path);
    PixImage image;
    ASSERT_TRUE(image.Decode(file.data(), file.size(), PixType::Jpeg));
    EXPECT_EQ(image.GetWidth(), 64u);
    RGBQUAD c = image.GetPixelColor(32, 24);
    // JPEG is lossy, so each channel may be off by up to 6.
    EXPECT_NEAR(c.rgbRed, 200, 6);
    EXPECT_NEAR(c.rgbGreen, 40, 6);
    EXPECT_NEAR(c.rgbBlue, 90, 6);
}

}  // namespace
