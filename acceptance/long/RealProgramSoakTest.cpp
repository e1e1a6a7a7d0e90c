// Fifty hands of the real program as the hall starts it, on the test display
// beside the stand-in server: the player presses start, lets the turn clock
// run out until the program's own take-over plays for him (three missed
// turns switch auto-play on), and closes each settlement. After every hand
// the program's resident memory and the processor time it spent on the hand
// (from /proc/PID/status and /proc/PID/stat) go to the log; the run asserts
// that every hand came round, that the program is still there at the end
// and, in a build without sanitizers, that its resident size stayed within
// its bound with the sound on. The chat pane starts at its line cap, as a
// pane of a long session stands: what the hands add to it then takes the
// place of older lines, so a rise of the resident size is the program's own.
// MJ_SOAK_HANDS plays fewer (or more) hands for a quick look; the bound holds
// after the last hand played.
#include "AcceptanceTable.h"
#include "TableLayout.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kHands = 50;
// A whole hand under ASan on a loaded machine, with three own turns waited
// out, is a few minutes at most; only a hang reaches this.
constexpr auto kHandBound = std::chrono::seconds(900);

// The program's resident size after the fifty hands, its sound on (voices
// and effects through the sample library on SDL's dummy driver). A
// sanitizer build maps shadow memory and pads every block, so only builds
// without one are held to it.
constexpr double kResidentBoundMiB = 75.0;
#if defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#elif defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Short clocks: the three missed turns that switch auto-play on cost six
// seconds a hand, the scripted seats think a tenth of a second.
constexpr const char *kTable = "seed = 48\n"
                               "client = 0\n"
                               "banker = 0\n"
                               "turn = 2\n"
                               "claim = 2\n"
                               "think = 100\n"
                               "deal = 500\n";

// The lines the program's chat pane keeps (its kMaxChatLines); the scenario
// sees the program from outside, as a player does.
constexpr int kChatLineCap = 1000;

// A player's line before the first hand, as many as the chat pane keeps: the
// pane is at its cap from the start. About as long as a hand's score lines.
std::string ChatAtCapScenario()
{
    std::string strScenario;
    for (int n = 0; n < kChatLineCap; ++n)
        strScenario += "at 0 chat 1 line " + std::to_string(n) + " of the talk before the first hand\n";
    return strScenario;
}

// MJ_SOAK_HANDS, or the fifty hands; at least one.
int HandsToPlay()
{
    const char *pszHands = std::getenv("MJ_SOAK_HANDS");
    const int nHands = pszHands == nullptr ? kHands : std::atoi(pszHands);
    return nHands < 1 ? kHands : nHands;
}

struct ProcessSample {
    double dResidentMiB = 0;
    // Of the resident size: the heaps and other private memory, and the
    // pages of mapped files (the libraries' code, fonts); a rise of the
    // first is the program's own, of the second first use of code or glyphs.
    double dAnonymousMiB = 0;
    double dFileMiB = 0;
    double dCpuSeconds = 0;  // user and system, since the process started
};

// VmRSS from /proc/PID/status, utime and stime from /proc/PID/stat.
bool SampleProcess(pid_t pid, ProcessSample &sample)
{
    const std::string strDir = "/proc/" + std::to_string(pid);
    std::ifstream status(strDir + "/status");
    bool bResident = false;
    for (std::string strLine; std::getline(status, strLine);) {
        if (strLine.rfind("VmRSS:", 0) == 0) {
            sample.dResidentMiB = std::stod(strLine.substr(6)) / 1024.0;
            bResident = true;
        }
        if (strLine.rfind("RssAnon:", 0) == 0)
            sample.dAnonymousMiB = std::stod(strLine.substr(8)) / 1024.0;
        if (strLine.rfind("RssFile:", 0) == 0)
            sample.dFileMiB = std::stod(strLine.substr(8)) / 1024.0;
    }
    std::ifstream statFile(strDir + "/stat");
    std::stringstream stat;
    stat << statFile.rdbuf();
    const std::string strStat = stat.str();
    const size_t nClose = strStat.rfind(')');
    if (!bResident || nClose == std::string::npos)
        return false;
    // After the name: state is field 3, utime 14, stime 15.
    std::istringstream fields(strStat.substr(nClose + 2));
    std::string strField;
    unsigned long long nUser = 0, nSystem = 0;
    for (int nField = 3; nField <= 15 && fields >> strField; ++nField) {
        if (nField == 14)
            nUser = std::stoull(strField);
        if (nField == 15)
            nSystem = std::stoull(strField);
    }
    sample.dCpuSeconds = double(nUser + nSystem) / double(sysconf(_SC_CLK_TCK));
    return true;
}

