// The Qt test main's check of what labels, message boxes and tooltips show:
// text in any format but plain text fails the test that shows it.
#include "platform/qt/testing/PlainTextShowCheck.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QToolTip>
#include <QWidget>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace platform::testing {
namespace {

// Under Qt::AutoText a string with tags like these is taken as rich text, while under
// Qt::PlainText the same characters are shown as they stand, so one string serves rows that pass
// and rows that fail.
const QString kMarkup = QStringLiteral("<b>x</b><img src=\"/etc/passwd\">");

// Each row shows one widget while failures are intercepted, then compares whether there were any
// with bFails. An expected failure therefore ends up in the row's own array and does not fail this
// test.
TEST(PlainTextShowCheckTest, ALabelBoxOrTooltipShownWithTextNotPlainFailsTheTest)
{
    struct Row {
        const char *pszName;
        // Shows it; what it returns goes once the row is checked.
        std::function<std::unique_ptr<QWidget>()> show;
        bool bFails;
    };
    const auto label = [](const QString &text, Qt::TextFormat eFormat) {
        auto pLabel = std::make_unique<QLabel>();
        pLabel->setTextFormat(eFormat);
        pLabel->setText(text);
        pLabel->show();
        return std::unique_ptr<QWidget>(std::move(pLabel));
    };
    const auto box = [](Qt::TextFormat eFormat) {
        auto pBox = std::make_unique<QMessageBox>(QMessageBox::Information, "title", kMarkup);
        pBox->setTextFormat(eFormat);
        pBox->show();
        return std::unique_ptr<QWidget>(std::move(pBox));
    };
    // The row gets the anchor back, not the tip: the tip is a window of Qt's own, which the loop
    // hides through QToolTip::hideText().
    const auto tip = [](const QString &text) {
        auto pAnchor = std::make_unique<QWidget>();
        pAnchor->show();
        QToolTip::showText(QPoint(10, 10), text, pAnchor.get());
        return pAnchor;
    };
    // Labels and boxes are judged by their format, so "words" under Qt::AutoText fails without a
    // single tag in it. Tooltips take no format, so there the text decides: words and escaped text
    // in a paragraph pass, kMarkup does not.
    const Row rows[] = {
        {"a plain label of markup", [&] { return label(kMarkup, Qt::PlainText); }, false},
        {"a guessing label of markup", [&] { return label(kMarkup, Qt::AutoText); }, true},
        {"a guessing label of words", [&] { return label("words", Qt::AutoText); }, true},
        {"a rich label", [&] { return label("words", Qt::RichText); }, true},
        {"a picture without text",
         [] {
             // The format stays at QLabel's default, Qt::AutoText, yet no failure is expected,
             // because the label has no text to interpret.
             auto pLabel = std::make_unique<QLabel>();
             QPixmap picture(4, 4);
             picture.fill(Qt::red);
             pLabel->setPixmap(picture);
             pLabel->show();
             return std::unique_ptr<QWidget>(std::move(pLabel));
         },
         false},
        {"a plain message box of markup", [&] { return box(Qt::PlainText); }, false},
        {"a guessing message box of markup", [&] { return box(Qt::AutoText); }, true},
        {"a tooltip of words", [&] { return tip("words"); }, false},
        {"a tooltip of escaped text in a paragraph",
         [&] { return tip("<p style=\"white-space:pre-wrap\">&lt;b&gt;x&lt;/b&gt;</p>"); }, false},
        {"a tooltip of markup", [&] { return tip(kMarkup); }, true},
    };
    PlainTextShowCheck check;
    // A filter on the application sees the events of every widget, so the rows need not know about
    // the check. The loop has no ASSERT that could return early and skip the removal at the end.
    qApp->installEventFilter(&check);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        ::testing::TestPartResultArray failures;
        // Declared outside the reporter's scope so that the widget lives until its row has been
        // checked.
        std::unique_ptr<QWidget> pShown;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
            pShown = row.show();
            QToolTip::hideText();
        }
        // The test main's own check, when it has one, reports it as well.
        EXPECT_EQ(failures.size() > 0, row.bFails);
        // The text is compared too, so that some other failure caught on the way cannot pass for
        // the check's own.
        for (int i = 0; i < failures.size(); ++i)
            EXPECT_NE(std::string(failures.GetTestPartResult(i).message()).find("was shown"), std::string::npos)
                << failures.GetTestPartResult(i).message();
    }
    qApp->removeEventFilter(&check);
}

}  // namespace
}  // namespace platform::testing
