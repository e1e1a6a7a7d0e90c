// The page view's processor time for a page: decoded, read into a tree
// under the allowlist, written into the text document, laid out and
// painted, its pictures served (one small picture each) and laid out with
// them, as the advert pane shows it at 300 x 200. One row for each costly
// pattern of 64 KiB (controls/testing/CostlyPages; the page fuzz target
// keeps the same pages as slow inputs bounded to 100 ms), and an ordinary
// advert page twice: shown by the view against a plain text browser that
// reads the page's markup itself, and the view's reading and building of
// the document alone against the browser's own HTML import of the page.
// The patterns whose cost once grew faster than the page's length
// (controls/testing/CostlyPages, MakeRepeatedPatternPages) are shown at
// 64 KiB and at 256 KiB, with the ratio of the two times. The door rows
// (BM_Door_, judged by scripts/bench) show a page whose every character is
// costly to decode at 64 KiB and at the most the loader admits.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextDocument>
#include <QTextBrowser>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/common/RatioReporter.h"
#include "controls/page/CHtmlPageBuilder.h"
#include "controls/page/CHtmlPageReader.h"
#include "controls/page/CNetworkHtmlLoader.h"
#include "controls/testing/CostlyPages.h"
#include "controls/testing/ServedPageView.h"

namespace {

// What a page of any pattern may take to be shown, in release.
constexpr double kPageGoalMs = 100;

const char kOrdinaryPage[] =
    "<html><head><meta charset=utf-8><title>\xe5\xb9\xbf\xe5\x91\x8a</title>"
    "<style>.f12{font-size:12px} a:link{color:#003399}</style></head>"
    "<body bgcolor=#FFFFFF><table width=100% border=0 cellspacing=0 cellpadding=2><tr><td colspan=3 align=center>"
    "<img src=images/top.gif width=160 height=40></td></tr>"
    "<tr><td rowspan=2><img src=images/spacer.gif width=4></td><td class=f12><a href=news.htm>"
    "<font color=red>\xe6\x96\xb0</font> news</a><br>line two</td><td>x</td></tr>"
    "<tr><td>a<td>b</tr></table><p>one<p>two<ul><li>i<li>j</ul>"
    "<table><tr><td><table border=1><tr><td>inner</td></tr></table></td></tr></table></body></html>";

const std::string &GetSmallPicture()
{
    static const std::string s_png = MakePngPicture(24, 16);
    return s_png;
}

const std::string &GetHugePicture()
{
    static const std::string s_png = MakePngPicture(4000, 4000);
    return s_png;
}

void ShowPage(benchmark::State &state, const std::string &strBody, const std::string &strPicture)
{
    ServedPageView view;
    for (auto _ : state) {
        const ServedPageView::Shown shown = view.Show(strBody, strPicture);
        benchmark::DoNotOptimize(shown.nPictureRequests);
    }
}

// A page of bad GBK pairs: a lead byte and a space, each a replacement
// character (the text of the default charset's worst case).
std::string MakeBadGbkPage(size_t nBytes)
{
    std::string strBody = "<p>";
    while (strBody.size() + 2 <= nBytes)
        strBody += "\x81 ";
    return strBody;
}

// A page declared UTF-8, of Chinese words, whose last byte is bad: read as
// GBK once the bad byte shows, every character is a bad pair.
std::string MakeBadUtf8Page(size_t nBytes)
{
    std::string strBody = "<meta charset=utf-8><p>";
    while (strBody.size() + 5 <= nBytes)
        strBody += "\xE4\xB8\xAD ";
    strBody += "\xFF";
    return strBody;
}

void BM_Door_PageBadGbk(benchmark::State &state)
{
    ShowPage(state, MakeBadGbkPage(static_cast<size_t>(state.range(0))), GetSmallPicture());
}
// 64 KiB and the most the loader admits.
BENCHMARK(BM_Door_PageBadGbk)->Arg(64 << 10)->Arg(CNetworkHtmlLoader::kMaxReplyBytes)->Unit(benchmark::kMillisecond);

void BM_Door_PageBadUtf8(benchmark::State &state)
{
    ShowPage(state, MakeBadUtf8Page(static_cast<size_t>(state.range(0))), GetSmallPicture());
}
BENCHMARK(BM_Door_PageBadUtf8)->Arg(64 << 10)->Arg(CNetworkHtmlLoader::kMaxReplyBytes)->Unit(benchmark::kMillisecond);

void BM_PlainBrowserOrdinaryPage(benchmark::State &state)
{
    QTextBrowser browser;
    browser.resize(300, 200);
    const QString page = QString::fromUtf8(kOrdinaryPage);
    for (auto _ : state) {
        browser.setHtml(page);
        browser.document()->size();
        browser.grab();
    }
}
BENCHMARK(BM_PlainBrowserOrdinaryPage)->Unit(benchmark::kMillisecond);

void BM_PageViewOrdinaryPage(benchmark::State &state)
{
    // Its pictures fail, as the plain browser fetches none.
    ShowPage(state, kOrdinaryPage, std::string());
}
BENCHMARK(BM_PageViewOrdinaryPage)->Unit(benchmark::kMillisecond);

void BM_PlainDocumentOrdinaryPage(benchmark::State &state)
{
    QTextDocument document;
    const QString page = QString::fromUtf8(kOrdinaryPage);
    for (auto _ : state)
        document.setHtml(page);
}
BENCHMARK(BM_PlainDocumentOrdinaryPage)->Unit(benchmark::kMicrosecond);

void BM_PageDocumentOrdinaryPage(benchmark::State &state)
{
    QTextDocument document;
    const QString page = QString::fromUtf8(kOrdinaryPage);
    for (auto _ : state)
        CHtmlPageBuilder::Build(CHtmlPageReader::Read(page), document);
}
BENCHMARK(BM_PageDocumentOrdinaryPage)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<std::string> names;
    for (const CostlyPage &page : MakeCostlyPages()) {
        const std::string strName = "BM_PageView/" + page.strName;
        const std::string strBody = GetCostlyPageBody(page);
        const bool bHuge = page.ePicture == CostlyPage::Picture::Huge;
        benchmark::RegisterBenchmark(strName.c_str(), [strBody, bHuge](benchmark::State &state) {
            ShowPage(state, strBody, bHuge ? GetHugePicture() : GetSmallPicture());
        })->Unit(benchmark::kMillisecond);
        names.push_back(strName);
    }
    // The patterns whose cost once grew faster than the page, at 64 KiB and
    // at 256 KiB (the most of a page the view reads).
    std::vector<std::string> patterns;
    for (const qsizetype nKib : {qsizetype{64}, qsizetype{256}}) {
        for (const CostlyPage &page : MakeRepeatedPatternPages(nKib * 1024)) {
            const std::string strName = "BM_PagePattern/" + page.strName + "/" + std::to_string(nKib) + "KiB";
            const std::string strBody = GetCostlyPageBody(page);
            benchmark::RegisterBenchmark(strName.c_str(), [strBody](benchmark::State &state) {
                ShowPage(state, strBody, GetSmallPicture());
            })->Unit(benchmark::kMillisecond);
            if (nKib == 64)
                patterns.push_back(page.strName);
        }
    }
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter(bench::RatioReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("an ordinary page: the page view / a plain text browser", "BM_PageViewOrdinaryPage",
                        "BM_PlainBrowserOrdinaryPage", 1.5);
    reporter.PrintRatio("an ordinary page's document: read and built / the browser's HTML import",
                        "BM_PageDocumentOrdinaryPage", "BM_PlainDocumentOrdinaryPage", 1.5);
    for (const std::string &strName : names) {
        const double fMs = reporter.GetTime(strName);
        if (fMs > 0)
            std::printf("%s: %.1f ms (goal < %.0f ms)%s\n", strName.c_str(), fMs, kPageGoalMs,
                        fMs < kPageGoalMs ? "" : "  MISSED");
    }
    for (const std::string &strPattern : patterns) {
        const double fSmall = reporter.GetTime("BM_PagePattern/" + strPattern + "/64KiB");
        const double fLarge = reporter.GetTime("BM_PagePattern/" + strPattern + "/256KiB");
        if (fSmall > 0 && fLarge > 0)
            std::printf("%s: 64 KiB %.1f ms, 256 KiB %.1f ms (goal < %.0f ms)%s, 256 KiB / 64 KiB %.2f (linear: 4)\n",
                        strPattern.c_str(), fSmall, fLarge, kPageGoalMs, fLarge < kPageGoalMs ? "" : "  MISSED",
                        fLarge / fSmall);
    }
    benchmark::Shutdown();
    return 0;
}
