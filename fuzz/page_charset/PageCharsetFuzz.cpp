// A page body as the advert and notice views receive it from the network:
// the view picks the charset (a declared one, a byte-order mark, else GBK),
// decodes, rebuilds and shows the page, and every picture the page asks
// for is served (one small picture), so the page is laid out again with its
// pictures as the view does it. What the browser built must stay within
// the page reader's limits: its table slots, its tables and their nesting,
// the pictures it asked for, and one layout for each round of pictures
// served. The heap the page takes is held to 64 MiB where the sanitizer's
// allocator can count it; the fuzzing build also holds each page's
// processor time to kMaxFuzzPageMs (the kept slow inputs hold time and
// memory in optimised builds, where they mean what they mean for the
// program: a finding is judged by keeping it there).
#include "controls/page/CHtmlPageReader.h"
#include "controls/page/CNetworkHtmlLoader.h"
#include "controls/testing/PageCost.h"
#include "controls/testing/ServedPageView.h"
#include "fuzz/common/FuzzApplication.h"
#include "fuzz/common/ScratchFile.h"
#include "image/testing/AllocationMeter.h"
#include "net/channel/ZelLog.h"

#include <QTextDocument>
#include <QUrl>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <strings.h>
#include <string>

namespace {

// The system's advert pages are a few KiB; a page of any pattern, as long
// as the loader admits, must lay out within the reader's limits (the
// fuzzer itself makes pages of at most its corpus's 64 KiB; the kept slow
// inputs may be longer).
constexpr size_t kMaxInputBytes = static_cast<size_t>(CNetworkHtmlLoader::kMaxReplyBytes);
// Rounds of pictures served: a page's pictures are all asked for in the
// first layout; a round more shows that none is asked for again.
constexpr size_t kMaxPictureRounds = 2;
constexpr uint64_t kMaxPageHeapBytes = uint64_t{64} << 20;
#ifdef MJ_PAGE_FUZZ_JUDGES_TIME
// A page is shown in release within 100 ms (the kept slow inputs hold that
// bound there). The fuzzing build takes 20 to 80 times as long for the same
// page: Qt runs uninstrumented, but every allocation unwinds its whole
// stack for the leak checker's suppressions, and showing a page allocates
// for every block, line and format. The kept slow pages take up to 4 s
// here; this bound catches a page of the costs the page reader exists to
// stop (seconds to minutes in release), not one a little over 100 ms.
constexpr double kMaxFuzzPageMs = 5000;
#endif

// The picture every request gets: small, as an advert's icons are.
const std::string &GetPicture()
{
    static const std::string s_png = MakePngPicture(24, 16);
    return s_png;
}

double ThreadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The view with a tripwire on what the browser asks for.
class GuardedPageView : public ServedPageView {
protected:
    QVariant loadResource(int nType, const QUrl &name) override
    {
        if (nType != QTextDocument::ImageResource) {
            std::fprintf(stderr, "resource of type %d asked for: %s\n", nType,
                         name.toString(QUrl::FullyEncoded).left(200).toStdString().c_str());
            std::abort();
        }
        return ServedPageView::loadResource(nType, name);
    }
};

bool IsWebAddress(const std::string &strUrl)
{
    const std::string strScheme = strUrl.substr(0, strUrl.find(':'));
    return strcasecmp(strScheme.c_str(), "http") == 0 || strcasecmp(strScheme.c_str(), "https") == 0;
}

void AbortOnOtherSchemes(const FakeHtmlLoader &loader)
{
    for (const FakeHtmlLoader::Pending &pending : loader.GetRequests()) {
        if (!IsWebAddress(pending.request.strUrl)) {
            std::fprintf(stderr, "fetched: %s\n", pending.request.strUrl.substr(0, 200).c_str());
            std::abort();
        }
    }
}

// One view serves every input, as the advert pane's view shows page after
// page: each navigation starts a new page with no pictures asked for yet.
// Building the browser's widgets cost more than decoding a page, and the
// first page loads the fonts: a page of every kind is shown once first.
ServedPageView &GetView()
{
    static ServedPageView *pView = [] {
        // The view logs each address it refuses to the program's daily log,
        // which would land beside the replay in the build tree.
        ZelLog::SetDirectory(fuzz::GetScratchDir());
        auto *pNew = new GuardedPageView;
        pNew->Show("<meta charset=utf-8><style>p{color:red}</style><p>\xe5\xb9\xbf<b>b</b><i>i</i>"
                   "<table border=1><tr><td><img src=a.png>x</table>",
                   GetPicture(), kMaxPictureRounds);
        return pNew;
    }();
    return *pView;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    fuzz::EnsureApplication();
    ServedPageView &view = GetView();
    fixtures::AllocationMeter meter;
    const double fStart = ThreadMilliseconds();
    const ServedPageView::Shown shown =
        view.Show(std::string(reinterpret_cast<const char *>(data), size), GetPicture(), kMaxPictureRounds);
    const double fMilliseconds = ThreadMilliseconds() - fStart;
    if (!shown.bComplete)
        std::abort();
    AbortOnOtherSchemes(view.GetLoader());
    const PageCost cost = MeasurePageCost(*view.document());
    if (cost.nTableCells > CHtmlPageReader::kMaxTableCells || cost.nTables > CHtmlPageReader::kMaxTables ||
        cost.nTableDepth > CHtmlPageReader::kMaxTableNesting ||
        shown.nPictureRequests > static_cast<size_t>(CHtmlPageReader::kMaxPictures) ||
        view.GetPictureLayouts() > static_cast<int>(shown.nRounds))
        std::abort();
    if (meter.IsAvailable() && meter.GetPeakBytes() > kMaxPageHeapBytes) {
        std::fprintf(stderr, "page took %llu MiB of heap\n", static_cast<unsigned long long>(meter.GetPeakBytes() >> 20));
        std::abort();
    }
#ifdef MJ_PAGE_FUZZ_JUDGES_TIME
    if (fMilliseconds > kMaxFuzzPageMs) {
        std::fprintf(stderr, "page took %.0f ms of processor time\n", fMilliseconds);
        std::abort();
    }
#else
    (void)fMilliseconds;
#endif
    return 0;
}
