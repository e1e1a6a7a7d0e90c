// A page body as the advert and notice views receive it from the network:
// the view picks the charset (a declared one, a byte-order mark, else GBK),
// decodes, filters and shows the page. The pictures the page asks for fail,
// so only the page's own bytes are under test. What the browser built must
// stay within the page filter's limits: its table slots, its tables and
// their nesting, and the pictures it asked for (time and memory follow from
// them; the kept slow inputs bound those too).
#include "controls/CFixHtmlView.h"
#include "controls/CHtmlPageFilter.h"
#include "controls/testing/FakeHtmlLoader.h"
#include "controls/testing/PageCost.h"
#include "fuzz/common/FuzzApplication.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The system's advert pages are a few KiB; a page of 64 KiB of any pattern
// must lay out within the filter's limits.
constexpr size_t kMaxInputBytes = 64 * 1024;
// A page names a handful of pictures; each failed one can name no more.
constexpr size_t kMaxPictureRounds = 8;

class CompletingView : public CFixHtmlView {
public:
    explicit CompletingView(FakeHtmlLoader *&pLoader) : CFixHtmlView(nullptr, MakeLoader(pLoader)) {}
    void OnDocumentComplete(const std::string & /*strUrl*/) override { m_bComplete = true; }

    bool m_bComplete = false;

private:
    static std::unique_ptr<IHtmlLoader> MakeLoader(FakeHtmlLoader *&pLoader)
    {
        auto pOwned = std::make_unique<FakeHtmlLoader>();
        pLoader = pOwned.get();
        return pOwned;
    }
};

// One view serves every input, as the advert pane's view shows page after
// page: each navigation starts a new page with no pictures asked for yet.
// Building the browser's widgets cost more than decoding a page.
CompletingView &GetView(FakeHtmlLoader *&pLoader)
{
    static FakeHtmlLoader *pOwnLoader = nullptr;
    static CompletingView *pView = [] {
        auto *pNew = new CompletingView(pOwnLoader);
        pNew->resize(300, 200);
        return pNew;
    }();
    pLoader = pOwnLoader;
    return *pView;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    fuzz::EnsureApplication();
    FakeHtmlLoader *pLoader = nullptr;
    CompletingView &view = GetView(pLoader);
    pLoader->Clear();
    view.m_bComplete = false;
    view.Navigate("http://ads.example.com/zq.htm");
    if (!pLoader->Complete(0, std::string(reinterpret_cast<const char *>(data), size)))
        std::abort();
    QCoreApplication::sendPostedEvents();
    if (!view.m_bComplete)
        std::abort();
    // Laying the page out and painting it ask for its pictures.
    view.document()->size();
    view.grab();
    size_t nDone = 1;
    for (size_t nRound = 0; nRound < kMaxPictureRounds && nDone < pLoader->GetRequests().size(); ++nRound) {
        for (; nDone < pLoader->GetRequests().size(); ++nDone)
            pLoader->Fail(nDone, 404);
        fuzz::DeliverPosted();
    }
    const PageCost cost = MeasurePageCost(*view.document());
    if (cost.nTableCells > CHtmlPageFilter::kMaxTableCells || cost.nTables > CHtmlPageFilter::kMaxTables ||
        cost.nTableDepth > CHtmlPageFilter::kMaxNestingDepth ||
        pLoader->GetRequests().size() > 1 + static_cast<size_t>(CHtmlPageFilter::kMaxPictures))
        std::abort();
    return 0;
}
