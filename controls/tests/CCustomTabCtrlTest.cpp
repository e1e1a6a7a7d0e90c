/*
 * Tests the tab strip by sending it Qt mouse and key events and checking its layout, hit tests,
 * notifications and pixels. The fixture swaps in a fixed text measure, a manual clock and a fake
 * timer service, so geometry and button repeat come out as numbers that can be worked out by hand.
 * MakeTab builds a strip whose handler records each notification and returns m_nAnswer, through
 * which a test plays the parent. The paint tests draw the strip into an image and read single
 * pixels, and the last test goes back to the real font.
 */
#include "controls/CCustomTabCtrl.h"

#include "platform/GbkText.h"
#include "platform/qt/testing/FakeTimerService.h"
#include "platform/qt/TimerService.h"
#include "platform/qt/WidgetFonts.h"
#include "platform/testing/TempDir.h"
#include "controls/CSkinBitmaps.h"
#include "controls/ControlDrawing.h"

#include <QApplication>
#include <fstream>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using platform::COLORREF;
using Tab = CCustomTabCtrl;

// With the auto-hide style the scroll buttons show up when the tabs do not fit: three short tabs
// in 200 pixels show none, ten in 100 show two.
constexpr uint32_t kProgramStyle = Tab::kStyleTop | Tab::kStyleAutoHideButtons;
// A COLORREF keeps red in its low byte: 0x83A01B is red 0x1B, green 0xA0, blue 0x83.
constexpr COLORREF kSelectedFill = 0x83A01B;
constexpr COLORREF kNormalFill = 0x5A6F13;

// Ten pixels per label byte, twelve high: layouts that can be worked out by
// hand.
QSize MeasureFixed(const QFont &, std::string_view text)
{
    // The size is in bytes, so "aa" is 20 wide and a two-byte GBK character would count as 20 as
    // well.
    return QSize(10 * static_cast<int>(text.size()), 12);
}

void SendMouse(QWidget &widget, QEvent::Type type, QPoint point, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Qt reports the buttons held after the event, so a release names its button in button() but
    // no longer in buttons().
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(point), widget.mapToGlobal(QPointF(point)), button, buttons, modifiers);
    // sendEvent delivers before it returns, so a test can check the result on its next line.
    QApplication::sendEvent(&widget, &event);
}

void SendKey(QWidget &widget, int nKey)
{
    QKeyEvent event(QEvent::KeyPress, nKey, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// The short form of a notification. The handler adds one here and the full record to m_records, so
// the indexes match until a test clears just one of the two lists.
struct Report {
    int nCode;
    int nItem;
    std::string strLabel;
};

// Tabs keep pointers to this fixture's clock and handler, so they must not outlive it. Those local
// to a test body are gone before TearDown takes the fake timer service away.
class CCustomTabCtrlTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetTimerService(&m_timers); }
    void TearDown() override { platform::SetTimerService(nullptr); }

    // A strip W x H (turned for the vertical styles) with fixed widths.
    std::unique_ptr<Tab> MakeTab(uint32_t dwStyle, int nWidth, int nHeight, std::vector<std::string> labels)
    {
        // The fixed measure goes in before the labels, so that the layout made by InsertItem
        // already uses it.
        auto pTab = std::make_unique<Tab>();
        pTab->SetTextMeasure(MeasureFixed);
        pTab->SetClock(&m_clock);
        pTab->ModifyStyle(0, dwStyle);
        // nWidth is the length along the strip. A vertical strip of 200 x 20 is therefore a window
        // 20 wide and 200 high.
        if (dwStyle & Tab::kStyleVertical)
            pTab->resize(nHeight, nWidth);
        else
            pTab->resize(nWidth, nHeight);
        pTab->show();
        // Item i carries the data 100 + i, which lets a test tell from a record which item it came
        // from.
        for (size_t i = 0; i < labels.size(); ++i)
            pTab->InsertItem(static_cast<int>(i), labels[i], 100 + static_cast<uint32_t>(i));
        // Set last, so the lists hold nothing from the setup. From here on even calls made by the
        // test itself would be recorded.
        pTab->SetNotifyHandler([this](const TabNotifyRecord &record) {
            m_reports.push_back({record.hdr.code, record.nItem, record.szLabel});
            m_records.push_back(record);
            return m_nAnswer;
        });
        return pTab;
    }

    std::vector<int> GetCodes() const
    {
        std::vector<int> codes;
        for (const Report &report : m_reports)
            codes.push_back(report.nCode);
        return codes;
    }

    void AdvanceTime(uint32_t nMs)
    {
        // Goes tick by tick, clock first, so that a timer handler reads the time of its own tick
        // and not the end of the whole span. A span that is no multiple of the tick is rounded up
        // to the next one.
        for (uint32_t n = 0; n < nMs; n += Tab::kRepeatTickMs) {
            m_clock.Advance(Tab::kRepeatTickMs);
            m_timers.Advance(Tab::kRepeatTickMs);
        }
    }

    platform::FakeTimerService m_timers;
    platform::ManualClock m_clock{1000};
    std::vector<Report> m_reports;
    std::vector<TabNotifyRecord> m_records;
    // What the handler returns to the strip. A nonzero answer to the label update keeps the edit
    // open.
    platform::LRESULT m_nAnswer = 0;
};

