// A storm of chat pushes against the chat pane through the message layer:
// the pane's input box still takes a key typed while the storm is queued.
#include "shell/CGameChatViewvok.h"

#include "platform/GbkText.h"
#include "platform/qt/MessagePort.h"
#include "platform/qt/testing/KeyArrivalWatch.h"
#include "platform/qt/testing/SteppingTarget.h"
#include "shell/testing/FakeGameChatHost.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace {

constexpr uint32_t kChatStormWord = 0;      // the speaker's user id
constexpr size_t kChatStormTextByte = 48;  // the text of push 201210
constexpr size_t kChatStormPushBytes = 128;

std::unique_ptr<platform::BytesPayload> MakeChatPush(int nLine)
{
    std::vector<uint8_t> bytes(kChatStormPushBytes, 0);
    const int32_t nSpeaker = 102;
    std::memcpy(bytes.data() + kChatStormWord, &nSpeaker, sizeof nSpeaker);
    const std::string strText = "storm " + std::to_string(nLine);
    std::memcpy(bytes.data() + kChatStormTextByte, strText.data(), strText.size());
    return std::make_unique<platform::BytesPayload>(std::move(bytes));
}

TEST(ChatStormTest, TwentyThousandChatPushesLeaveTheInputBoxTakingKeys)
{
    constexpr int kStorm = 20000;
    platform::ManualClock clock;
    platform::SetDeliveryClock(&clock);
    FakeGameChatHost host;
    host.names = {{102, platform::Gbk(u8"乙")}};
    CGameChatViewvok view;
    view.SetChatHost(&host);
    view.resize(228, 300);
    view.show();
    view.GetInputBox()->show();
    QLineEdit *pInput = view.GetInputBox()->lineEdit();
    // Stands where the frame's push handling stands: each posted push goes
    // to the pane's chat handler, and the slices' fake clock moves by a
    // millisecond for each line, after the line was really written.
    platform::testing::SteppingTarget frame(
        clock, 1, [&view](platform::UINT, platform::WPARAM, std::unique_ptr<platform::MessagePayload> payload) {
            if (auto *pPush = dynamic_cast<platform::BytesPayload *>(payload.get()))
                view.OnChatText(pPush->value);
        });
    const platform::testing::KeyArrivalWatch watch(pInput, [&frame] { return frame.GetHandled(); });

    // The relay thread hands the pushes over as fast as the socket gives
    // them; the key is typed once they are all queued.
    std::thread relay([hFrame = frame.GetHandle()] {
        for (int n = 0; n < kStorm; ++n)
            platform::PostMessage(hFrame, platform::WM_USER + 1, 0, 0, MakeChatPush(n));
    });
    relay.join();
    QCoreApplication::postEvent(pInput, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));

    // Each push has its own generous bound: the storm is long under the
    // sanitizers on a busy machine, but it never stalls.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (frame.GetHandled() < kStorm && std::chrono::steady_clock::now() < deadline) {
        const int nBefore = frame.GetHandled();
        QCoreApplication::processEvents();
        if (frame.GetHandled() != nBefore)
            deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    }
    platform::SetDeliveryClock(nullptr);
    ASSERT_EQ(frame.GetHandled(), kStorm);
    ASSERT_EQ(watch.GetCountsAtKeys().size(), 1u);
    // The key came in after the first slice of pushes, long before the last.
    EXPECT_LT(watch.GetCountsAtKeys()[0], kStorm / 10);
    EXPECT_EQ(pInput->text(), "a");

    // Every push made its line, in order: the pane keeps the newest.
    const QTextDocument &document = *view.GetChatText()->document();
    ASSERT_EQ(document.blockCount(), CChatRichEdit::kMaxChatLines);
    EXPECT_EQ(document.lastBlock().previous().text(), QString::fromUtf8(u8" 乙说：storm %1").arg(kStorm - 1));
    EXPECT_EQ(document.firstBlock().text(),
              QString::fromUtf8(u8" 乙说：storm %1").arg(kStorm - (CChatRichEdit::kMaxChatLines - 1)));
}

}  // namespace
