/*
 * Drives CImageButton with made-up mouse, enter and leave events and reads the outcome from its
 * getters, the clicked signal and the pixels of a grabbed image. Colours, the grey copy and the
 * choice of icon come first, then clicks, the check state and focus. Events go through
 * QApplication::sendEvent, which returns once the button has handled them, so an expectation can
 * follow at once.
 */
#include "controls/CImageButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

using platform::COLORREF;
using platform::RGB;

namespace {

QImage MakeSolidIcon(QColor colour)
{
    QImage icon(4, 4, QImage::Format_ARGB32);
    icon.fill(colour);
    return icon;
}

// grab() renders the widget into a pixmap even if it was never shown, so the colour tests need no
// window. The point counts image pixels, which match widget coordinates at a device pixel ratio of
// 1.
QColor PixelAt(CImageButton &button, QPoint point)
{
    return button.grab().toImage().pixelColor(point);
}

void SendMouse(QWidget &widget, QEvent::Type type)
{
    QPointF point(5, 5);
    // These are the buttons still held after the event: a release names the left button as its
    // cause but holds none.
    Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, widget.mapToGlobal(point), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void SendEnter(QWidget &widget)
{
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), widget.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&widget, &event);
}

}  // namespace

TEST(ImageButtonTest, ColourSlotsAndOffsets)
{
    CImageButton button;
    EXPECT_EQ(button.GetColor(0), platform::GetSysColor(platform::COLOR_BTNFACE));
    EXPECT_EQ(button.GetColor(5), platform::GetSysColor(platform::COLOR_BTNTEXT));
    EXPECT_EQ(button.SetColor(6, 1), CImageButton::kBadIndex);

    // One shift serves all three channels, cut short where the first of them meets 0 or 255: 0xF0
    // is 240, so +40 becomes +15, and a darkest channel of 0x10 turns -40 into -16. A refused
    // offset leaves the colour as it was. For index 6 the SetColor in the loop is refused too, and
    // GetColor answers 0.
    struct Row {
        const char *name;
        int nIndex;
        COLORREF crStart;
        int nOffset;
        int nResult;
        COLORREF crEnd;
    } rows[] = {
        {"+40 on F0F0F0 adds 15", 0, 0xF0F0F0, 40, 0, 0xFFFFFF},
        {"-40 shrinks to the darkest channel", 2, RGB(0x30, 0x20, 0x10), -40, 0, RGB(0x20, 0x10, 0x00)},
        {"-255 on white", 4, 0xFFFFFF, -255, 0, 0x000000},
        {"+256 is refused", 1, 0x101010, 256, CImageButton::kBadOffset, 0x101010},
        {"-300 is refused", 1, 0x101010, -300, CImageButton::kBadOffset, 0x101010},
        {"index 6 is refused", 6, 0, 10, CImageButton::kBadIndex, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        button.SetColor(row.nIndex, row.crStart, false);
        EXPECT_EQ(button.OffsetColor(row.nIndex, row.nOffset, false), row.nResult);
        EXPECT_EQ(button.GetColor(row.nIndex), row.crEnd);
    }
}

TEST(ImageButtonTest, GreyCopyTurnsNonZeroPixelsGreyAndKeepsAlpha)
{
    QImage icon(3, 1, QImage::Format_ARGB32);
    icon.setPixel(0, 0, qRgba(10, 200, 30, 255));
    icon.setPixel(1, 0, qRgba(0, 0, 0, 0));  // transparent black stays as it is
    icon.setPixel(2, 0, qRgba(255, 0, 0, 128));
    QImage grey = CImageButton::MakeGreyCopy(icon);
    EXPECT_EQ(grey.pixel(0, 0), qRgba(123, 123, 123, 255));  // 2.99 + 117.4 + 3.42, truncated
    EXPECT_EQ(grey.pixel(1, 0), qRgba(0, 0, 0, 0));
    // 0.299 * 255 is 76.2, so pure red becomes 76; the alpha of 128 plays no part in the sum.
    EXPECT_EQ(grey.pixel(2, 0), qRgba(76, 76, 76, 128));
}

TEST(ImageButtonTest, FaceAndIconFollowHoverAndRestIcons)
{
    CImageButton button;
    button.resize(20, 20);
    button.SetColor(CImageButton::kColorRestBack, RGB(0, 0, 255), false);
    button.SetColor(CImageButton::kColorActiveBack, RGB(0, 255, 0), false);
    const QPoint face(1, 1);
    const QPoint icon(9, 9);  // a 4x4 icon centred in 20x20 covers 8..11
    EXPECT_EQ(PixelAt(button, face), QColor(0, 0, 255));

    // Only an "in" icon: it shows at rest too.
    ASSERT_EQ(button.SetIcons(MakeSolidIcon(Qt::red), CImageButton::RestIcon::None), 0);
    EXPECT_EQ(PixelAt(button, icon), QColor(Qt::red));

    // A grey copy at rest, the coloured icon under the pointer.
    ASSERT_EQ(button.SetIcons(MakeSolidIcon(Qt::red), CImageButton::RestIcon::GreyCopy), 0);
    EXPECT_EQ(PixelAt(button, icon), QColor(76, 76, 76));
    SendEnter(button);
    EXPECT_TRUE(button.IsHovering());
    EXPECT_EQ(PixelAt(button, icon), QColor(Qt::red));
    EXPECT_EQ(PixelAt(button, face), QColor(0, 255, 0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(PixelAt(button, face), QColor(0, 0, 255));

    // A null image gives the error code, and the red icon set before is gone afterwards.
    EXPECT_EQ(button.SetIcons(QImage(), CImageButton::RestIcon::None), CImageButton::kNoIconInfo);
    EXPECT_TRUE(button.GetIcon(0).isNull());
}

TEST(ImageButtonTest, DoubleClickIsTwoClicksAndCheckModeEndsWhereItBegan)
{
    for (CImageButton::Kind eKind : {CImageButton::Kind::Push, CImageButton::Kind::CheckBox}) {
        CImageButton button(nullptr, eKind);
        button.resize(20, 20);
        QSignalSpy clicks(&button, &QAbstractButton::clicked);
        // The order a double click arrives in on the system's message loop.
        SendMouse(button, QEvent::MouseButtonPress);
        SendMouse(button, QEvent::MouseButtonRelease);
        EXPECT_EQ(button.GetCheck(), eKind == CImageButton::Kind::CheckBox ? 1 : 0);
        // The second press arrives as a double-click event; the count reaches 2 only if the button
        // takes it as a press.
        SendMouse(button, QEvent::MouseButtonDblClick);
        SendMouse(button, QEvent::MouseButtonRelease);
        EXPECT_EQ(clicks.count(), 2);
        EXPECT_EQ(button.GetCheck(), 0);
    }
}

TEST(ImageButtonTest, SetCheckOnlyInCheckMode)
{
    CImageButton push;
    push.SetCheck(1);
    EXPECT_EQ(push.GetCheck(), 0);
    CImageButton check(nullptr, CImageButton::Kind::CheckBox);
    // 1 and 2 both read back as 1, and 3 as 0. The 3 also clears the state, so the round with 2
    // starts unchecked.
    for (int nState : {1, 2}) {
        check.SetCheck(nState);
        EXPECT_EQ(check.GetCheck(), 1);
        check.SetCheck(3);
        EXPECT_EQ(check.GetCheck(), 0);
    }
}

TEST(ImageButtonTest, DisablingTheFocusedButtonMovesFocusOnAndEndsTheHover)
{
    QWidget dialog;
    auto *pFirst = new CImageButton(&dialog);
    auto *pSecond = new CImageButton(&dialog);
    pSecond->move(30, 0);
    dialog.show();
    // A widget has focus only in the active window, so the dialog is activated before setFocus.
    QApplication::setActiveWindow(&dialog);
    pFirst->setFocus();
    ASSERT_TRUE(pFirst->hasFocus());
    SendEnter(*pFirst);
    // No Leave event is sent here, so the disabling itself has to end the hover.
    pFirst->setEnabled(false);
    EXPECT_TRUE(pSecond->hasFocus());
    EXPECT_FALSE(pFirst->IsHovering());
}
