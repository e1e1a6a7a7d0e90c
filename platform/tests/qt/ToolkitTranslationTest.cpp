#include "platform/qt/ToolkitTranslation.h"

#include "platform/testing/TempDir.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace platform {
namespace {

bool HasChinese(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

// The first item with a text of a standard context menu.
QString FirstItemText(QMenu &menu)
{
    for (const QAction *pAction : menu.actions())
        if (!pAction->isSeparator())
            return pAction->text();
    return {};
}

// Without a readable catalogue Qt's English stays; with Debian's, the
// standard menus of a read-only text view and of a text field (the chat
// pane's text and input) read in Chinese, until the guard goes.
TEST(ToolkitTranslationTest, StandardMenusReadInTheProgramsLanguageWhileTheGuardLives)
{
    testing::TempDir empty;
    EXPECT_FALSE(InstallToolkitTranslation(empty.GetPath()));
    QTextEdit text;
    text.setReadOnly(true);
    text.setPlainText("line");
    text.selectAll();
    QLineEdit input("line");
    const auto firstItems = [&] {
        std::vector<QString> items;
        for (QMenu *pMenu : {text.createStandardContextMenu(), input.createStandardContextMenu()}) {
            std::unique_ptr<QMenu> menu(pMenu);
            items.push_back(FirstItemText(*menu));
        }
        return items;
    };
    for (const QString &item : firstItems())
        EXPECT_FALSE(HasChinese(item)) << item.toStdString();
    {
        const ToolkitTranslationGuard translation = InstallToolkitTranslation();
        ASSERT_TRUE(translation) << "qtbase_" << kProgramLocale << ".qm in " << kToolkitTranslationDir;
        for (const QString &item : firstItems())
            EXPECT_TRUE(HasChinese(item)) << item.toStdString();
    }
    for (const QString &item : firstItems())
        EXPECT_FALSE(HasChinese(item)) << item.toStdString();
}

}  // namespace
}  // namespace platform
