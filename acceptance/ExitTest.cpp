// Leaving by the operate pane's close button: the server learns it (whether
// a hand runs, then the leave), the hall gets the program's report, and the
// program ends with status 0.
#include "AcceptanceTable.h"
#include "TableLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// WM_COPYDATA, with which the program reports to the hall.
constexpr uint32_t kCopyData = 0x004A;

TEST(Acceptance, ExitByTheCloseButton)
{
    AcceptanceTable table("exit");
    TableSetup setup;
    // The exit status counts here: a sanitizer build checks leaks at the end
    // with the full unwinder, under which the known library leaks are
    // suppressed by name.
    if (const char *pAsan = std::getenv("ASAN_OPTIONS"))
        setup.env.emplace_back("ASAN_OPTIONS", pAsan);
    ASSERT_TRUE(table.Start(setup));
    ASSERT_TRUE(table.WaitForTable());
    const TableLayout layout(table.PaneArea(),
                             SkinLayout::Read(AcceptanceTable::ProgramDir() + "/skins/skin1/skin.ini"));
    table.Grab("before");
    table.Click(layout.CloseButton());
    // The room's options (the stand-in hall's: no ask before leaving) make
    // the leave 201120, after the question whether a hand runs.
    ASSERT_TRUE(table.WaitFor("the question whether a hand runs (201130)",
                              [&] { return table.CountRequests(201130) > 0; }));
    EXPECT_TRUE(table.WaitFor("the leave (201120)", [&] { return table.CountRequests(201120) > 0; }));
    EXPECT_EQ(table.CountRequests(201125), 0u);
    EXPECT_TRUE(table.WaitFor("the report at the hall", [&] { return table.CountHallMessages(kCopyData) > 0; }));
    ASSERT_TRUE(table.WaitFor("the program's end", [&] { return !table.IsClientRunning(); }));
    EXPECT_EQ(table.ClientExitStatus(), 0);
    EXPECT_NE(table.HallLog().find("the client ended with status 0"), std::string::npos) << table.HallLog();
}

}  // namespace