TEST_F(CCustomTabCtrlTest, TabsOverlapByHalfTheirHeightAndOverlapsHitTheLowerIndex)
{
    // For "bbb", w is 30: it starts at 44 - 10 = 34 and ends at 34 + 20 + 30 + 4 = 88. The "c"
    // then starts at 78 and ends at 78 + 20 + 10 + 4 = 112.
    auto pTab = MakeTab(kProgramStyle, 200, 20, {"aa", "bbb", "c"});
    // Tabs on top: (x, 0, x + H + w + 4, H - 2), the next one H/2 to the left
    // of the previous right edge.
    const TabRect tabs[] = {{0, 0, 44, 18}, {34, 0, 88, 18}, {78, 0, 112, 18}};
    // The text area lies H/2 = 10 inside the tab on both sides, so 34..88 leaves 44..78.
    const TabRect texts[] = {{10, 0, 34, 18}, {44, 0, 78, 18}, {88, 0, 102, 18}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CTabItem *pItem = pTab->GetItem(i);
        EXPECT_EQ(std::tie(pItem->rcTab.left, pItem->rcTab.top, pItem->rcTab.right, pItem->rcTab.bottom),
                  std::tie(tabs[i].left, tabs[i].top, tabs[i].right, tabs[i].bottom));
        EXPECT_EQ(std::tie(pItem->rcText.left, pItem->rcText.right), std::tie(texts[i].left, texts[i].right));
        // With nothing selected, each tab is cut by its right neighbour and just the last is drawn
        // whole.
        EXPECT_EQ(pItem->eShape, i == 2 ? TabShape::Full : TabShape::Cut);
    }
    for (int i = 0; i < Tab::kButtonCount; ++i)
        EXPECT_EQ(pTab->GetButtonState(static_cast<Tab::Button>(i)), Tab::kHidden);

    struct Row {
        const char *name;
        QPoint point;
        int nHit;
    };
    // Hits follow the slanted outline and not the rectangle: x 42 is still within the first tab's
    // 0..44, yet at y 5 the point belongs to the second. Where two outlines overlap, the lower
    // index wins.
    const Row rows[] = {
        {"inside the first", {20, 10}, 0},
        {"overlap of 0 and 1", {38, 10}, 0},
        {"only the second", {42, 5}, 1},
        {"overlap of 1 and 2", {82, 12}, 1},
        {"last tab", {100, 10}, 2},
        {"past the tabs", {150, 10}, Tab::kHitNowhere},
        {"above the first's slope", {1, 1}, Tab::kHitNowhere},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(pTab->HitTest(row.point), row.nHit);
    }

    // Without the top style the tab keeps its height of 18 but sits one pixel lower, at 1..19.
    auto pBottom = MakeTab(Tab::kStyleAutoHideButtons, 200, 20, {"aa"});
    EXPECT_EQ(pBottom->GetItem(0)->rcTab.top, 1);
    EXPECT_EQ(pBottom->GetItem(0)->rcTab.bottom, 19);
}

