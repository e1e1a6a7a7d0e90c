// The time a storm of 20,000 score updates takes to drain: a relay thread
// posts the pushes as fast as it can, and the UI thread takes them in the
// message layer's slices, painting and taking input between them, as the
// program does. Each push updates every row of the player list (as the
// table's server sends it), which is shown at the width it has beside the
// table on a 1024-pixel screen, the narrowest it gets. The reference is a
// plain Qt table of the same rows and columns, its cells set from events
// posted by a thread, with nothing between them and no slices.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableWidget>

#include <algorithm>
#include <atomic>
#include <memory>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/QtBenchMain.h"
#include "bench/common/ResidentSize.h"
#include "net/GamePushReader.h"
#include "platform/qt/MessageLayer.h"
#include "shell/CPlayerView.h"
#include "shell/HallLayouts.h"
#include "shell/ShellMessages.h"
#include "shell/testing/FakePaneAppHost.h"
#include "shell/testing/TestGameApp.h"

namespace {

constexpr int kStorm = 20000;
constexpr int kSeats = 4;
// The push: the item count, then from byte 20 items of 52 bytes, each the
// user id, a word not used, the score, the silver, the level id and the
// level title.
constexpr size_t kItemsByte = 20;
constexpr size_t kItemBytes = 52;
constexpr size_t kScoreByte = 8;
// The player list beside the table of a 1024 x 768 screen.
constexpr int kPaneWidth = 220;
constexpr int kPaneHeight = 200;

std::vector<uint8_t> ScoreUpdate(int nPush)
{
    std::vector<uint8_t> body(kItemsByte + kItemBytes * kSeats, 0);
    const int32_t nCount = kSeats;
    std::memcpy(body.data(), &nCount, sizeof nCount);
    for (int i = 0; i < kSeats; ++i) {
        uint8_t *pItem = body.data() + kItemsByte + kItemBytes * size_t(i);
        const int32_t nUserId = 101 + i;
        const int32_t nScore = nPush * kSeats + i;
        std::memcpy(pItem, &nUserId, sizeof nUserId);
        std::memcpy(pItem + kScoreByte, &nScore, sizeof nScore);
    }
    return body;
}

// A player who enters the table: the message's wParam, with the user id
// in lParam.
constexpr platform::WPARAM kEnterMessage = 1;

void SeatFourPlayers(FakePaneAppHost &host)
{
    for (int i = 0; i < kSeats; ++i)
        host.SetSeat(i, 101 + i, "player" + std::to_string(i));
    host.nMyUserId = 101;
}

// Where the frame's push handling stands: the records take the scores, then
// the list shows them, as the notification handler does it; an entering
// player gets his row.
class ScoreFrame : public platform::MessageTarget {
public:
    ScoreFrame(FakePaneAppHost &host, CPlayerView &view) : m_host(host), m_view(view) {}

