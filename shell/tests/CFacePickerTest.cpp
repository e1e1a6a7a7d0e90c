/*
 * Fills temporary folders with face pictures and stray files, lets the picker build its buttons
 * from them, and checks which faces it takes, where they lie and what a click sends. The folder is
 * set before Create, which returns the number of faces; buttons, tooltips and size are read after
 * it. A picked face travels as the wParam of a message to the owner's handle, where a recording
 * target collects it.
 */
#include "shell/CFacePicker.h"

#include "controls/CImageButton.h"
#include "controls/PlainText.h"
#include "platform/GbkText.h"
#include "platform/testing/TempDir.h"
#include "shell/ShellMessages.h"
#include "tools/hall-standin/HallStandinFiles.h"

#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Records the faces the picker sends.
class FaceOwner : public platform::MessageTarget {
public:
    std::vector<int> faces;
    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM,
                                std::unique_ptr<platform::MessagePayload>) override
    {
        if (message == WM_GAME_FACESELECTED)
            faces.push_back(static_cast<int>(wParam));
        return 0;
    }
};

void WriteBmp(const platform::testing::TempDir &dir, const std::string &strName)
{
    std::vector<uint8_t> bmp = MakeBmp(20, 20, 0xFFFFFF, 0x0000FF);
    dir.Write(strName, std::string_view(reinterpret_cast<const char *>(bmp.data()), bmp.size()));
}

TEST(CFacePicker, FacesOfTheFolderInNameOrder)
{
    platform::testing::TempDir dir;
    // Only 1, 2, 10 and 300 count: abc is no number, and 0 is left out although its picture is as
    // good as the others.
    for (const char *name : {"1.bmp", "2.bmp", "10.bmp", "abc.bmp", "0.bmp", "300.bmp"})
        WriteBmp(dir, name);
    dir.Write("5.bmp", "not a bitmap");
    dir.Write("7.txt", "not a face");
    dir.Write("face.ini", "[Remark]\r\n1=" + platform::Gbk(u8"微笑") + "\r\n");
    // Hall files may be installed read-only; they count all the same.
    std::filesystem::permissions(dir.GetPath() + "2.bmp", std::filesystem::perms::owner_read);

    FaceOwner owner;
    CFacePicker picker;
    picker.SetFolder(dir.GetPath());
    picker.SetOwner(owner.GetHandle());
    EXPECT_EQ(picker.Create(), 4);

    std::vector<int> faces;
    for (int i = 0; i < picker.GetFaceCount(); ++i)
        faces.push_back(picker.GetButtonFace(i));
    // The order is that of the names as text, so 10 comes before 2.
    EXPECT_EQ(faces, (std::vector<int>{1, 10, 2, 300}));
    EXPECT_EQ(picker.GetButton(1)->geometry(), QRect(24, 0, 24, 24));
    EXPECT_EQ(picker.GetButton(0)->toolTip(), MakePlainToolTip(QString::fromUtf8(u8"微笑")));
    // Button 1 holds face 10, which has no entry in face.ini and so gets no tooltip.
    EXPECT_EQ(picker.GetButton(1)->toolTip(), "");
    EXPECT_EQ(picker.GetButton(0)->GetIcon(0).size(), QSize(20, 20));
    EXPECT_EQ(picker.GetButton(0)->GetIcon(0).pixel(0, 0), 0u);  // white is the mask
    int nWidth = 0;
    int nHeight = 0;
    picker.GetSize(nWidth, nHeight);
    EXPECT_EQ(nWidth, 240);
    EXPECT_EQ(nHeight, 24);

    picker.show();
    // Button 2 holds face 2 because of the text order. A pick also hides the picker, which is why
    // it is shown again below.
    QTest::mouseClick(picker.GetButton(2), Qt::LeftButton);
    EXPECT_EQ(owner.faces, std::vector<int>{2});
    EXPECT_FALSE(picker.isVisible());

    picker.show();
    picker.GetButton(3)->click();  // face 300 is above the grid's ids
    EXPECT_EQ(owner.faces, std::vector<int>{2});
}

TEST(CFacePicker, RowsOfTenAndAnEmptyFolder)
{
    platform::testing::TempDir dir;
    for (int n = 1; n <= 11; ++n)
        WriteBmp(dir, std::to_string(n) + ".bmp");
    CFacePicker picker;
    picker.SetFolder(dir.GetPath());
    EXPECT_EQ(picker.Create(), 11);
    int nWidth = 0;
    int nHeight = 0;
    picker.GetSize(nWidth, nHeight);
    // The width is ten cells of 24 pixels however few faces there are; only the height follows the
    // rows. Eleven faces need two rows, 48 pixels, and button 10 starts the second one at (0, 24).
    EXPECT_EQ(nWidth, 240);
    EXPECT_EQ(nHeight, 48);
    EXPECT_EQ(picker.GetButton(10)->geometry().topLeft(), QPoint(0, 24));

    platform::testing::TempDir empty;
    CFacePicker none;
    none.SetFolder(empty.GetPath());
    EXPECT_EQ(none.Create(), 0);
    none.GetSize(nWidth, nHeight);
    EXPECT_EQ(nWidth, 240);
    // No faces means no rows, so the height is 0 rather than one empty row.
    EXPECT_EQ(nHeight, 0);
}

}  // namespace