TEST_F(CCustomTabCtrlTest, InsertChecksIndexAndLabelLengthAndKeepsTheSelectedTab)
{
    auto pTab = MakeTab(kProgramStyle, 400, 20, {});
    // Fourteen characters of two bytes each. The label limit counts bytes, so one ASCII letter
    // more makes 29 and fits, while one more Chinese character makes 30 and is refused.
    const std::string strChinese14 = platform::Gbk(u8"一二三四五六七八九十一二三四");
    ASSERT_EQ(strChinese14.size(), 28u);
    EXPECT_EQ(pTab->InsertItem(0, std::string(29, 'a'), 0), 0);
    EXPECT_EQ(pTab->InsertItem(1, std::string(30, 'a'), 0), Tab::kErrorTextTooLong);
    EXPECT_EQ(pTab->InsertItem(1, strChinese14 + "x", 0), 1);
    EXPECT_EQ(pTab->InsertItem(2, strChinese14 + platform::Gbk(u8"五"), 0), Tab::kErrorTextTooLong);
    // Two items exist here, as the refused inserts added none. Index 2 would append and 3 would
    // leave a gap.
    EXPECT_EQ(pTab->InsertItem(3, "far", 0), Tab::kErrorIndexOutOfRange);
    EXPECT_EQ(pTab->InsertItem(-1, "neg", 0), Tab::kErrorIndexOutOfRange);
    EXPECT_EQ(pTab->InsertItem(2, "end", 0), 2);
    ASSERT_EQ(pTab->GetItemCount(), 3);

    EXPECT_EQ(pTab->SetCurSel(1), 0);
    // Inserting before the selection shifts it from 1 to 2, so the same tab stays selected under
    // its new index.
    EXPECT_EQ(pTab->InsertItem(0, "front", 0), 0);
    EXPECT_EQ(pTab->GetCurSel(), 2);
    EXPECT_TRUE(pTab->GetItem(2)->bSelected);
    EXPECT_EQ(pTab->InsertItem(4, "after", 0), 4);  // after the selection: no change
    EXPECT_EQ(pTab->GetCurSel(), 2);
    // Five items by now, so 4 is the last valid index and 5 the first invalid one.
    EXPECT_EQ(pTab->SetCurSel(5), Tab::kErrorIndexOutOfRange);
    EXPECT_EQ(pTab->SetItemData(4, 7), 0);
    EXPECT_EQ(pTab->SetItemData(5, 7), Tab::kErrorIndexOutOfRange);
}

TEST_F(CCustomTabCtrlTest, ClicksReportBeforeProcessingAndSelectionChangesOnlyWhenItChanges)
{
    auto pTab = MakeTab(kProgramStyle, 200, 20, {"aa", "bbb", "c"});
    pTab->SetDlgCtrlID(1096);
    // The handler is already in place, so the exact list of codes below also shows that selecting
    // from code sends no report.
    pTab->SetCurSel(0);

    // x 60 lies in the second tab alone: the first ends at 44 and the third starts at 78. The
    // release adds no report of its own.
    SendMouse(*pTab, QEvent::MouseButtonPress, {60, 10}, Qt::LeftButton);
    SendMouse(*pTab, QEvent::MouseButtonRelease, {60, 10}, Qt::LeftButton);
    EXPECT_EQ(GetCodes(), (std::vector<int>{Tab::kNotifyClick, Tab::kNotifySelChange}));
    ASSERT_EQ(m_records.size(), 2u);
    // The report before processing still shows the item unselected.
    EXPECT_EQ(m_records[0].nItem, 1);
    EXPECT_EQ(m_records[0].fSelected, 0);
    const TabNotifyRecord &change = m_records[1];
    EXPECT_EQ(change.hdr.hwndFrom, pTab->GetHandle());
    EXPECT_EQ(change.hdr.idFrom, 1096u);
    EXPECT_EQ(change.nItem, 1);
    EXPECT_STREQ(change.szLabel, "bbb");
    EXPECT_EQ(change.dwData, 101u);
    EXPECT_EQ(change.rcText.left, 44);
    EXPECT_EQ(change.rcText.right, 78);
    EXPECT_EQ(std::pair(change.x, change.y), std::pair(60, 10));
    EXPECT_EQ(change.fSelected, 1);
    EXPECT_EQ(pTab->GetCurSel(), 1);

    m_reports.clear();
    m_records.clear();
    SendMouse(*pTab, QEvent::MouseButtonPress, {60, 10}, Qt::LeftButton);  // already selected
    SendMouse(*pTab, QEvent::MouseButtonPress, {150, 10}, Qt::LeftButton);  // nowhere
    SendMouse(*pTab, QEvent::MouseButtonPress, {20, 10}, Qt::RightButton);
    SendMouse(*pTab, QEvent::MouseButtonDblClick, {20, 10}, Qt::RightButton);
    SendMouse(*pTab, QEvent::MouseButtonDblClick, {20, 10}, Qt::LeftButton);
    // Five events give six reports. The two left presses change no selection and report a click
    // each; the left double click selects first and reports itself afterwards, the reverse of a
    // single click, whose report comes before the selection.
    EXPECT_EQ(GetCodes(), (std::vector<int>{Tab::kNotifyClick, Tab::kNotifyClick, Tab::kNotifyRightClick,
                                            Tab::kNotifyRightDoubleClick, Tab::kNotifySelChange,
                                            Tab::kNotifyDoubleClick}));
    EXPECT_EQ(m_reports[1].nItem, Tab::kHitNowhere);
    EXPECT_EQ(m_records[1].szLabel[0], '\0');  // no label for a negative index
    EXPECT_EQ(m_records[1].dwData, 0u);
    EXPECT_EQ(m_reports[2].nItem, 0);  // right clicks select nothing
    EXPECT_EQ(pTab->GetCurSel(), 0);   // the double click selected
}

