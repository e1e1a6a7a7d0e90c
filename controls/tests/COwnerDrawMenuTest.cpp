/*
 * Drives COwnerDrawMenu from loading to drawing. A resource number or a text description becomes a
 * tree of item records, which the tests reach through GetSubMenu and GetItemRecord, edit by
 * command or by position, and then turn into a CMenuPopup or paint with DrawMenuItem. The resource
 * directory is static state shared by all menus, so the fixture sets it before each test and
 * resets it afterwards. Where a test builds a popup, the edits come first, because the actions are
 * made from the records.
 */
#include "controls/COwnerDrawMenu.h"

#include "controls/CMenuPopup.h"
#include "controls/MenuDescription.h"
#include "controls/MenuFlags.h"
#include "controls/testing/FakeMenuTracker.h"
#include "platform/GbkText.h"
#include "platform/ProgramPaths.h"

#include <QAction>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using platform::COLORREF;
using platform::Gbk;

// LoadMenu finds a numbered menu through the static resource directory, so a test that calls it
// has to use this fixture. Menus loaded from a description string don't depend on that directory.
class COwnerDrawMenuTest : public ::testing::Test {
protected:
    void SetUp() override { COwnerDrawMenu::SetResourceDir(std::string(MJ_RES_DIR) + "menu/"); }
    // Without this reset the directory would leak into whichever test runs next in the same
    // process.
    void TearDown() override { COwnerDrawMenu::SetResourceDir({}); }
};

// Gives a marker text for a position without a record, so a wrong position shows up as a failed
// comparison and not as a null dereference.
QString TextAt(const COwnerDrawMenu &menu, int nPosition)
{
    const MenuItemRecord *pRecord = menu.GetItemRecord(nPosition);
    return pRecord == nullptr ? QString("<none>") : pRecord->strText;
}

// The value for a missing record lies above 65535, the largest id a description accepts, so it
// can't be mistaken for a loaded command.
uint32_t IdAt(const COwnerDrawMenu &menu, int nPosition)
{
    const MenuItemRecord *pRecord = menu.GetItemRecord(nPosition);
    return pRecord == nullptr ? 0xFFFFFFFF : pRecord->nCommandId;
}

// A new QPixmap has undefined contents; the fill gives it one known colour that a test can look
// for after scaling.
QPixmap MakeIcon(QColor color)
{
    QPixmap icon(16, 16);
    icon.fill(color);
    return icon;
}

TEST_F(COwnerDrawMenuTest, PlayerListMenuLoadsWithOwnerDrawnItemsInsideItsPopup)
{
    COwnerDrawMenu menu;
    ASSERT_TRUE(menu.LoadMenu(130));
    ASSERT_EQ(menu.GetMenuItemCount(), 1);
    EXPECT_EQ(TextAt(menu, 0), "playerlist");
    EXPECT_EQ(menu.GetItemRecord(0)->nFlags & MF_OWNERDRAW, 0u);  // top level shows plain text
    COwnerDrawMenu *pList = menu.GetSubMenu(0);
    ASSERT_NE(pList, nullptr);

    // The expected commands in menu order, where 0 stands for a separator. The loop checks this
    // both ways: a separator must have id 0, and an item with id 0 must be a separator.
    const uint32_t ids[] = {1900, 0, 1901, 0, 1902, 1903, 1904, 0, 1906, 0, 1905};
    ASSERT_EQ(pList->GetMenuItemCount(), 11);
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        const MenuItemRecord *pRecord = pList->GetItemRecord(i);
        EXPECT_EQ(pRecord->nCommandId, ids[i]);
        EXPECT_EQ((pRecord->nFlags & MF_SEPARATOR) != 0, ids[i] == 0);
        EXPECT_TRUE(pRecord->nFlags & MF_OWNERDRAW);
        // The end marker belongs to the menu template's layout and must not remain in the flags of
        // a loaded record, not even in the last one.
        EXPECT_EQ(pRecord->nFlags & MF_END, 0u);
    }
    EXPECT_EQ(TextAt(*pList, 2), QString::fromUtf8(u8"详细信息"));
    // The top level has one item, so position 1 is past the end and gives null.
    EXPECT_EQ(menu.GetSubMenu(1), nullptr);
    EXPECT_FALSE(menu.LoadMenu(999));
    // From the resource directory this path leads back to the same 130 that loaded above, so the
    // refusal is about the form of the name and not about a file that can't be found.
    EXPECT_FALSE(menu.LoadMenu("../menu/130"));
    EXPECT_EQ(menu.GetMenuItemCount(), 1);  // a failed load keeps the menu

    // The directory is given without its final slash here. SetResourceDir has to add it, since the
    // getter is expected to return the path with one.
    COwnerDrawMenu::SetResourceDir(std::string(MJ_RES_DIR) + "menu");
    EXPECT_EQ(COwnerDrawMenu::GetResourceDir(), std::string(MJ_RES_DIR) + "menu/");
    // Setting an empty directory brings back the default below the program's own directory.
    COwnerDrawMenu::SetResourceDir({});
    EXPECT_EQ(COwnerDrawMenu::GetResourceDir(), platform::GetProgramDir() + "res/menu/");
}