    platform::LRESULT OnMessage(platform::UINT, platform::WPARAM wParam, platform::LPARAM lParam,
                                std::unique_ptr<platform::MessagePayload> payload) override
    {
        if (wParam == kEnterMessage) {
            UserRecord record {};
            record.nUserId = int32_t(lParam);
            const std::string strName = "guest" + std::to_string(lParam);
            std::memcpy(record.szName, strName.data(), std::min(strName.size(), sizeof record.szName - 1));
            m_view.AddUserRow(record);
        } else if (auto *pPush = dynamic_cast<platform::BytesPayload *>(payload.get())) {
            const std::vector<uint8_t> &body = pPush->value;
            for (int i = 0; i < kSeats; ++i)
                std::memcpy(&m_host.seats[size_t(i)].nScore, body.data() + kItemsByte + kItemBytes * size_t(i) + kScoreByte,
                            sizeof(int32_t));
            m_view.RefreshSeatRows(body);
        }
        m_nHandled.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    int GetHandled() const { return m_nHandled.load(std::memory_order_relaxed); }
    void Reset() { m_nHandled = 0; }

private:
    FakePaneAppHost &m_host;
    CPlayerView &m_view;
    std::atomic<int> m_nHandled {0};
};

void BM_ScoreStormPlayerList(benchmark::State &state)
{
    FakePaneAppHost host;
    SeatFourPlayers(host);
    CPlayerView view(host);
    view.resize(kPaneWidth, kPaneHeight);
    platform::SendMessage(view.GetHandle(), WM_GAME_START, 0, 0);
    view.show();
    QApplication::processEvents();
    ScoreFrame frame(host, view);
    for (auto _ : state) {
        frame.Reset();
        std::thread relay([hFrame = frame.GetHandle()] {
            for (int n = 0; n < kStorm; ++n)
                platform::PostMessage(hFrame, platform::WM_USER + 1, 0, 0,
                                      std::make_unique<platform::BytesPayload>(ScoreUpdate(n)));
        });
        while (frame.GetHandled() < kStorm)
            QApplication::processEvents();
        relay.join();
        // What the last slice changed is painted too.
        QApplication::processEvents();
    }
    state.counters["pushes"] = kStorm;
}

// A plain Qt table: a thread posts one event per push, each sets the rows'
// score cells.
class ScoreEvent : public QEvent {
public:
    explicit ScoreEvent(int nPush) : QEvent(Type()), m_nPush(nPush) {}
    static QEvent::Type Type()
    {
        static const auto eType = static_cast<QEvent::Type>(QEvent::registerEventType());
        return eType;
    }
    int m_nPush;
};

class PlainScoreTable : public QTableWidget {
public:
    PlainScoreTable() : QTableWidget(kSeats, 5)
    {
        for (int nRow = 0; nRow < kSeats; ++nRow)
            for (int nCol = 0; nCol < 5; ++nCol)
                setItem(nRow, nCol, new QTableWidgetItem(QString::number(nCol)));
    }
    std::atomic<int> nHandled {0};

protected:
    bool event(QEvent *pEvent) override
    {
        if (pEvent->type() != ScoreEvent::Type())
            return QTableWidget::event(pEvent);
        const int nPush = static_cast<ScoreEvent *>(pEvent)->m_nPush;
        for (int nRow = 0; nRow < kSeats; ++nRow) {
            item(nRow, 1)->setText(QStringLiteral("level"));
            item(nRow, 2)->setText(QString::number(nPush * kSeats + nRow));
            item(nRow, 3)->setText(QString::number(0));
        }
        nHandled.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
};

void BM_ScoreStormPlainTable(benchmark::State &state)
{
    PlainScoreTable table;
    table.resize(kPaneWidth, kPaneHeight);
    table.show();
    QApplication::processEvents();
    for (auto _ : state) {
        table.nHandled = 0;
        std::thread relay([&table] {
            for (int n = 0; n < kStorm; ++n)
                QCoreApplication::postEvent(&table, new ScoreEvent(n));
        });
        while (table.nHandled.load(std::memory_order_relaxed) < kStorm)
            QApplication::processEvents();
        relay.join();
        QApplication::processEvents();
    }
    state.counters["pushes"] = kStorm;
}

// A thousand players entering the table's list and two thousand updates of
// the seats' scores, taken from a relay thread in the message layer's
// slices as the program takes them (goal: within 1 s in release).
constexpr int kEnteringPlayers = 1000;
constexpr int kEnteringUpdates = 2000;

void BM_PlayersEnterAndUpdates(benchmark::State &state)
{
    FakePaneAppHost host;
    SeatFourPlayers(host);
    uint64_t nFits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto pView = std::make_unique<CPlayerView>(host);
        pView->resize(kPaneWidth, kPaneHeight);
        platform::SendMessage(pView->GetHandle(), WM_GAME_START, 0, 0);
        pView->show();
        QApplication::processEvents();
        const uint64_t nFitsBefore = pView->GetColumnFitCount();
        auto pFrame = std::make_unique<ScoreFrame>(host, *pView);
        state.ResumeTiming();
        std::thread relay([hFrame = pFrame->GetHandle()] {
            for (int n = 0; n < kEnteringPlayers; ++n)
                platform::PostMessage(hFrame, platform::WM_USER + 1, kEnterMessage, 10000 + n, nullptr);
            for (int n = 0; n < kEnteringUpdates; ++n)
                platform::PostMessage(hFrame, platform::WM_USER + 1, 0, 0,
                                      std::make_unique<platform::BytesPayload>(ScoreUpdate(n)));
        });
        while (pFrame->GetHandled() < kEnteringPlayers + kEnteringUpdates)
            QApplication::processEvents();
        relay.join();
        QApplication::processEvents();
        state.PauseTiming();
        nFits = pView->GetColumnFitCount() - nFitsBefore;
        pFrame.reset();
        pView.reset();
        state.ResumeTiming();
    }
    state.counters["pushes"] = kEnteringPlayers + kEnteringUpdates;
    state.counters["fits"] = double(nFits);
}

// The door of a player's enter push: a hostile server enters one player
// again and again, each time with a portrait id never seen, 136 bytes a
// push. The row takes the pushes' bytes (64 KiB, and the 60,000 enters of
// the storm) through the enter path's record and portrait steps: the push
// read, the record filled from it, the portrait loaded (no such file: the
// default). "grown_MiB" is what the process's resident size grew by over
// the first round.
constexpr size_t kEnterBytes = 136;
constexpr size_t kPortraitStorm = 60000;
constexpr size_t kEnterPortraitWord = 6;
constexpr size_t kEnterChairWord = 4;

std::vector<uint8_t> MakeEnterPushes(size_t nBytes)
{
    std::vector<uint8_t> pushes(nBytes / kEnterBytes * kEnterBytes, 0);
    for (size_t nPush = 0; nPush < pushes.size() / kEnterBytes; ++nPush) {
        uint8_t *pPush = pushes.data() + nPush * kEnterBytes;
        const int32_t words[] = {4242, 1, int32_t(1000000 + nPush), int32_t('A')};
        std::memcpy(pPush, &words[0], 4);
        std::memcpy(pPush + kEnterChairWord * 4, &words[1], 4);
        std::memcpy(pPush + kEnterPortraitWord * 4, &words[2], 4);
        std::memcpy(pPush + 9 * 4, &words[3], 1);
    }
    return pushes;
}

void BM_Door_PortraitIds(benchmark::State &state)
{
    const std::vector<uint8_t> pushes = MakeEnterPushes(size_t(state.range(0)));
    double dGrownMib = -1;
    for (auto _ : state) {
        state.PauseTiming();
        auto pApp = std::make_unique<CTestGameApp>();
        const double dBefore = bench::ResidentKib();
        state.ResumeTiming();
        for (size_t nAt = 0; nAt < pushes.size(); nAt += kEnterBytes) {
            const std::span<const uint8_t> push(pushes.data() + nAt, kEnterBytes);
            int32_t nChair = 0;
            if (!GamePush::ReadPlayerEnterChair(push, nChair))
                continue;
            WireUserRecord wire {};
            std::memcpy(&wire, push.data(), sizeof wire);
            UserRecord record {};
            pApp->UserRecordFromWire(record, wire);
            pApp->LoadPortrait(record.nPortraitId);
        }
        state.PauseTiming();
        if (dGrownMib < 0)
            dGrownMib = (bench::ResidentKib() - dBefore) / 1024;
        pApp.reset();
        state.ResumeTiming();
    }
    state.counters["pushes"] = double(pushes.size() / kEnterBytes);
    state.counters["grown_MiB"] = dGrownMib;
}

BENCHMARK(BM_Door_PortraitIds)
    ->Arg(64 << 10)
    ->Arg(int64_t(kPortraitStorm * kEnterBytes))
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_PlayersEnterAndUpdates)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ScoreStormPlayerList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ScoreStormPlainTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

static void PrintSummary(const bench::RatioReporter &reporter)
{
    const double dDrainMs = reporter.GetTime("BM_ScoreStormPlayerList/iterations:3/real_time");
    // A run filtered to other rows (the doors alone) did not measure it.
    if (dDrainMs <= 0)
        std::printf("A storm of %d score updates: not measured (goal <= 3000 ms)\n", kStorm);
    else
        std::printf("A storm of %d score updates drains in %.0f ms (goal <= 3000 ms)%s\n", kStorm, dDrainMs,
                    dDrainMs <= 3000 ? "" : "  MISSED");
    reporter.PrintRatio("Score storm: the player list / a plain Qt table", "BM_ScoreStormPlayerList/iterations:3/real_time",
                        "BM_ScoreStormPlainTable/iterations:3/real_time", 4.0);
}

int main(int argc, char **argv)
{
    return bench::RunQtBenchmarks(argc, argv, bench::RatioReporter::Clock::Real, PrintSummary);
}