size_t CountDeals(const std::string &strLog)
{
    size_t n = 0;
    for (size_t nAt = strLog.find(" dealt, banker"); nAt != std::string::npos;
         nAt = strLog.find(" dealt, banker", nAt + 1))
        ++n;
    return n;
}

TEST(RealProgramSoak, FiftyHandsUnderAutoPlayPrintMemoryAndProcessorTimePerHand)
{
    AcceptanceTable table("real-program-soak");
    TableSetup setup;
    setup.strTable = kTable;
    setup.strScenario = ChatAtCapScenario();
    // A sanitizer build keeps freed blocks in its quarantine, 256 MiB of
    // them by default: the client's resident size would show it filling.
    if (const char *pszAsan = std::getenv("ASAN_OPTIONS"))
        setup.env.emplace_back("ASAN_OPTIONS", std::string(pszAsan) + ":fast_unwind_on_malloc=1:quarantine_size_mb=0");
    ASSERT_TRUE(table.Start(setup));
    ASSERT_TRUE(table.WaitForTable());
    const TableLayout layout(table.PaneArea(),
                             SkinLayout::Read(AcceptanceTable::ProgramDir() + "/skins/skin1/skin.ini"));
    const pid_t client = table.ClientPid();
    ASSERT_GT(client, 0) << "no mjclient under the hall";
    ProcessSample last;
    ASSERT_TRUE(SampleProcess(client, last));
    std::printf("start: resident %.2f MiB (anonymous %.2f, files %.2f), processor %.2f s\n", last.dResidentMiB,
                last.dAnonymousMiB, last.dFileMiB, last.dCpuSeconds);
    const int nHands = HandsToPlay();
    std::vector<double> resident;
    const auto started = std::chrono::steady_clock::now();
    for (int nHand = 1; nHand <= nHands; ++nHand) {
        const auto handStarted = std::chrono::steady_clock::now();
        // Pressed again while the click found the table not ready for it.
        ASSERT_TRUE(table.WaitFor("hand " + std::to_string(nHand) + " dealt", [&] {
            table.Click(layout.StartButton());
            return table.WaitFor("the deal", [&] { return CountDeals(table.ServerLog()) >= size_t(nHand); },
                                 std::chrono::seconds(10));
        }));
        const std::vector<QRect> before = {table.TableWindow()};
        QRect settlement;
        ASSERT_TRUE(table.WaitFor("the settlement of hand " + std::to_string(nHand), [&] {
            for (const QRect &window : table.ClientWindows())
                if (std::find(before.begin(), before.end(), window) == before.end()) {
                    settlement = window;
                    return true;
                }
            return false;
        }, kHandBound));
        // Its OK button, as the whole-hand scenario presses it.
        ASSERT_TRUE(table.WaitFor("the settlement closed", [&] {
            table.Click(QPoint(settlement.center().x(), settlement.bottom() - 40 + 14));
            for (const QRect &window : table.ClientWindows())
                if (window == settlement)
                    return false;
            return true;
        }));
        ProcessSample now;
        ASSERT_TRUE(SampleProcess(client, now)) << "the program went away after hand " << nHand;
        resident.push_back(now.dResidentMiB);
        std::printf("hand %2d: resident %8.2f MiB (anonymous %.2f, files %.2f), processor %6.2f s, wall %6.1f s\n",
                    nHand, now.dResidentMiB, now.dAnonymousMiB, now.dFileMiB, now.dCpuSeconds - last.dCpuSeconds,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - handStarted).count());
        std::fflush(stdout);
        last = now;
    }
    std::printf("%d hands in %.0f s; resident after hand %d %.2f MiB, after hand %d %.2f MiB\n", nHands,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                std::min(nHands, 10), resident[size_t(std::min(nHands, 10) - 1)], nHands, resident.back());
    EXPECT_TRUE(table.IsClientRunning());
    if (!kSanitized)
        EXPECT_LE(resident.back(), kResidentBoundMiB) << "resident MiB after hand " << nHands;
    table.Grab("after");
}

}  // namespace
