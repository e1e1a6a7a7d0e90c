// Two hundred seeded hands of the whole program at the stand-in's table, on
// its channel and beside the hall stand-in, with a seeded plan of faults
// struck into running hands: replies lost and late (the network check), the
// connection reset (the program is started again and re-enters), pushes cut
// short; the hall link closes at the end and the program ends. After every
// hand the program's rows must be the table's; its memory, sampled every ten
// hands, must stay near its value after hand ten. The chat pane starts
// full: its lines are the program's one growth per hand (about 0.7 KiB a
// line, nine lines a hand, up to the pane's cap), and held at the cap they
// leave in the samples what the rest of the program keeps per hand.
#include "shell/tests/StandinTableFixture.h"

#include "shell/CChatRichEdit.h"
#include "shell/CGameChatViewvok.h"
#include "shell/CSettlementDlg.h"
#include "shell/ShellMessages.h"
#include "shell/testing/HandChatLines.h"
#include "tools/server-standin/StandinFaultPlan.h"

#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <map>
#include <unistd.h>

// GCC names an AddressSanitizer build by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define MJ_SOAK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MJ_SOAK_UNDER_ASAN 1
#endif
#endif

#if defined(MJ_SOAK_UNDER_ASAN)
#include <sanitizer/lsan_interface.h>

// The sanitizer's allocator (its allocator_interface.h, which not every
// compiler ships).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" void __sanitizer_purge_allocator();

// Freed blocks wait in the sanitizer's quarantine before reuse, resident
// while they wait, and the blocks of every size the quarantine held stay
// with their size class: at its default size the quarantine alone grows the
// process by some hundred MiB over the first hands. This run looks at
// memory over time, not at a block used after its release (every other test
// still does), so it keeps none.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=0";
}
#endif

