// The Qt test main's listener: what a test leaves behind fails that test and
// is removed; what was there before, or went before the test ended, is not
// the test's.
#include "platform/qt/ToolkitTranslation.h"
#include "platform/qt/testing/TestLeftoverListener.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QTranslator>
#include <QWidget>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::testing {
namespace {

// The lookup goes through the installed translators and gives back the source text when none has
// an entry, so a result other than "&Undo" shows that a translation is in effect.
QString UndoText()
{
    return QCoreApplication::translate("QLineEdit", "&Undo");
}

// The test calls the listener's steps itself: a fresh listener notes what exists, the row leaves
// something behind, and RemoveLeftovers() reports and removes it while failures are intercepted.
TEST(TestLeftoverListenerTest, ALeftWindowOrInstalledTranslatorFailsTheTestAndIsRemoved)
{
    // There before the test: never the test's to remove.
    QWidget before;
    before.show();
    struct Row {
        const char *pszName;
        // Makes what the test leaves; returns what must be gone afterwards.
        std::function<std::vector<QPointer<QObject>>()> leave;
        // One entry for each expected failure, in the order they are reported; an empty list means
        // that none may come.
        std::vector<std::string> failures;  // a part of each failure's text
    };
    const Row rows[] = {
        {"nothing", [] { return std::vector<QPointer<QObject>> {}; }, {}},
        {"a shown window",
         [] {
             auto *pWindow = new QWidget;
             pWindow->setObjectName("stale popup");
             pWindow->show();
             return std::vector<QPointer<QObject>> {pWindow};
         },
         {"QWidget named \"stale popup\", shown"}},
        {"a hidden dialog of a window made before, and its own child window",
         [&before] {
             // Two windows are left but one failure is expected: the inner one is the dialog's
             // child and is destroyed with it. The dialog was never shown, so being hidden does
             // not excuse it.
             auto *pDialog = new QDialog(&before);
             auto *pInner = new QWidget(pDialog, Qt::Window);
             return std::vector<QPointer<QObject>> {pDialog, pInner};
         },
         {"QDialog"}},
        {"a window handed to deleteLater", [] {
             auto *pWindow = new QWidget;
             pWindow->show();
             // The deletion is only queued here, and the row does not turn the event loop. The
             // window must still be gone after RemoveLeftovers(), without a failure.
             pWindow->deleteLater();
             return std::vector<QPointer<QObject>> {pWindow};
         },
         {}},
        {"an installed translator the application owns",
         [] {
             // With the application as its parent, the translator would outlive the test if nobody
             // removed it.
             auto *pTranslator = new QTranslator(QCoreApplication::instance());
             const QString strFile = QStringLiteral("qtbase_") + QString::fromLatin1(kProgramLocale);
             EXPECT_TRUE(pTranslator->load(strFile, QString::fromLatin1(kToolkitTranslationDir)));
             EXPECT_TRUE(QCoreApplication::installTranslator(pTranslator));
             // Shows that the translation took effect; otherwise the comparison with "&Undo" after
             // the removal would prove nothing.
             EXPECT_NE(UndoText(), QStringLiteral("&Undo"));
             return std::vector<QPointer<QObject>> {pTranslator};
         },
         {"left a translator installed"}},
        {"a translator installed through its guard and let go",
         [] {
             // The returned guard is a temporary that dies at the end of this statement and takes
             // the translator with it, so nothing is left to report.
             EXPECT_TRUE(InstallToolkitTranslation());
             return std::vector<QPointer<QObject>> {};
         },
         {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        TestLeftoverListener listener;
        listener.NoteWhatIsThere();
        // A QPointer turns null when its object is destroyed, so the removal can be checked
        // afterwards without touching a dead object.
        const std::vector<QPointer<QObject>> left = row.leave();
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            listener.RemoveLeftovers();
        }
        // Must be an ASSERT: the loop below uses the failure's index to read row.failures, which
        // has to be as long.
        ASSERT_EQ(failures.size(), int(row.failures.size()));
        for (int i = 0; i < failures.size(); ++i)
            EXPECT_NE(std::string(failures.GetTestPartResult(i).message()).find(row.failures[size_t(i)]),
                      std::string::npos)
                << failures.GetTestPartResult(i).message();
        for (const QPointer<QObject> &pObject : left)
            EXPECT_TRUE(pObject.isNull()) << pObject->metaObject()->className();
        EXPECT_EQ(UndoText(), QStringLiteral("&Undo"));
        EXPECT_TRUE(before.isVisible());
    }
}

}  // namespace
}  // namespace platform::testing