// Each "end" closes the innermost open popup. The three in a row close C, B and A, so D lands
// beside A at the top level, at position 1, and not inside one of them.
TEST_F(COwnerDrawMenuTest, EndOfAPopupReturnsToItsParentLevelAtAnyDepth)
{
    COwnerDrawMenu menu;
    // The text also mixes in a line ending in CR LF and a comment line between the popups. Neither
    // may produce an item or break the nesting.
    ASSERT_TRUE(menu.LoadMenuFromDescription("popup \"A\"\n"
                                             "  item 1 \"one\"\n"
                                             "  popup \"B\"\n"
                                             "    item 2 \"two\"\n"
                                             "    popup \"C\"\n"
                                             "      item 3 \"three\" checked grayed\n"
                                             "    end\n"
                                             "  end\n"
                                             "end\r\n"
                                             "# after the nested ones\n"
                                             "popup \"D\"\n"
                                             "  item 4 \"four\\tCtrl+F\"\n"
                                             "end\n"));
    ASSERT_EQ(menu.GetMenuItemCount(), 2);
    COwnerDrawMenu *pA = menu.GetSubMenu(0);
    ASSERT_NE(pA, nullptr);
    ASSERT_EQ(pA->GetMenuItemCount(), 2);
    EXPECT_EQ(IdAt(*pA, 0), 1u);
    COwnerDrawMenu *pB = pA->GetSubMenu(1);
    ASSERT_NE(pB, nullptr);
    ASSERT_EQ(pB->GetMenuItemCount(), 2);
    COwnerDrawMenu *pC = pB->GetSubMenu(1);
    ASSERT_NE(pC, nullptr);
    ASSERT_EQ(pC->GetMenuItemCount(), 1);
    // Comparing the masked flags with both bits demands that both are set; a plain truth test
    // would pass with just one of them.
    EXPECT_EQ(pC->GetItemRecord(0)->nFlags & (MF_CHECKED | MF_GRAYED), MF_CHECKED | MF_GRAYED);
    COwnerDrawMenu *pD = menu.GetSubMenu(1);
    ASSERT_NE(pD, nullptr);
    EXPECT_EQ(IdAt(*pD, 0), 4u);
    // The description holds a backslash and a t, which the parser turns into a real tab. Only the
    // end is compared because loading pads the part before the tab with blanks to line up the
    // accelerators.
    EXPECT_TRUE(TextAt(*pD, 0).endsWith("\tCtrl+F"));
}