namespace startup_testing {
namespace {

using namespace StandinCode;

constexpr uint32_t kSeed = 48;
constexpr uint32_t kHands = 200;
// Each lost or late reply costs this much real time.
constexpr auto kRequestWait = 1500ms;
// Fake time: a hand runs a few minutes of it at most.
constexpr uint32_t kHandBoundMs = 900000;
constexpr uint32_t kSampleEvery = 10;
constexpr size_t kMemorySlack = 2u << 20;

// MJ_SOAK_SEED and MJ_SOAK_HANDS replay another plan, or the first hands
// of this one, when a hand that went wrong is looked into; MJ_SOAK_TRACE=N
// prints hand N's pushes, requests and every change of the differing rows.
uint32_t FromEnvironment(const char *pszName, uint32_t dwDefault)
{
    const char *pszValue = std::getenv(pszName);
    if (pszValue == nullptr || *pszValue == 0)
        return dwDefault;
    return uint32_t(std::strtoul(pszValue, nullptr, 10));
}

size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t nPages = 0;
    size_t nResident = 0;
    statm >> nPages >> nResident;
    return nResident * size_t(sysconf(_SC_PAGESIZE));
}

// What the program and the stand-ins hold, beside what the allocator keeps
// resident for reuse (given back to the system first, where it can be).
size_t LiveHeapBytes()
{
#if defined(MJ_SOAK_UNDER_ASAN)
    __sanitizer_purge_allocator();
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

bool IsWithinSlack(size_t nValue, size_t nBase)
{
    return std::max(nValue, nBase) - std::min(nValue, nBase) <= kMemorySlack;
}

CSettlementWindow *OpenSettlementWindow()
{
    for (QWidget *pWidget : QApplication::allWidgets())
        if (auto *pWindow = dynamic_cast<CSettlementWindow *>(pWidget); pWindow != nullptr && pWindow->isVisible())
            return pWindow;
    return nullptr;
}

class StandinTableSoak : public StandinTableProgram {
protected:
    enum class HandEnd { Seen, Away, Stalled };

    void Enter()
    {
        StartProgram();
        App().bKeepPushes = false;
        m_nTracedRequests = 0;
        App().GetConnection()->SetRequestTimeoutCap(kRequestWait);
        App().beforePush = [this](uint32_t dwCode, std::span<const uint8_t> data) { OnPush(dwCode, data); };
        FillChatToCap();
    }
    // Earlier hands' lines until the pane holds its cap (a pane that took
    // none stops the filling); a program started again fills it again.
    void FillChatToCap()
    {
        for (int nHand = 1; nHand <= CChatRichEdit::kMaxChatLines && ChatLines() < CChatRichEdit::kMaxChatLines; ++nHand)
            for (const std::string &strLine : HandChatLines(nHand))
                Frame()->AddChatText(strLine);
        Settle();
    }
    // The first words of a push the program is about to take.
    static void TracePush(uint32_t dwCode, std::span<const uint8_t> data)
    {
        const std::vector<uint8_t> body(data.begin(), data.end());
        std::printf("  push %u:", dwCode);
        for (size_t nWord = 0; nWord < 28 && 4 * nWord + 4 <= body.size(); ++nWord)
            std::printf(" %d", W::Get(body, nWord));
        std::printf("\n");
    }
    // The requests sent since the last step, and the differing rows when
    // they changed.
    void TraceStep(uint32_t dwFakeMs)
    {
        std::string strRows;
        for (const std::string &strLine : RowDifferences())
            strRows += "    " + strLine + "\n";
        if (strRows != m_strTracedRows)
            std::printf("  %u ms, rows:\n%s", dwFakeMs, strRows.c_str());
        m_strTracedRows = strRows;
        const std::vector<uint32_t> codes = RequestCodes();
        for (; m_nTracedRequests < codes.size(); ++m_nTracedRequests)
            std::printf("  request %u\n", codes[m_nTracedRequests]);
    }

    // At the hand's end, before the program takes it: the rows as they
    // stood when the last tile went.
    void OnPush(uint32_t dwCode, std::span<const uint8_t> data)
    {
        ++m_nHandPushes;
        if (m_nHand == m_nTrace)
            TracePush(dwCode, data);
        if (dwCode != kHandEnd)
            return;
        m_bHandEnded = true;
        const StandinHandResult result = Read([](const CStandinGame &game) { return game.GetLastResult(); });
        for (const std::string &line : RowDifferences(kOwnChair, true))
            ADD_FAILURE() << "hand " << m_nHand << " (" << GetStandinHandFaultName(m_eFault) << " " << m_dwFaultCode
                          << "; winner "
                          << result.nWinner << ", discarder " << result.nDiscarder << ", face "
                          << result.nWinningFace << (result.bRobbing ? ", robbed" : "") << "): " << line;
    }

    // Once the deal is over and the turn clock runs; one command at a time,
    // a second of play after the last.
    void KeepAutoPlayOn()
    {
        if (m_nAutoPlayWait > 0) {
            --m_nAutoPlayWait;
            return;
        }
        if (!Game().IsAutoPlayOn() && Game().GetRunningFlag() != 0 && Game().GetClock().bShown != 0) {
            Game().GetGameCore().PostMessage(kCmdAutoPlay, 0);
            m_nAutoPlayWait = 100;
        }
    }

    void Strike(const StandinFaultPoint &point)
    {
        switch (point.eFault) {
        case StandinHandFault::DroppedReply:
            Channel().SetReplyFault(point.dwCode, CStandinFault::Silence);
            break;
        case StandinHandFault::LateReply:
            Channel().SetReplyFault(point.dwCode, CStandinFault::LateTillNext);
            break;
        case StandinHandFault::Reset:
            Channel().ResetConnection();
            m_bReentryDue = true;
            break;
        case StandinHandFault::PushCutShort:
            Table().CutNextPushShort(nSession);
            break;
        case StandinHandFault::None:
            break;
        }
    }
    // A spoiled reply that found no request this hand is taken back.
    void Disarm(const StandinFaultPoint &point)
    {
        if (point.dwCode != 0)
            Channel().SetReplyFault(point.dwCode, CStandinFault::None);
        Table().CutNextPushShort(0);
    }
    // The reset told the player; the window closes, and a new program (as
    // the player starts from the hall) enters the table mid-hand.
    void ReEnter()
    {
        m_bReentryDue = false;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !IsConnected() && !App().vecBoxes.empty(); }, kBoundMs))
            << "hand " << m_nHand << ": the reset went unnoticed";
        platform::PostMessage(Frame()->GetHandle(), WM_FRAME_CLOSE, 0, 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return App().nLoopEnds == 1; }, kBoundMs));
        pApp->ExitInstance();
        pApp.reset();
        Enter();
        ++m_nReentries;
        m_bAway = true;
    }

    HandEnd PlayHand(const StandinFaultPoint &point)
    {
        m_bHandEnded = false;
        m_bAway = false;
        m_nHandPushes = 0;
        m_nAutoPlayWait = 0;
        bool bStruck = point.eFault == StandinHandFault::None;
        m_eFault = StandinHandFault::None;
        Channel().ClearRequests();
        PressStart();
        for (uint32_t t = 0; t < kHandBoundMs; t += 10) {
            // The table and the program catch up before anything is read
            // or the clocks move.
            if (!Settle())
                return HandEnd::Stalled;
            if (m_bHandEnded)
                break;
            if (m_nHand == m_nTrace)
                TraceStep(t);
            // Re-entered after the table ended the hand without it.
            if (m_bAway && Game().GetRunningFlag() == 0 && TablePhaseIs(StandinPhase::WaitingReady))
                return HandEnd::Away;
            if (!bStruck && m_nHandPushes >= point.nAfterPushes) {
                Strike(point);
                bStruck = true;
                m_eFault = point.eFault;
                m_dwFaultCode = point.dwCode;
                ++m_struck[point.eFault];
            }
            if (m_bReentryDue) {
                ReEnter();
                if (::testing::Test::HasFatalFailure())
                    return HandEnd::Stalled;
            }
            KeepAutoPlayOn();
            Step();
        }
        Disarm(point);
        if (!m_bHandEnded)
            return HandEnd::Stalled;
        m_nChecks += Requests(kNetworkCheck).size();
        return HandEnd::Seen;
    }
    // Where a hand that did not end stands.
    std::string DescribeStall()
    {
        std::string text = "table phase " + std::to_string(int(Read([](const CStandinGame &game) { return game.GetPhase(); }))) +
                           ", turn chair " + std::to_string(Read([](const CStandinGame &game) { return game.GetTurnChair(); })) +
                           ", program running " + std::to_string(Game().GetRunningFlag()) + ", connected " +
                           std::to_string(IsConnected()) + ", boxes " + std::to_string(App().vecBoxes.size()) + (App().vecBoxes.empty() ? "" : " (" + App().vecBoxes.back().strText + ")") +
                           ", pushes " + std::to_string(m_nHandPushes) + ", requests";
        for (uint32_t dwCode : RequestCodes())
            text += " " + std::to_string(dwCode);
        return text;
    }
    // The dice strips are decoded when a roll first shows them and kept
    // from then on: a program that entered mid-hand holds none of them
    // (4.3 MiB under the table's other pictures) until it sees a roll, and
    // the whole set only after every face came up on both dice, some hands
    // later. Decoded before each sample, as those rolls would, they are in
    // every sample alike, and a strip decoded twice would still show.
    void DecodeDiceStrips()
    {
        for (size_t nStrip = kImgDice1; nStrip < kImgDice1 + 12; ++nStrip)
            ASSERT_NE(Game().GetResourceRecord(Game().GetImageId(nStrip)), nullptr) << "dice strip " << nStrip;
    }
    // The chat pane's lines: the pane's cap from the program's start.
    int ChatLines()
    {
        CGameChatViewvok *pChat = Frame()->GetChatView();
        return pChat == nullptr || pChat->GetChatText() == nullptr ? 0 : pChat->GetChatText()->document()->blockCount();
    }
    // What the player does after a hand: reads the settlement and closes it.
    void CloseSettlement()
    {
        if (!RunUntil([] { return OpenSettlementWindow() != nullptr; }, 20000))
            return;
        if (auto *pOk = OpenSettlementWindow()->findChild<QPushButton *>("1"))
            pOk->click();
        Settle();
    }

    int32_t m_nHand = 0;
    int32_t m_nTrace = int32_t(FromEnvironment("MJ_SOAK_TRACE", 0));
    std::string m_strTracedRows;
    size_t m_nTracedRequests = 0;
    StandinHandFault m_eFault = StandinHandFault::None;
    uint32_t m_dwFaultCode = 0;
    size_t m_nHandPushes = 0;
    bool m_bHandEnded = false;
    bool m_bReentryDue = false;
    bool m_bAway = false;
    uint32_t m_nAutoPlayWait = 0;
    size_t m_nReentries = 0;
    size_t m_nChecks = 0;
    std::map<StandinHandFault, int> m_struck;
};

