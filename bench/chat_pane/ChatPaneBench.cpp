// The chat pane's cost of one more line, with 0, 500 and 1000 lines already
// kept (1000 is the pane's cap: each new line then pushes the oldest out).
// The pane is shown at the size it has beside a 1024-pixel table; each line
// is a player's words as the chat push writes them. The "drawn" rows also
// let the pane lay out and paint once per line, as a storm of lines with the
// loop turning between them would. The door row (BM_Door_, judged by
// scripts/bench) hands the push handler a server message whose text is bad
// GBK from its offset to its end, at 64 KiB and at the most a message of
// the channel holds, through the real chat pane.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextDocument>

#include <string>

#include "bench/common/QtBenchMain.h"
#include "net/CGameNotifyHandler.h"
#include "net/GamePushReader.h"
#include "net/channel/ZelLimits.h"
#include "net/testing/FakeNotifyApp.h"
#include "net/testing/FakeNotifyFrame.h"
#include "platform/GbkText.h"
#include "shell/CChatRichEdit.h"
#include "shell/CGameChatViewvok.h"

#include <vector>

namespace {

// Lines above the kept count before the pane is filled again: the cost of
// the row is that of a line at (about) the kept count.
constexpr int kSlack = 50;

std::string ChatLine(int n)
{
    return platform::Gbk(u8" 玩家") + std::to_string(n % 4) + platform::Gbk(u8"说：") + "<c=8421440>" +
           platform::Gbk(u8"快点出牌吧，等得花都谢了 ") + std::to_string(n) + "\r\n";
}

void Refill(CChatRichEdit &chat, int nKept)
{
    chat.ClearText();
    for (int n = 0; n < nKept; ++n)
        chat.AppendMarkup(ChatLine(n));
    QApplication::processEvents();
}

void AppendLines(benchmark::State &state, bool bDraw)
{
    const int nKept = int(state.range(0));
    CChatRichEdit chat;
    chat.CreateChatFont();
    chat.resize(228, 300);
    chat.show();
    Refill(chat, nKept);
    int nLine = nKept;
    for (auto _ : state) {
        chat.AppendMarkup(ChatLine(nLine++));
        if (bDraw)
            QApplication::processEvents();
        if (nKept < CChatRichEdit::kMaxChatLines && nLine >= nKept + kSlack) {
            state.PauseTiming();
            Refill(chat, nKept);
            nLine = nKept;
            state.ResumeTiming();
        }
    }
    state.counters["lines_kept"] = chat.document()->blockCount();
    state.SetItemsProcessed(state.iterations());
}

void BM_ChatPaneLine(benchmark::State &state) { AppendLines(state, false); }
void BM_ChatPaneLineDrawn(benchmark::State &state) { AppendLines(state, true); }
BENCHMARK(BM_ChatPaneLine)->Unit(benchmark::kMicrosecond)->Arg(0)->Arg(500)->Arg(1000);
BENCHMARK(BM_ChatPaneLineDrawn)->Unit(benchmark::kMicrosecond)->Arg(0)->Arg(500)->Arg(1000);

// The frame of the notification layer's tests, with the chat pane of the
// game's own frame.
class ChatPaneFrame : public FakeNotifyFrame {
public:
    ChatPaneFrame(NotifyCallLog &log, CGameChatView &chat) : FakeNotifyFrame(log), m_chat(chat) {}
    IGameChatView *GetChatView() override { return &m_chat; }

private:
    CGameChatView &m_chat;
};

// A server message shown as it is (type 2, word 2) whose text is bad GBK
// pairs, a lead byte and a space, to the end of the payload.
std::vector<uint8_t> MakeBadGbkServerMessage(size_t nBytes)
{
    std::vector<uint8_t> payload(nBytes, 0);
    payload[8] = 2;
    for (size_t i = GamePush::kServerMessageOffset; i + 1 < nBytes; i += 2) {
        payload[i] = 0x81;
        payload[i + 1] = ' ';
    }
    return payload;
}

void BM_Door_ServerMessageBadGbk(benchmark::State &state)
{
    NotifyCallLog log;
    FakeNotifyApp app(log);
    CGameChatViewvok chat;
    ChatPaneFrame frame(log, chat);
    app.m_pFrame = &frame;
    CGameNotifyHandler handler(app);
    const std::vector<uint8_t> payload = MakeBadGbkServerMessage(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        handler.Dispatch(GamePush::kServerMessage, payload);
        // A line shown as it is ends where the server's text does: without a
        // line end of its own, the next push would lengthen the same line.
        state.PauseTiming();
        chat.GetChatText()->ClearText();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Door_ServerMessageBadGbk)->Arg(64 << 10)->Arg(kZelMaxMessageBytes)->Unit(benchmark::kMillisecond);

}  // namespace

static void PrintSummary(const bench::RatioReporter &reporter)
{
    // The pane's cost of a line must not grow with the lines it keeps.
    for (const std::string strRow : {"BM_ChatPaneLine", "BM_ChatPaneLineDrawn"})
        reporter.PrintRatio((strRow + ": a line with 1000 kept / with none").c_str(), strRow + "/1000",
                            strRow + "/0", 1.5);
}

int main(int argc, char **argv)
{
    return bench::RunQtBenchmarks(argc, argv, bench::RatioReporter::Clock::Cpu, PrintSummary);
}