// Works on the parser alone, without a menu or a resource directory, so it needs no fixture.
TEST(MenuDescription, BadDescriptionsAreRefusedWithTheirReason)
{
    // Nine popups opened inside each other and none closed. The expected result is TooLarge and
    // not BadNesting, so the depth limit must be noticed while reading, before the missing ends
    // are.
    const std::string strDeep = [] {
        std::string s;
        for (int i = 0; i < 9; ++i)
            s += "popup \"p\"\n";
        return s;
    }();
    struct Row {
        const char *name;
        std::string text;
        MenuParseResult result;
    };
    // The limits are tested from both sides: id 65535 passes and 65536 is a bad line, a text of
    // 256 characters passes and one of 257 is too large. Structural mistakes, such as an empty
    // popup or a stray end, give BadNesting, while a line that can't be read gives BadLine.
    const Row rows[] = {
        {"empty file", "", MenuParseResult::BadNesting},
        {"end without popup", "item 1 \"a\"\nend\n", MenuParseResult::BadNesting},
        {"popup left open", "popup \"a\"\nitem 1 \"a\"\n", MenuParseResult::BadNesting},
        {"empty popup", "popup \"a\"\nend\n", MenuParseResult::BadNesting},
        {"id past a word", "item 65536 \"a\"\n", MenuParseResult::BadLine},
        {"last word id", "item 65535 \"a\"\n", MenuParseResult::Ok},
        {"negative id", "item -1 \"a\"\n", MenuParseResult::BadLine},
        {"unknown word", "entry 1 \"a\"\n", MenuParseResult::BadLine},
        {"unknown flag", "item 1 \"a\" bold\n", MenuParseResult::BadLine},
        {"open quote", "item 1 \"a\n", MenuParseResult::BadLine},
        {"bad escape", "item 1 \"a\\n\"\n", MenuParseResult::BadLine},
        {"escape at the end", "item 1 \"a\\", MenuParseResult::BadLine},
        {"words after a separator", "separator x\n", MenuParseResult::BadLine},
        {"too deep", strDeep, MenuParseResult::TooLarge},
        {"text at the cap", "item 1 \"" + std::string(256, 'x') + "\"\n", MenuParseResult::Ok},
        {"text past the cap", "item 1 \"" + std::string(257, 'x') + "\"\n", MenuParseResult::TooLarge},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The list starts with one item, so that a refused description can be seen to leave its
        // length alone. A parser that cleared or filled the list before failing would change the
        // size.
        std::vector<MenuTemplateItem> items{{1, 2, "kept"}};
        EXPECT_EQ(ParseMenuDescription(row.text, items), row.result);
        if (row.result != MenuParseResult::Ok)
            EXPECT_EQ(items.size(), 1u);
    }
}

// Command 7 occurs twice, once in the popup and once in its sub-menu. That shows the difference
// between SetMenuText, which stops at the first match, and SetItemIcon, which goes on to all of
// them.
TEST_F(COwnerDrawMenuTest, TextChangesTheFirstMatchIconsEveryMatchAndInsertFindsCommandsInSubMenus)
{
    COwnerDrawMenu menu;
    ASSERT_TRUE(menu.LoadMenuFromDescription("popup \"m\"\n"
                                             "  item 7 \"first\"\n"
                                             "  popup \"sub\"\n"
                                             "    item 8 \"inner\"\n"
                                             "    item 7 \"second\"\n"
                                             "  end\n"
                                             "end\n"));
    COwnerDrawMenu *pMenu = menu.GetSubMenu(0);
    COwnerDrawMenu *pSub = pMenu->GetSubMenu(1);

    // Texts go in as GBK bytes and are kept as Unicode, so the comparison with the UTF-8 literal
    // also checks the decoding.
    EXPECT_TRUE(pMenu->SetMenuText(7, Gbk(u8"改").c_str(), MF_BYCOMMAND));
    EXPECT_EQ(TextAt(*pMenu, 0), QString::fromUtf8(u8"改"));
    EXPECT_EQ(TextAt(*pSub, 1), "second");
    // Command 8 isn't in this popup itself, so the search has to go down into the sub-menu to find
    // it.
    EXPECT_TRUE(pMenu->SetMenuText(8, "deep", MF_BYCOMMAND));
    EXPECT_EQ(TextAt(*pSub, 0), "deep");
    // A position counts the items of this one menu and doesn't descend. Position 1 is the nested
    // popup, so its title changes and its items stay as they were.
    EXPECT_TRUE(pMenu->SetMenuText(1, "by position", MF_BYPOSITION));
    EXPECT_EQ(TextAt(*pMenu, 1), "by position");
    // The popup has two items, at 0 and 1, so 2 is the first position past the end.
    EXPECT_FALSE(pMenu->SetMenuText(2, "past the end", MF_BYPOSITION));
    EXPECT_FALSE(pMenu->SetMenuText(99, "nobody", MF_BYCOMMAND));

    const QPixmap icons[] = {MakeIcon(Qt::red), MakeIcon(Qt::blue)};
    // Index 1 picks the blue image, which must reach both items with command 7. Each record gets
    // the icon at the menu's icon size, whatever the size of the source.
    EXPECT_TRUE(pMenu->SetItemIcon(nullptr, 7, icons, 1));
    for (const MenuItemRecord *pRecord : {pMenu->GetItemRecord(0), pSub->GetItemRecord(1)}) {
        ASSERT_FALSE(pRecord->icon.isNull());
        EXPECT_EQ(pRecord->icon.size(), QSize(kMenuIconWidth, kMenuIconHeight));
        EXPECT_EQ(pRecord->icon.toImage().pixelColor(3, 3), QColor(Qt::blue));
    }
    EXPECT_EQ(TextAt(*pSub, 1), "second");  // a null text keeps the text
    // Index 2 is one past the two images. The call still succeeds because command 8 exists, and
    // the text is replaced even though the icon ends up null.
    EXPECT_TRUE(pMenu->SetItemIcon("none", 8, icons, 2));  // no such image: no icon
    EXPECT_TRUE(pSub->GetItemRecord(0)->icon.isNull());
    EXPECT_EQ(TextAt(*pSub, 0), "none");

    // Without MF_BYPOSITION the first argument is a command. The new item goes directly before it
    // in the menu that holds it, so command 9 lands in the sub-menu although the call is made on
    // its parent.
    EXPECT_TRUE(pMenu->InsertMenu(8, MF_STRING, 9, "before eight"));
    EXPECT_EQ(IdAt(*pSub, 0), 9u);
    EXPECT_EQ(IdAt(*pSub, 1), 8u);
    // A null text makes the new item a separator even though MF_SEPARATOR isn't passed.
    EXPECT_TRUE(pMenu->InsertMenu(0, MF_BYPOSITION, 0, nullptr));
    EXPECT_TRUE(pMenu->GetItemRecord(0)->nFlags & MF_SEPARATOR);
    // Position -1 means after the last item.
    EXPECT_TRUE(pMenu->InsertMenu(-1, MF_BYPOSITION, 10, "appended"));
    EXPECT_EQ(IdAt(*pMenu, pMenu->GetMenuItemCount() - 1), 10u);
    // There is no command 42 to insert before, so the call fails; it doesn't fall back to
    // appending.
    EXPECT_FALSE(pMenu->InsertMenu(42, MF_STRING, 11, "nowhere"));
}