TEST_F(CCustomTabCtrlTest, HoldingTheRightButtonStepsAtOnceThenAtMostEvery250Ms)
{
    // Ten tabs of 64 pixels in 100: the left and right buttons appear.
    auto pTab = MakeTab(kProgramStyle, 100, 20, std::vector<std::string>(10, "aaaa"));
    ASSERT_EQ(pTab->GetButtonState(Tab::kRight), Tab::kNormal);
    EXPECT_EQ(pTab->GetButtonState(Tab::kFirst), Tab::kHidden);
    // Two buttons of 17 and a gap of 3 put the first tab at 37. So x 10 falls on the left button
    // and x 25 on the right one.
    EXPECT_EQ(pTab->GetItem(0)->rcTab.left, 17 * 2 + 3);  // after the button area
    EXPECT_EQ(pTab->HitTest({10, 10}), Tab::kHitLeftButton);
    ASSERT_EQ(pTab->HitTest({25, 10}), Tab::kHitRightButton);

    SendMouse(*pTab, QEvent::MouseButtonPress, {25, 10}, Qt::LeftButton);
    EXPECT_EQ(pTab->GetFirstVisible(), 1);
    EXPECT_EQ(pTab->GetButtonState(Tab::kRight), Tab::kPressed);
    // The tab scrolled off just before the first visible one still shows a strip of its edge.
    EXPECT_EQ(pTab->GetItem(0)->eShape, TabShape::Sliver);
    // 200 ms after the press is short of the 250 ms interval; the next 100 ms pass it and bring
    // the second step.
    AdvanceTime(200);
    EXPECT_EQ(pTab->GetFirstVisible(), 1);
    AdvanceTime(100);
    EXPECT_EQ(pTab->GetFirstVisible(), 2);
    AdvanceTime(300);
    EXPECT_EQ(pTab->GetFirstVisible(), 3);
    // The six steps from 3 to 9 take at least 1500 ms. Twice that time shows that the scrolling
    // halts at index 9 and does not run past it.
    AdvanceTime(3000);
    EXPECT_EQ(pTab->GetFirstVisible(), 9);  // stops at the last item

    SendMouse(*pTab, QEvent::MouseButtonRelease, {25, 10}, Qt::LeftButton);
    EXPECT_EQ(pTab->GetButtonState(Tab::kRight), Tab::kNormal);
    EXPECT_FALSE(m_timers.IsTimerRunning(pTab->GetHandle(), Tab::kRepeatTimerId));

    // Moving off the held button stops the repeat without a release.
    SendMouse(*pTab, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    EXPECT_EQ(pTab->GetFirstVisible(), 8);
    // A move made with the button held has no button of its own, just the held one in buttons(). x
    // 80 is well beyond the button area, which ends at 37.
    QMouseEvent move(QEvent::MouseMove, QPointF(80, 10), pTab->mapToGlobal(QPointF(80, 10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTab.get(), &move);
    EXPECT_EQ(pTab->GetButtonState(Tab::kLeft), Tab::kNormal);
    // Time enough for several more steps if the repeat were still running.
    AdvanceTime(1000);
    EXPECT_EQ(pTab->GetFirstVisible(), 8);
}

TEST_F(CCustomTabCtrlTest, SetCurSelShowsTheTabFirstThenScrollsBackWhileTheLastStillFits)
{
    // Tabs 64 wide, 54 apart, from 37: the last ends at 101 + 54 * (9 - first).
    auto pTab = MakeTab(kProgramStyle, 300, 20, std::vector<std::string>(10, "aaaa"));
    // Starting from tab 8 as the first, the last tab ends at 155. Scrolling back gives 209 for 7
    // and 263 for 6, but 317 for 5, which is past the 300 pixels, so 6 stays first.
    pTab->SetCurSel(8);
    EXPECT_EQ(pTab->GetFirstVisible(), 6);
    EXPECT_EQ(pTab->GetItem(9)->rcTab.right, 263);
    EXPECT_EQ(pTab->GetItem(5)->eShape, TabShape::Sliver);
    EXPECT_EQ(pTab->GetItem(5)->rcTab.left, 37);
    EXPECT_EQ(pTab->GetItem(5)->rcTab.right, 47);
    EXPECT_EQ(pTab->GetItem(4)->eShape, TabShape::Hidden);
    EXPECT_EQ(pTab->GetItem(8)->eShape, TabShape::Full);  // selected
    EXPECT_EQ(pTab->GetItem(7)->eShape, TabShape::Cut);

    // From 2 the last tab would end at 101 + 54 * 7 = 479, so there is no room to scroll back.
    pTab->SetCurSel(2);  // the last tab does not fit: the tab stays first
    EXPECT_EQ(pTab->GetFirstVisible(), 2);
    // A click on the sliver before the first tab brings that tab back.
    ASSERT_EQ(pTab->GetItem(1)->eShape, TabShape::Sliver);
    // The sliver covers 37..47, on top of the place where tab 2 starts, and the lower index takes
    // the hit.
    ASSERT_EQ(pTab->HitTest({38, 10}), 1);
    SendMouse(*pTab, QEvent::MouseButtonPress, {38, 10}, Qt::LeftButton);
    EXPECT_EQ(pTab->GetCurSel(), 1);
    EXPECT_EQ(pTab->GetFirstVisible(), 1);
}

TEST_F(CCustomTabCtrlTest, CloseAndFourButtonsAtEitherEnd)
{
    struct Row {
        const char *name;
        uint32_t dwStyle;
        QPoint point;
        int nHit;
        int nFirstTabLeft;
    };
    // H 20: buttons 17 wide; areas 17 n + 3.
    const Row rows[] = {
        {"close before the tabs", kProgramStyle | Tab::kStyleCloseButton, {5, 10}, Tab::kHitCloseButton, 20},
        {"four and close before", Tab::kStyleTop | Tab::kStyleFourButtons | Tab::kStyleCloseButton, {40, 10},
         Tab::kHitLeftButton, 17 * 5 + 3},
        {"four after the tabs", Tab::kStyleTop | Tab::kStyleFourButtons | Tab::kStyleButtonsAfter, {300 - 71 + 1, 10},
         Tab::kHitFirstButton, 0},
        {"close after, at the end", Tab::kStyleTop | Tab::kStyleButtonsAfter | Tab::kStyleCloseButton, {295, 10},
         Tab::kHitCloseButton, 0},
    };
    // With close and four buttons in front, x 40 is in the third slot of 17 pixels: close, first,
    // left. Four buttons behind the tabs take 17 * 4 + 3 = 71 pixels, so they begin at 229 and x
    // 230 hits the first. With the buttons behind, the tabs start at 0.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto pTab = MakeTab(row.dwStyle, 300, 20, {"aa", "bb"});
        EXPECT_EQ(pTab->HitTest(row.point), row.nHit);
        EXPECT_EQ(pTab->GetItem(0)->rcTab.left, row.nFirstTabLeft);
    }

    auto pTab = MakeTab(kProgramStyle | Tab::kStyleCloseButton, 300, 20, {"aa", "bb"});
    // Unlike a scroll button, the close button starts no repeat timer. The press reaches the
    // parent as a plain click whose item is the button's hit code.
    SendMouse(*pTab, QEvent::MouseButtonPress, {5, 10}, Qt::LeftButton);
    EXPECT_EQ(pTab->GetButtonState(Tab::kClose), Tab::kPressed);
    EXPECT_FALSE(m_timers.IsTimerRunning(pTab->GetHandle(), Tab::kRepeatTimerId));
    EXPECT_EQ(GetCodes(), (std::vector<int>{Tab::kNotifyClick}));
    EXPECT_EQ(m_reports[0].nItem, Tab::kHitCloseButton);
}

TEST_F(CCustomTabCtrlTest, CtrlClickTogglesHighlightsAndTheStyleClearsThem)
{
    auto pTab = MakeTab(kProgramStyle, 300, 20, {"aa", "bb", "cc"});
    pTab->SetCurSel(0);
    // Turning the style on highlights the tab that is already selected, with no click needed.
    pTab->ModifyStyle(0, Tab::kStyleMultiHighlight);
    EXPECT_TRUE(pTab->GetItem(0)->bHighlighted);

    // The tabs lie at 0..44, 34..78 and 68..112, so x 60 is the second. A Ctrl click toggles its
    // highlight and leaves the selection on the first.
    SendMouse(*pTab, QEvent::MouseButtonPress, {60, 10}, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(GetCodes(), (std::vector<int>{Tab::kNotifyClick, Tab::kNotifyHighlightChange}));
    EXPECT_EQ(m_reports[1].nItem, 1);
    EXPECT_TRUE(pTab->GetItem(1)->bHighlighted);
    EXPECT_EQ(pTab->GetCurSel(), 0);

    // A plain click selects and highlights item 2; every other highlight goes.
    m_reports.clear();
    SendMouse(*pTab, QEvent::MouseButtonPress, {100, 10}, Qt::LeftButton);
    // Three highlight changes: items 0 and 1 lose theirs and item 2 gains one, with item 0
    // reported first.
    EXPECT_EQ(GetCodes(), (std::vector<int>{Tab::kNotifyClick, Tab::kNotifySelChange, Tab::kNotifyHighlightChange,
                                            Tab::kNotifyHighlightChange, Tab::kNotifyHighlightChange}));
    EXPECT_EQ(m_reports[2].nItem, 0);
    EXPECT_FALSE(pTab->GetItem(0)->bHighlighted);
    EXPECT_FALSE(pTab->GetItem(1)->bHighlighted);
    EXPECT_TRUE(pTab->GetItem(2)->bHighlighted);

    // Taking the style away clears item 2 as well, although it is still selected.
    pTab->ModifyStyle(Tab::kStyleMultiHighlight, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(pTab->GetItem(i)->bHighlighted);
}

TEST_F(CCustomTabCtrlTest, LabelEditingEscapeRestoresEnterAsksTheParentAndThirtyBytesFit)
{
    auto pTab = MakeTab(kProgramStyle | Tab::kStyleEditLabels, 300, 20, {"aa", "bb"});
    // Just the selected tab can be edited, so the same call succeeds once item 0 is selected.
    EXPECT_EQ(pTab->EditLabel(0, false), Tab::kErrorItemNotSelected);
    pTab->SetCurSel(0);
    ASSERT_EQ(pTab->EditLabel(0, false), 0);
    EXPECT_EQ(pTab->EditLabel(0, false), Tab::kErrorAlreadyEditing);
    // The edit lives for one editing session. Fetch the pointer again after each EditLabel, since
    // the old one is stale once the editing has ended.
    QLineEdit *pEdit = pTab->GetEdit();
    ASSERT_NE(pEdit, nullptr);
    EXPECT_EQ(pEdit->text(), "aa");

    pEdit->selectAll();
    pEdit->insert("changed");
    EXPECT_EQ(pTab->GetItem(0)->strLabel, "changed");  // follows every change
    // Escape has to undo a label that was already overwritten while typing, so the strip must hold
    // on to the text from before the edit.
    SendKey(*pEdit, Qt::Key_Escape);
    EXPECT_EQ(pTab->GetEdit(), nullptr);
    EXPECT_EQ(pTab->GetItem(0)->strLabel, "aa");

    ASSERT_EQ(pTab->EditLabel(0, false), 0);
    pEdit = pTab->GetEdit();
    pEdit->selectAll();
    // The edit takes 30 bytes, one more than InsertItem allows, and such a label must come through
    // to both the item and the record uncut.
    pEdit->insert(QString(30, 'x'));
    pEdit->insert("y");  // one byte past the edit's limit
    EXPECT_EQ(pEdit->text(), QString(30, 'x'));
    m_nAnswer = 1;
    SendKey(*pEdit, Qt::Key_Return);
    EXPECT_EQ(pTab->GetEdit(), pEdit);  // the parent kept it open
    m_nAnswer = 0;
    // Drops the record of the refused attempt, so that exactly one label update is left to check.
    m_records.clear();
    SendKey(*pEdit, Qt::Key_Return);
    EXPECT_EQ(pTab->GetEdit(), nullptr);
    EXPECT_EQ(pTab->GetItem(0)->strLabel, std::string(30, 'x'));
    ASSERT_EQ(m_records.size(), 1u);
    EXPECT_EQ(m_records[0].hdr.code, Tab::kNotifyLabelUpdate);
    EXPECT_EQ(std::string(m_records[0].szLabel), std::string(30, 'x'));
    // A label update has no mouse position behind it, so its point is zero.
    EXPECT_EQ(std::pair(m_records[0].x, m_records[0].y), std::pair(0, 0));

    // A click on another window ends the editing and never reaches it.
    QWidget other;
    other.resize(50, 50);
    other.show();
    ASSERT_EQ(pTab->EditLabel(0, false), 0);
    SendMouse(other, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    EXPECT_EQ(pTab->GetEdit(), nullptr);

    auto pPlain = MakeTab(kProgramStyle, 300, 20, {"aa"});
    pPlain->SetCurSel(0);
    EXPECT_EQ(pPlain->EditLabel(0, false), Tab::kErrorNoEditLabelStyle);
    // The edit style is set and the tab is selected, so the vertical style alone is the cause of
    // this error.
    auto pVertical = MakeTab(Tab::kStyleVertical | Tab::kStyleEditLabels | Tab::kStyleAutoHideButtons, 300, 20, {"aa"});
    pVertical->SetCurSel(0);
    EXPECT_EQ(pVertical->EditLabel(0, false), Tab::kErrorEditNotSupported);
}

// Draws the strip as it is into an image of its size.
QImage DrawStripImage(const Tab &tab)
{
    // A new QImage has undefined pixels. Read just those that DrawStrip paints; for the area
    // outside the tabs that means giving the strip a background first. The picture is in strip
    // coordinates, unturned even for a vertical strip.
    QImage image(tab.GetStripSize(), QImage::Format_RGB32);
    QPainter painter(&image);
    tab.DrawStrip(painter);
    return image;
}

COLORREF PixelAt(const QImage &image, int x, int y)
{
    return platform::QColorToColorref(image.pixelColor(x, y));
}

TEST_F(CCustomTabCtrlTest, PaintFillsTabsOverTheBackgroundAndBreaksTheBaseLineUnderTheSelection)
{
    // The pixmap is much smaller than the strip, so the white found at x 150 shows that the
    // background is spread over the full width.
    QPixmap white(8, 8);
    white.fill(Qt::white);
    auto pTab = MakeTab(kProgramStyle, 200, 20, {"aa", "bbb", "c"});
    pTab->SetBackground(&white);
    pTab->SetCurSel(1);
    const QImage image = DrawStripImage(*pTab);
    // Tabs of a strip 20 high end at 18, and the base line runs on that row. The columns read are
    // 20, 60 and 100 for the three tabs and 150 for the free space.
    const int nBaseRow = 18;
    // Row 17 lies under the labels and above the base line.
    EXPECT_EQ(PixelAt(image, 20, 17), kNormalFill);
    EXPECT_EQ(PixelAt(image, 60, 17), kSelectedFill);
    EXPECT_EQ(PixelAt(image, 20, nBaseRow), 0u);         // base line
    EXPECT_EQ(PixelAt(image, 60, nBaseRow), kSelectedFill);  // broken under the selection
    EXPECT_EQ(PixelAt(image, 100, nBaseRow), 0u);
    EXPECT_EQ(PixelAt(image, 150, nBaseRow), 0xFFFFFFu);  // past the last tab

    // Without tabs the base line is missing too, so the whole row shows the background.
    auto pEmpty = MakeTab(kProgramStyle, 200, 20, {});
    pEmpty->SetBackground(&white);
    const QImage empty = DrawStripImage(*pEmpty);
    for (int x = 0; x < 200; x += 10)
        EXPECT_EQ(PixelAt(empty, x, nBaseRow), 0xFFFFFFu);
}

TEST_F(CCustomTabCtrlTest, SkinBackgroundIsTheSkinsOperateBitmap)
{
    platform::testing::TempDir dir;
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 255));
    ASSERT_TRUE(blue.save(QString::fromStdString(dir.GetPath() + "bk.bmp"), "BMP"));
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the skin is pointed at it.
    std::ofstream(dir.GetPath() + "skin.ini") << "[BitmapResource]\r\nOperateBK=bk.bmp\r\n";
    CSkinBitmaps::Instance().SetSkinIni(dir.GetPath() + "skin.ini");

    auto pTab = MakeTab(kProgramStyle, 200, 20, {"aa"});
    pTab->LoadSkinBackground();
    EXPECT_EQ(PixelAt(DrawStripImage(*pTab), 150, 5), platform::RGB(0, 0, 255));
    // The skin object is shared by the whole process, so it must let go of the temporary directory
    // before later tests run. The check above is an EXPECT, which does not return early and skip
    // this.
    CSkinBitmaps::Instance().SetSkinIni({});
}

TEST_F(CCustomTabCtrlTest, VerticalStripTurnsPointsAndPicture)
{
    // 20 wide and 200 high: a strip 200 x 20 whose x runs up the window.
    auto pTab = MakeTab(Tab::kStyleVertical | Tab::kStyleAutoHideButtons, 200, 20, {"aa", "bbb"});
    pTab->SetCurSel(1);
    EXPECT_EQ(pTab->GetStripSize(), QSize(200, 20));
    // The distance from the bottom edge is the strip's x: 20 falls in "aa" at 0..44, 60 in "bbb"
    // at 34..88, and 150 is past both.
    EXPECT_EQ(pTab->HitTest({10, 200 - 20}), 0);
    EXPECT_EQ(pTab->HitTest({10, 200 - 60}), 1);
    EXPECT_EQ(pTab->HitTest({10, 200 - 150}), Tab::kHitNowhere);

    // grab goes through the widget's own painting, so it covers the turn that DrawStripImage
    // leaves out.
    const QImage window = pTab->grab().toImage();
    ASSERT_EQ(window.size(), QSize(20, 200));
    // Strip pixel (x, y) shows at window pixel (y, W - 1 - x).
    EXPECT_EQ(platform::QColorToColorref(window.pixelColor(17, 200 - 1 - 20)), kNormalFill);
    EXPECT_EQ(platform::QColorToColorref(window.pixelColor(17, 200 - 1 - 60)), kSelectedFill);
}

TEST_F(CCustomTabCtrlTest, RealFontMeasuresLabelsInTheBoldWidgetFont)
{
    // Built without MakeTab, so that the strip keeps its own text measure.
    Tab tab;
    tab.resize(400, 20);
    tab.ModifyStyle(0, kProgramStyle);
    const std::string strLabel = platform::Gbk(u8"番数");
    ASSERT_EQ(tab.InsertItem(0, strLabel, 0), 0);
    // The expected width is measured in the same bold font instead of written as a number, because
    // it depends on the fonts of the machine.
    platform::LogFont logFont = platform::GetDefaultGuiLogFont();
    logFont.lfWeight = 700;
    const int nWidth = GetTextSize(platform::CreateFontIndirect(logFont), strLabel).width();
    // Without this, a font that measures nothing would make the next check pass on padding alone.
    EXPECT_GT(nWidth, 0);
    EXPECT_EQ(tab.GetItem(0)->rcTab.Width(), 20 + nWidth + 4);
}

}  // namespace
