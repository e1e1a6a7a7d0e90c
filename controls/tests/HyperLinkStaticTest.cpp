/*
 * Drives a link label without showing it: properties are set directly and mouse events are handed
 * over with sendEvent, so hover, colour and click results come from the widget's own handlers.
 * Each test builds fresh widgets, but steps within a test build on the state left by earlier ones.
 */
#include "controls/CHyperLinkStatic.h"
#include "controls/PlainText.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(HyperLinkStaticTest, TakesTheLayoutTextAsTextAndTooltip)
{
    CHyperLinkStatic link;
    link.setText(QString::fromUtf8(u8"同意"));
    link.PreSubclassWindow();
    // The link text is held as GBK bytes, two per character here, while the tooltip is checked as
    // Unicode.
    EXPECT_EQ(link.GetLinkText(), "\xcd\xac\xd2\xe2");  // GBK
    EXPECT_EQ(link.toolTip(), MakePlainToolTip(QString::fromUtf8(u8"同意")));
    EXPECT_FALSE(link.font().underline());
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);

    CHyperLinkStatic named;
    named.setText("layout");
    // Text set before PreSubclassWindow wins over the layout text, so the tooltip shows "own".
    named.SetLinkText("own");
    named.PreSubclassWindow();
    EXPECT_EQ(named.toolTip(), MakePlainToolTip("own"));
}

TEST(HyperLinkStaticTest, ColoursFollowTheHoverAndTheHighlightAtTheCall)
{
    CHyperLinkStatic link;
    EXPECT_EQ(link.GetTextColour(), 0xEE0000u);
    link.SetColours(0x000000, 0x000000);
    link.resize(40, 12);
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&link, &enter);
    EXPECT_EQ(link.GetTextColour(), platform::GetSysColor(platform::COLOR_HIGHLIGHT));
    EXPECT_EQ(link.palette().color(QPalette::WindowText),
              platform::ColorrefToQColor(platform::GetSysColor(platform::COLOR_HIGHLIGHT)));

    // Dragging off the control ends the hover at once.
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 2), link.mapToGlobal(QPointF(60, 2)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    // x = 60 lies beyond the 40-wide control; no leave event is sent, so this move alone must end
    // the hover.
    QApplication::sendEvent(&link, &move);
    EXPECT_FALSE(link.IsHovering());
    EXPECT_EQ(link.GetTextColour(), 0x000000u);

    // A third colour replaces the system highlight as the hover colour.
    link.SetColours(0x000000, 0x000000, 0xFFFFFF);
    QApplication::sendEvent(&link, &enter);
    EXPECT_EQ(link.GetTextColour(), 0xFFFFFFu);
    link.SetLinkCursor(nullptr);
    EXPECT_EQ(link.cursor().shape(), Qt::ArrowCursor);
}

TEST(HyperLinkStaticTest, AClickInsideIsReported)
{
    CHyperLinkStatic link;
    link.resize(40, 12);
    QSignalSpy clicks(&link, &CHyperLinkStatic::clicked);
    for (QPointF point : {QPointF(5, 5), QPointF(80, 5)}) {
        QMouseEvent press(QEvent::MouseButtonPress, point, point, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, point, point, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&link, &press);
        QApplication::sendEvent(&link, &release);
    }
    // The count covers both rounds: (5, 5) is inside 40x12 and reports, (80, 5) is outside and
    // does not.
    EXPECT_EQ(clicks.count(), 1);
}