TEST_F(COwnerDrawMenuTest, RemovingAPopupTakesItsSubMenusAndAMissingCommandChangesNothing)
{
    COwnerDrawMenu menu;
    ASSERT_TRUE(menu.LoadMenuFromDescription("popup \"m\"\n"
                                             "  item 1 \"one\"\n"
                                             "  popup \"sub\"\n"
                                             "    item 2 \"two\"\n"
                                             "    popup \"subsub\"\n"
                                             "      item 3 \"three\"\n"
                                             "    end\n"
                                             "  end\n"
                                             "  item 4 \"four\"\n"
                                             "end\n"));
    COwnerDrawMenu *pMenu = menu.GetSubMenu(0);
    EXPECT_FALSE(pMenu->RemoveMenu(77, MF_BYCOMMAND));
    // Three items take positions 0 to 2, so 3 is out of range. Both failed calls must leave the
    // count at 3.
    EXPECT_FALSE(pMenu->RemoveMenu(3, MF_BYPOSITION));
    EXPECT_EQ(pMenu->GetMenuItemCount(), 3);

    // Taking out the last item leaves its popup in place with no items, a state the description
    // parser would refuse but an edited menu may reach.
    EXPECT_TRUE(pMenu->RemoveMenu(3, MF_BYCOMMAND));  // found in the sub-sub-menu
    EXPECT_EQ(pMenu->GetSubMenu(1)->GetSubMenu(1)->GetMenuItemCount(), 0);
    // Position 1 is the nested popup. It goes with everything below it, so "four" moves from
    // position 2 to position 1, and command 2 can't be found any more.
    EXPECT_TRUE(pMenu->RemoveMenu(1, MF_BYPOSITION));
    ASSERT_EQ(pMenu->GetMenuItemCount(), 2);
    EXPECT_EQ(IdAt(*pMenu, 1), 4u);
    EXPECT_FALSE(pMenu->SetMenuText(2, "gone with its popup", MF_BYCOMMAND));

    // The result is the state before the call, not the new one: first enabled, then grayed on the
    // way back. A command that isn't there gives -1, which differs from both states.
    EXPECT_EQ(pMenu->EnableMenuItem(4, MF_GRAYED), static_cast<int>(MF_ENABLED));
    EXPECT_EQ(pMenu->EnableMenuItem(4, MF_ENABLED), static_cast<int>(MF_GRAYED));
    EXPECT_EQ(pMenu->EnableMenuItem(5, MF_GRAYED), -1);
    // MF_BYPOSITION makes the 0 a position, here item "one". The returned 0 says that it was
    // unchecked before.
    EXPECT_EQ(pMenu->CheckMenuItem(0, MF_BYPOSITION | MF_CHECKED), 0);
    EXPECT_TRUE(pMenu->GetItemRecord(0)->nFlags & MF_CHECKED);
    menu.DestroyMenu();
    EXPECT_EQ(menu.GetMenuItemCount(), 0);
}

