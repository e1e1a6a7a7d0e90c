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

// The joined spans of the rectangles that cover the whole band.
void AppendBand(std::span<const Rect> rects, int32_t nTop, int32_t nBottom,
                std::vector<std::pair<int32_t, int32_t>> &spans, std::vector<Rect> &out)
{
    spans.clear();
    for (const Rect &r : rects) {
        if (!r.IsEmpty() && r.nTop <= nTop && r.nBottom >= nBottom)
            spans.emplace_back(r.nLeft, r.nRight);
    }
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
    std::vector<Rect> joined;
    for (const Rect &r : rects) {
        if (r.IsEmpty())
            continue;
        // A grown rectangle may now be worth joining with one passed before.
        Rect current = r;
        for (size_t i = 0; i < joined.size();) {
            if (WorthJoining(current, joined[i], nSlack)) {
                current = UnionRect(current, joined[i]);
                joined[i] = joined.back();
                joined.pop_back();
                i = 0;
            } else {
                ++i;
            }
        }
        joined.push_back(current);
    }
    return SplitIntoDisjointRects(joined);
}

std::vector<Rect> SplitIntoDisjointRects(std::span<const Rect> rects)
{
    const std::vector<int32_t> edges = CollectBandEdges(rects);
    std::vector<Rect> out;
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (size_t i = 0; i + 1 < edges.size(); ++i)
        AppendBand(rects, edges[i], edges[i + 1], spans, out);
    return out;
}

}  // namespace engine
