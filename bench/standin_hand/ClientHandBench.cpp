// The client's CPU time per auto-played hand: the game object plays its own
// chair under auto-play against the stand-in's table on fake time, through
// the whole-hand harness of the game tests. The figure includes the table
// core and the scripted seats (the other program measures those alone).
// The same hands with the main window reported hidden draw nothing: that
// row is the logic, and the difference of the two is the drawing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextDocument>

#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/common/QtBenchMain.h"
#include "bench/common/ResidentSize.h"
#include "engine/resource/EngineShell.h"
#include "mahjong/testing/MainGameTestSupport.h"
#include "mahjong/testing/StandinWholeHands.h"
#include "shell/CChatRichEdit.h"
#include "shell/testing/HandChatLines.h"

namespace {

// The window is hidden: every frame runs its logic and skips the drawing.
class HiddenWindowShell : public AbortOnFatalShell {
public:
    bool IsMainWindowVisible() override { return false; }
};

void PlayHands(benchmark::State &state, bool bDraw)
{
    // Outlives the table, which leaves no shell behind when it goes.
    HiddenWindowShell hidden;
    StandinWholeHands table(StandinWholeHands::Desc(7));
    if (!table.IsStarted()) {
        state.SkipWithError("the table did not start");
        return;
    }
    if (!bDraw)
        engine::SetEngineShell(&hidden);
    for (auto _ : state) {
        if (!table.PlayHands(1, 600000)) {
            state.SkipWithError("a hand did not end");
            break;
        }
    }
    state.counters["mismatches"] = table.GetMismatches();
    state.SetItemsProcessed(state.iterations());
}

// Fifty hands in one table: the resident set after hand 10 and its growth
// per hand over hands 10 to 50.
void BM_ClientResidentOverFiftyHands(benchmark::State &state)
{
    for (auto _ : state) {
        StandinWholeHands table(StandinWholeHands::Desc(7));
        if (!table.IsStarted() || !table.PlayHands(10, 6000000)) {
            state.SkipWithError("the first ten hands did not end");
            return;
        }
        const double dAtTen = bench::ResidentKib();
        if (!table.PlayHands(40, 24000000)) {
            state.SkipWithError("hands 11 to 50 did not end");
            return;
        }
        state.counters["rss_after_10_kib"] = dAtTen;
        state.counters["growth_kib_per_hand"] = (bench::ResidentKib() - dAtTen) / 40.0;
    }
}

// Bytes the process holds on its heap (what malloc keeps for reuse aside).
double HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// The chat pane's heap per line, shown and laid out at a width of the
// argument's pixels (228: the pane beside a 1024-pixel table; 1: a pane
// squeezed to nothing, every character a line of the layout): the growth of
// forty hands of lines (below the pane's line cap), and the heap the pane
// holds once it is full (its bound, however long the session).
void BM_ChatPaneHeapPerLine(benchmark::State &state)
{
    for (auto _ : state) {
        CChatRichEdit chat;
        chat.CreateChatFont();
        chat.resize(int(state.range(0)), 300);
        chat.show();
        QApplication::processEvents();
        const double dEmpty = HeapBytes();
        int nHand = 0;
        auto playHand = [&] {
            for (const std::string &strLine : HandChatLines(++nHand))
                chat.AppendMarkup(strLine);
            QApplication::processEvents();
        };
        for (int n = 0; n < 10; ++n)
            playHand();
        const double dAtTen = HeapBytes();
        const int nLinesAtTen = chat.document()->blockCount();
        for (int n = 0; n < 40; ++n)
            playHand();
        const double dLines = double(chat.document()->blockCount() - nLinesAtTen);
        state.counters["lines_per_hand"] = dLines / 40.0;
        state.counters["bytes_per_line"] = (HeapBytes() - dAtTen) / dLines;
        state.counters["bytes_per_hand"] = (HeapBytes() - dAtTen) / 40.0;
        // Past the cap the oldest lines go as new ones come: the heap stays
        // where it stood when the pane filled.
        while (chat.document()->blockCount() < CChatRichEdit::kMaxChatLines)
            playHand();
        const double dFull = HeapBytes();
        for (int n = 0; n < 200; ++n)
            playHand();
        state.counters["full_pane_kib"] = (dFull - dEmpty) / 1024.0;
        state.counters["growth_past_cap_kib"] = (HeapBytes() - dFull) / 1024.0;
        state.counters["full_pane_lines"] = chat.document()->blockCount();
    }
}

// Hands with the table's voices, from two voice folders as a table of
// players of both genders at one dialect has them, against the same hands with
// no voice folder (every voice is a missing file). The processor time is
// the process's: the mixer mixes on its own thread, on SDL's dummy driver
// in real time. The hands run on fake time, so their voices overlap far
// more than at a real table.
void PlayHandsWithVoices(benchmark::State &state, bool bVoices)
{
    StandinWholeHands table(StandinWholeHands::Desc(7));
    if (!table.IsStarted()) {
        state.SkipWithError("the table did not start");
        return;
    }
    if (bVoices) {
        const std::string strSound = std::string(MJ_ASSET_DIR) + "sound/";
        table.SetSeatVoiceDirs({strSound + "00/", strSound + "10/", strSound + "00/", strSound + "10/"});
    }
    for (auto _ : state) {
        if (!table.PlayHands(1, 600000)) {
            state.SkipWithError("a hand did not end");
            break;
        }
    }
    state.counters["rss_kib"] = bench::ResidentKib();
    state.SetItemsProcessed(state.iterations());
}

void BM_ClientAutoPlayedHand(benchmark::State &state) { PlayHands(state, true); }
void BM_ClientHandWithVoices(benchmark::State &state) { PlayHandsWithVoices(state, true); }
void BM_ClientHandWithoutVoices(benchmark::State &state) { PlayHandsWithVoices(state, false); }
void BM_ClientAutoPlayedHandLogic(benchmark::State &state) { PlayHands(state, false); }
BENCHMARK(BM_ClientAutoPlayedHand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientAutoPlayedHandLogic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientHandWithoutVoices)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ClientHandWithVoices)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ClientResidentOverFiftyHands)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ChatPaneHeapPerLine)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(228)->Arg(1);

}  // namespace

static void PrintSummary(const bench::RatioReporter &reporter)
{
    const double dAll = reporter.GetTime("BM_ClientAutoPlayedHand");
    const double dLogic = reporter.GetTime("BM_ClientAutoPlayedHandLogic");
    if (dAll > 0 && dLogic > 0)
        std::printf("CPU per auto-played hand: %.1f ms, drawing %.1f ms (%.0f%%), logic %.1f ms\n", dAll,
                    dAll - dLogic, 100.0 * (dAll - dLogic) / dAll, dLogic);
    const double dVoiced = reporter.GetTime("BM_ClientHandWithVoices/process_time");
    const double dSilent = reporter.GetTime("BM_ClientHandWithoutVoices/process_time");
    if (dVoiced > 0 && dSilent > 0)
        std::printf("process CPU per hand: with voices %.1f ms, without %.1f ms (%+.0f%%)\n", dVoiced, dSilent,
                    100.0 * (dVoiced - dSilent) / dSilent);
}

int main(int argc, char **argv)
{
    // The voices play on a silent device that mixes in real time.
    qputenv("SDL_AUDIODRIVER", "dummy");
    return bench::RunQtBenchmarks(argc, argv, bench::RatioReporter::Clock::Cpu, PrintSummary);
}