TEST_F(COwnerDrawMenuTest, AcceleratorsLineUpAndItemsMeasureAsTheirText)
{
    COwnerDrawMenu menu;
    ASSERT_TRUE(menu.LoadMenuFromDescription("popup \"m\"\n"
                                             "  item 1 \"Open\\tCtrl+O\"\n"
                                             "  item 2 \"Save everything\\tCtrl+S\"\n"
                                             "  separator\n"
                                             "end\n"));
    const COwnerDrawMenu &items = *menu.GetSubMenu(0);
    // The widths below hold only if the test measures with the same font as the menu code.
    const QFontMetrics metrics(GetMenuFont(false));
    // The column that accelerators start from: the longest left part plus one blank that keeps it
    // apart from its accelerator.
    const int nWidest = metrics.horizontalAdvance(QStringLiteral("Save everything "));
    for (int i = 0; i < 2; ++i) {
        const QString text = TextAt(items, i);
        const QString left = text.left(text.indexOf('\t'));
        // Shorter left parts are padded with blanks until they reach that width. Taking the last
        // blank away must fall below it, which proves that the padding stops at the first blank
        // that suffices.
        EXPECT_GE(metrics.horizontalAdvance(left), nWidest);
        EXPECT_LT(metrics.horizontalAdvance(left.chopped(1)), nWidest);  // no blank more than needed
    }

    const MenuItemRecord &open = *items.GetItemRecord(0);
    // The width is that of the whole padded text, tab included, plus 2 * 16 + 1 = 33 pixels. The
    // height is 19 for a text item, and a separator gets 19 / 2 = 9 with no width of its own.
    EXPECT_EQ(MeasureMenuItem(open), QSize(metrics.horizontalAdvance(open.strText) + 2 * 16 + 1, 19));
    EXPECT_EQ(MeasureMenuItem(*items.GetItemRecord(2)), QSize(0, 9));
    // A copy, so the menu's own record keeps its lack of extra images and can still serve as the
    // base. Three images widen the item by 4 + 48 + 8 = 60 pixels.
    MenuItemRecord withExtras = open;
    withExtras.extraImages = {MakeIcon(Qt::red), MakeIcon(Qt::red), MakeIcon(Qt::red)};
    EXPECT_EQ(MeasureMenuItem(withExtras).width(), MeasureMenuItem(open).width() + 4 + 3 * 16 + 2 * 4);
}

TEST_F(COwnerDrawMenuTest, BuiltMenuShowsTextsCommandsStatesIconsAndTheBoldItem)
{
    COwnerDrawMenu menu;
    ASSERT_TRUE(menu.LoadMenu(130));
    COwnerDrawMenu *pList = menu.GetSubMenu(0);
    const QPixmap icons[] = {MakeIcon(Qt::green)};
    // Sets text and icon in one call. Command 1900 is the first item, so both are looked for on
    // action 0.
    pList->SetItemIcon(Gbk(u8"张三").c_str(), 1900, icons, 0);
    pList->EnableMenuItem(1905, MF_GRAYED);
    pList->CheckMenuItem(1906, MF_CHECKED);
    pList->SetBoldItem(1901);

    // Texts, icons and states have to be set before this call, which makes the actions from the
    // records. Separators become actions too, so action indexes equal menu positions: 1901 is at
    // 2, 1906 at 8 and 1905 at 10.
    std::unique_ptr<CMenuPopup> pPopup = pList->BuildPopup();
    const QList<QAction *> actions = pPopup->actions();
    ASSERT_EQ(actions.size(), 11);
    EXPECT_EQ(actions[0]->text(), QString::fromUtf8(u8"张三"));
    EXPECT_EQ(actions[0]->data().toUInt(), 1900u);
    EXPECT_FALSE(actions[0]->icon().isNull());
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_TRUE(actions[2]->font().bold());
    EXPECT_FALSE(actions[4]->font().bold());
    EXPECT_TRUE(actions[8]->isChecked());
    EXPECT_FALSE(actions[10]->isEnabled());
    EXPECT_TRUE(pPopup->GetRecord(actions[2]) != nullptr && pPopup->IsBold(actions[2]));

    // The proxy style sizes the owner-drawn items by MeasureMenuItem.
    const int nWidest = MeasureMenuItem(*pList->GetItemRecord(2)).width();
    // Only a lower bound, as the popup may add its own margins and has to fit its widest item.
    EXPECT_GE(pPopup->sizeHint().width(), nWidest);
    EXPECT_GE(pPopup->actionGeometry(actions[0]).height(), 19);
    EXPECT_EQ(pPopup->actionGeometry(actions[1]).height(), 9) << "a separator is half a line high";
    EXPECT_FALSE(pPopup->grab().isNull());

    // The tracker isn't passed to anything, so it has to exist before TrackPopupMenu is called. It
    // supplies the chosen command, which lets the call return without a user, and records the
    // items it was shown.
    FakeMenuTracker tracker;
    tracker.SetAnswer(1901);
    EXPECT_EQ(pList->TrackPopupMenu(TPM_RIGHTALIGN, 300, 200, nullptr), 1901u);
    EXPECT_EQ(tracker.GetItems().size(), 11u);
}

