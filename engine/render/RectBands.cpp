#include "engine/render/RectBands.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

std::vector<int32_t> CollectBandEdges(std::span<const Rect> rects)
{
    std::vector<int32_t> edges;
    for (const Rect &r : rects) {
        if (r.IsEmpty())
            continue;
        edges.push_back(r.nTop);
        edges.push_back(r.nBottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

// The joined spans of the active rectangles (all of which cover the whole
// band).
void AppendBand(std::span<const Rect> active, int32_t nTop, int32_t nBottom,
                std::vector<std::pair<int32_t, int32_t>> &spans, std::vector<Rect> &out)
{
    spans.clear();
    for (const Rect &r : active)
        spans.emplace_back(r.nLeft, r.nRight);
    std::sort(spans.begin(), spans.end());
    const size_t nFirst = out.size();
    for (const auto &[nLeft, nRight] : spans) {
        if (out.size() > nFirst && nLeft <= out.back().nRight)
            out.back().nRight = std::max(out.back().nRight, nRight);
        else
            out.push_back(Rect{nLeft, nTop, nRight, nBottom});
    }
}

int64_t AreaOf(const Rect &r)
{
    return r.IsEmpty() ? 0 : (int64_t{r.nRight} - r.nLeft) * (int64_t{r.nBottom} - r.nTop);
}

bool WorthJoining(const Rect &a, const Rect &b, int64_t nSlack)
{
    const int64_t nUnion = AreaOf(a) + AreaOf(b) - AreaOf(IntersectRect(a, b));
    return AreaOf(UnionRect(a, b)) - nUnion <= nSlack;
}

}  // namespace

std::vector<Rect> BuildDisjointCover(std::span<const Rect> rects, int64_t nSlack)
{
    // Rectangles worth joining arrive together (a move queues the old place
    // and then the new one), so each is tried only against the last few kept:
    // the cost stays linear however many entities moved.
    constexpr size_t kWindow = 8;
    std::vector<Rect> joined;
    joined.reserve(rects.size());
    for (const Rect &r : rects) {
        if (r.IsEmpty())
            continue;
        Rect current = r;
        size_t i = joined.size() > kWindow ? joined.size() - kWindow : 0;
        while (i < joined.size()) {
            if (WorthJoining(current, joined[i], nSlack)) {
                // The grown rectangle may now join one passed before.
                current = UnionRect(current, joined[i]);
                joined.erase(joined.begin() + static_cast<std::ptrdiff_t>(i));
                i = joined.size() > kWindow ? joined.size() - kWindow : 0;
            } else {
                ++i;
            }
        }
        joined.push_back(current);
    }
    return SplitIntoDisjointRects(joined);
}

// A sweep down the band edges: the rectangles sorted by top enter the
// active list at their top and leave it at their bottom, so each band looks
// only at the rectangles that cross it.
std::vector<Rect> SplitIntoDisjointRects(std::span<const Rect> rects)
{
    const std::vector<int32_t> edges = CollectBandEdges(rects);
    std::vector<Rect> sorted;
    sorted.reserve(rects.size());
    for (const Rect &r : rects) {
        if (!r.IsEmpty())
            sorted.push_back(r);
    }
    std::sort(sorted.begin(), sorted.end(), [](const Rect &a, const Rect &b) { return a.nTop < b.nTop; });
    std::vector<Rect> out, active;
    std::vector<std::pair<int32_t, int32_t>> spans;
    size_t nNext = 0;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        const int32_t nTop = edges[i], nBottom = edges[i + 1];
        std::erase_if(active, [nTop](const Rect &r) { return r.nBottom <= nTop; });
        for (; nNext < sorted.size() && sorted[nNext].nTop <= nTop; ++nNext)
            active.push_back(sorted[nNext]);
        AppendBand(active, nTop, nBottom, spans, out);
    }
    return out;
}

void MergeIntoDirtyList(const Rect &r, std::vector<Rect> &dirty)
{
    for (Rect &e : dirty) {
        const Rect u = UnionRect(r, e);
        if (u.IsEmpty())
            continue;
        if (u == r) {
            e = r;
        } else if (u == e) {
        } else if ((r.nLeft == e.nLeft && r.nRight == e.nRight) || (r.nTop == e.nTop && r.nBottom == e.nBottom)) {
            e = u;
        } else {
            continue;
        }
        return;
    }
    dirty.push_back(r);
}

}  // namespace engine
