// The table's screenshot on a real X server: the whole screen written as a
// JPEG under the program's temp folder, or, when that folder cannot be
// made, the writer's box and no chat line.
#include "../game/TableTestSupport.h"

#include "platform/qt/ScreenCapture.h"

#include <QGuiApplication>
#include <QImage>

#include <filesystem>
#include <fstream>

namespace {

// Fixes the clock and collects the writer's message boxes, so that a test can predict the file
// name and count the boxes.
class TableScreenshotX11Test : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        SetCaptureMessageBox([this](const std::string &text) { m_boxes.push_back(text); });
        // 5 March 2007, 09:05:03.
        Game().m_localTime.tm_year = 107;
        // Months count from 0 and years from 1900, so 2 is March and 107 is 2007.
        Game().m_localTime.tm_mon = 2;
        Game().m_localTime.tm_mday = 5;
        Game().m_localTime.tm_hour = 9;
        Game().m_localTime.tm_min = 5;
        Game().m_localTime.tm_sec = 3;
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is removed before the fixture goes away.
        SetCaptureMessageBox({});
        TableTest::TearDown();
    }
    // Month and hour are unpadded, while day, minute and second take two digits: 2007, 3, 05 and
    // then 9, 05, 03.
    std::string ShotPath() const { return m_dir.GetPath() + "temp/game_12_2007305_90503.jpg"; }
    std::vector<std::string> m_boxes;
};

TEST_F(TableScreenshotX11Test, WritesTheScreenAsADecodableJpeg)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    Game().SaveScreenshot();
    std::ifstream file(ShotPath(), std::ios::binary);
    char magic[2] {};
    // A JPEG starts with the bytes FF D8. If the file is missing the array stays zero and the
    // checks below fail.
    file.read(magic, 2);
    EXPECT_EQ(static_cast<unsigned char>(magic[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(magic[1]), 0xD8);
    const QImage image(QString::fromStdString(ShotPath()), "JPG");
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 0);
    EXPECT_GT(image.height(), 0);
    // Has to be an ASSERT, because the next line indexes the first chat line.
    ASSERT_EQ(m_window.m_chat.size(), 1u);
    EXPECT_NE(m_window.m_chat[0].find(ShotPath()), std::string::npos);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(TableScreenshotX11Test, UnwritableFolderWritesNothingAndNoLine)
{
    // A plain file takes the folder's name, so the folder cannot be created whatever rights the
    // user has. The temporary stream closes at the end of the statement, before the screenshot is
    // tried.
    std::ofstream(m_dir.GetPath() + "temp") << "not a folder";
    Game().SaveScreenshot();
    EXPECT_FALSE(std::filesystem::exists(ShotPath()));
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_window.m_chat.empty());
}

}  // namespace
