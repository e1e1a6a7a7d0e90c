#include "net/tests/client/NotifyTestTable.h"

namespace {

using Calls = std::vector<std::string>;

// The modal box of the lost-connection push runs a nested event loop, which
// delivers the queued pushes to the frame: they must wait until the current
// dispatch is over and then run in their order.
TEST(NotifyDispatchGuard, PushesDuringAModalBoxRunAfterTheDispatchInOrder)
{
    NotifyTable table;
    table.frame.m_onModal = [&table] {
        // The payloads live only during these calls, as the frame's do.
        std::vector<uint8_t> chat = PushBytes(64).Word(0, 31).Text(48, "first");
        table.handler.Dispatch(201210, chat);
        std::vector<uint8_t> hall = PushBytes(4).Word(0, 5);
        table.handler.Dispatch(211025, hall);
        table.handler.Dispatch(211010, PushBytes(3));  // refused when its turn comes
        table.handler.Dispatch(229160, PushBytes(9));
    };
    EXPECT_EQ(table.Dispatch(229405, {}),
              (Calls{"app.ReportToHall()", "app.CloseConnection()",
                     "frame.ShowModalMessage(" + G(u8"网络连接中断，请重新登录大厅") + ")", "frame.ModalClosed()", "frame.DestroyNow()", "chat.OnChatText(first)", "app.NotifyHall(5)",
                     "game.OnTileDrawn(9)"}));

    // The guard is released: the next push runs at once, even a second modal one.
    table.frame.m_onModal = [&table] { table.handler.Dispatch(211025, PushBytes(4).Word(0, 6)); };
    EXPECT_EQ(table.Dispatch(211025, PushBytes(4).Word(0, 8)), Calls{"app.NotifyHall(8)"});
    const auto calls = table.Dispatch(229405, {});
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "app.NotifyHall(6)");
}

// A deferred push that itself opens a modal box defers what comes during it.
TEST(NotifyDispatchGuard, DeferredPushesDeferInTurn)
{
    NotifyTable table;
    int nModal = 0;
    table.frame.m_onModal = [&] {
        if (++nModal == 1)
            table.handler.Dispatch(229405, {});
        table.handler.Dispatch(211025, PushBytes(4).Word(0, static_cast<uint32_t>(nModal)));
    };
    const auto calls = table.Dispatch(229405, {});
    const std::string strBox = "frame.ShowModalMessage(" + G(u8"网络连接中断，请重新登录大厅") + ")";
    const Calls expected{"app.ReportToHall()", "app.CloseConnection()", strBox,
                         "frame.ModalClosed()", "frame.DestroyNow()", "app.ReportToHall()",
                         "app.CloseConnection()", strBox,
                         "frame.ModalClosed()", "frame.DestroyNow()", "app.NotifyHall(1)", "app.NotifyHall(2)"};
    EXPECT_EQ(calls, expected);
}

// A push put off under a modal box stays counted in the channel's backlog
// until it has been handled: a box that stays up holds the channel's reading
// at its cap instead of gathering whatever the server sends meanwhile.
TEST(NotifyDispatchGuard, PushesPutOffUnderAModalBoxKeepTheirBacklogTickets)
{
    NotifyTable table;
    auto pBacklog = std::make_shared<ZelBacklog>();
    size_t nDuringBox = 0;
    table.frame.m_onModal = [&] {
        table.handler.Dispatch(211025, PushBytes(4).Word(0, 5), ZelBacklogTicket(pBacklog, 1000));
        table.handler.Dispatch(211025, PushBytes(4).Word(0, 6), ZelBacklogTicket(pBacklog, 2000));
        nDuringBox = pBacklog->GetBytes();
    };
    table.handler.Dispatch(229405, {}, ZelBacklogTicket(pBacklog, 100));
    EXPECT_EQ(nDuringBox, 3100u);
    EXPECT_EQ(pBacklog->GetBytes(), 0u);
    EXPECT_EQ(table.log.m_calls.back(), "app.NotifyHall(6)");
}

}  // namespace