TEST_F(StandinTableSoak, TwoHundredHandsWithFaultsKeepTheRowsAndTheMemoryAndTheHallEndsTheProgram)
{
    const auto started = std::chrono::steady_clock::now();
    const uint32_t dwSeed = FromEnvironment("MJ_SOAK_SEED", kSeed);
    const uint32_t nHands = FromEnvironment("MJ_SOAK_HANDS", kHands);
    std::printf("seed %u, %u hands\n", dwSeed, nHands);
    StartTable(Desc(dwSeed));
    Enter();
    const std::vector<StandinFaultPoint> plan = MakeStandinFaultPlan(dwSeed, nHands);
    std::vector<size_t> resident;
    std::vector<size_t> live;
    int nAway = 0;
    for (m_nHand = 1; m_nHand <= int32_t(nHands); ++m_nHand) {
        const StandinFaultPoint &point = plan[size_t(m_nHand - 1)];
        const HandEnd eEnd = PlayHand(point);
        ASSERT_NE(eEnd, HandEnd::Stalled) << "hand " << m_nHand << " (" << GetStandinHandFaultName(point.eFault)
                                          << ") did not end: " << DescribeStall();
        if (eEnd == HandEnd::Away)
            ++nAway;
        else
            CloseSettlement();
        ASSERT_TRUE(App().vecBoxes.empty()) << "hand " << m_nHand << ": " << App().vecBoxes.front().strText;
        // Every sample at the same point: the hand over, its settlement
        // closed, the program at the table, the dice strips decoded.
        if (m_nHand % kSampleEvery == 0) {
            DecodeDiceStrips();
            ASSERT_TRUE(Settle());
            live.push_back(LiveHeapBytes());
            resident.push_back(ResidentBytes());
            std::printf("hand %3d: resident %8.2f MiB, live heap %8.2f MiB, chat lines %4d, re-entries %2zu, %.0f s\n",
                        m_nHand, double(resident.back()) / (1 << 20), double(live.back()) / (1 << 20), ChatLines(),
                        m_nReentries, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
            std::fflush(stdout);
        }
    }
    for (const auto &[eFault, nCount] : m_struck)
        std::printf("%s: %d\n", GetStandinHandFaultName(eFault), nCount);
    std::printf("network checks %zu, re-entries %zu, hands ended away %d\n", m_nChecks, m_nReentries, nAway);
    // Every kind met the program (a few hands replayed may not meet all).
    if (nHands >= kHands) {
        EXPECT_GT(m_struck[StandinHandFault::DroppedReply], 0);
        EXPECT_GT(m_struck[StandinHandFault::LateReply], 0);
        EXPECT_GT(m_struck[StandinHandFault::Reset], 0);
        EXPECT_GT(m_struck[StandinHandFault::PushCutShort], 0);
        EXPECT_GT(m_nChecks, 0u);
    }
    // Under the sanitizer the resident size also holds its own records
    // (a stack for every allocation site met, kept for good) and the
    // size-class blocks its allocator keeps: it is printed, and the bytes
    // the program holds are what must stay level.
    for (size_t n = 1; n < resident.size(); ++n) {
        const size_t nHand = (n + 1) * kSampleEvery;
        std::printf("after hand %3zu: resident %+7.2f MiB, live heap %+7.2f MiB against hand %u\n", nHand,
                    (double(resident[n]) - double(resident[0])) / (1 << 20),
                    (double(live[n]) - double(live[0])) / (1 << 20), kSampleEvery);
#if defined(MJ_SOAK_UNDER_ASAN)
        EXPECT_TRUE(IsWithinSlack(live[n], live[0])) << "live heap after hand " << nHand << " against hand " << kSampleEvery;
#else
        EXPECT_TRUE(IsWithinSlack(resident[n], resident[0])) << "resident after hand " << nHand << " against hand " << kSampleEvery;
#endif
    }
    if (resident.size() > 1) {
        const double dHands = double(kSampleEvery * (resident.size() - 1));
        std::printf("hands %u to %zu, a hand: resident %+.2f KiB, live heap %+.2f KiB\n", kSampleEvery,
                    kSampleEvery * resident.size(), (double(resident.back()) - double(resident[0])) / 1024 / dHands,
                    (double(live.back()) - double(live[0])) / 1024 / dHands);
    }

    // The hall goes away mid-hand: the program ends itself a second later,
    // with no report to a hall that is not there.
    PressStart();
    ASSERT_TRUE(RunUntil([&] { return Game().GetRunningFlag() != 0; }, 60000));
    hall.DisconnectClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !App().IsHallAlive(); }, kBoundMs));
    timers.Advance(1000);
    EXPECT_EQ(App().nLoopEnds, 1);
    pApp->ExitInstance();
    pApp.reset();
    pServer->Stop();
#if defined(MJ_SOAK_UNDER_ASAN)
    const int nLeaks = __lsan_do_recoverable_leak_check();
    EXPECT_EQ(nLeaks, 0) << "the leak report is above";
    std::printf("leak check: %s\n", nLeaks == 0 ? "no leak reported" : "leaks reported");
#endif
    std::printf("%u hands in %.0f s\n", nHands,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

}  // namespace
}  // namespace startup_testing