// Draws one item into a white image and gives the colour at a point.
class ItemDrawing {
public:
    // The image is one text item high. The painter ends with the constructor, so drawing is
    // complete before At reads a pixel.
    ItemDrawing(const MenuItemRecord &record, MenuItemDrawState state, const MenuColors &colors)
        : m_image(120, 19, QImage::Format_RGB32)
    {
        m_image.fill(Qt::white);
        QPainter painter(&m_image);
        DrawMenuItem(painter, m_image.rect(), record, state, colors);
    }
    COLORREF At(int x, int y) const { return platform::QColorToColorref(m_image.pixelColor(x, y)); }

private:
    QImage m_image;
};

TEST_F(COwnerDrawMenuTest, ClassicStyleFromTheColourTableAndFlatStyleFromAnotherPair)
{
    const MenuColors classic = GetMenuColors();
    ASSERT_FALSE(IsFlatMenuStyle(classic));
    // In the flat style the text part takes this second colour while the icon column keeps crMenu,
    // so the two must differ for the rows below to tell the parts apart.
    const MenuColors flat{classic.crMenu, 0xF0F0F0};
    ASSERT_TRUE(IsFlatMenuStyle(flat));
    const COLORREF crHighlight = platform::GetSysColor(platform::COLOR_HIGHLIGHT);
    // Each channel moves the given share of its way to 255 and is truncated: 128 + 127 * 0.55 =
    // 197.85 gives 197, which is 0xC5. Rounding would give 0xC6.
    EXPECT_EQ(BlendTowardWhite(0x808080, 0.55), 0xC5C5C5u);
    EXPECT_EQ(BlendTowardWhite(crHighlight, 0.7), platform::RGB(181, 189, 210));

    MenuItemRecord item;
    item.strText = "item";
    item.nFlags = MF_OWNERDRAW;
    MenuItemRecord grayed = item;
    grayed.nFlags |= MF_GRAYED;
    // Both sample points must miss the glyphs, since only the background colour there is
    // predictable.
    const int xText = 110;  // inside the text part, right of the text
    const int xColumn = 2;  // inside the icon column

    struct Row {
        const char *name;
        const MenuItemRecord *pRecord;
        bool bSelected;
        const MenuColors *pColors;
        COLORREF crText;
        COLORREF crColumn;
    };
    // Selection reaches differently far in the two styles. Classic fills just the text part with
    // the plain highlight and leaves the icon column alone; flat fills both with the blended
    // highlight. A grayed flat item ignores the selected state.
    const Row rows[] = {
        {"classic", &item, false, &classic, classic.crMenu, classic.crMenu},
        {"classic selected", &item, true, &classic, crHighlight, classic.crMenu},
        {"flat", &item, false, &flat, 0xF0F0F0, classic.crMenu},
        {"flat selected", &item, true, &flat, BlendTowardWhite(crHighlight, 0.7),
         BlendTowardWhite(crHighlight, 0.7)},
        {"flat grayed is never selected", &grayed, true, &flat, 0xF0F0F0, classic.crMenu},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        MenuItemDrawState state;
        state.bSelected = row.bSelected;
        const ItemDrawing drawing(*row.pRecord, state, *row.pColors);
        EXPECT_EQ(drawing.At(xText, 10), row.crText);
        EXPECT_EQ(drawing.At(xColumn, 10), row.crColumn);
    }
}

}  // namespace
