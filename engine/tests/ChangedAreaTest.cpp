#include "engine/render/ChangedArea.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/SceneRenderer.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace engine::testing {
namespace {

// The count written plainly: every block's dirty rectangle cut to the
// screen, less what it shares with the last non-empty one, in 64 bits.
int64_t CountPlainly(std::vector<std::vector<EntityGeometry>> blockLists,
                     const std::array<std::unique_ptr<RenderLayer>, kLayerCount> &layers, int32_t nWidth,
                     int32_t nHeight)
{
    int64_t nArea = 0;
    Rect previous;
    for (size_t i = 0; i < blockLists.size(); ++i) {
        for (EntityGeometry &block : blockLists[i]) {
            const Rect r = IntersectRect(layers[i]->DirtyRectOf(block), Rect{0, 0, nWidth, nHeight});
            if (r.IsEmpty())
                continue;
            const Rect shared = IntersectRect(r, previous);
            nArea += (int64_t{r.nRight} - r.nLeft) * (int64_t{r.nBottom} - r.nTop) -
                     (int64_t{shared.nRight} - shared.nLeft) * (int64_t{shared.nBottom} - shared.nTop);
            previous = r;
        }
    }
    return nArea;
}

class ChangedAreaTest : public ::testing::Test {
protected:
    void SetScreen(int32_t nWidth, int32_t nHeight)
    {
        m_nWidth = nWidth;
        m_nHeight = nHeight;
        const ViewBlock view{nWidth / 2, nHeight / 2, nWidth, nHeight, nWidth / 2, nHeight / 2, nWidth, nHeight};
        for (auto &pLayer : m_layers) {
            pLayer = std::make_unique<RenderLayer>();
            pLayer->SetViewport(view);
            pLayer->SetBounds(Rect{-7, 5, nWidth, nHeight});  // clipped blocks are moved by the bounds' corner
        }
    }
    // The count as the renderer asks for it, on both sides of its value:
    // passing one below it and not passing it itself pins the value.
    void ExpectCount(const std::vector<std::vector<EntityGeometry>> &blockLists)
    {
        const int64_t nExpected = CountPlainly(blockLists, m_layers, m_nWidth, m_nHeight);
        auto passes = [&](int64_t nMost) {
            std::vector<std::vector<EntityGeometry>> blocks = blockLists;
            return CountChangedArea(blocks, m_layers, m_nWidth, m_nHeight, nMost);
        };
        EXPECT_TRUE(nExpected == 0 || passes(nExpected - 1)) << nExpected;
        EXPECT_FALSE(passes(nExpected)) << nExpected;
    }

    std::array<std::unique_ptr<RenderLayer>, kLayerCount> m_layers;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
};

EntityGeometry Block(int32_t x, int32_t y, int32_t w, int32_t h)
{
    EntityGeometry block;
    block.nScreenX = x;
    block.nScreenY = y;
    block.nWidth = w;
    block.nHeight = h;
    return block;
}

// Hand-made frames: a moved tile's old and new place (the second adds only
// its new edge), the same across a layer boundary, runs of eight and more
// that are counted eight at a time with an odd block at each place in the
// run, and blocks that reach past the screen or the 32-bit range.
TEST_F(ChangedAreaTest, HandMadeFramesCountWhatEachBlockAdds)
{
    SetScreen(1024, 768);
    std::vector<EntityGeometry> tiles;
    for (int i = 0; i < 24; ++i) {
        tiles.push_back(Block(40 + i * 36, 100, 36, 52));
        tiles.push_back(Block(43 + i * 36, 101, 36, 52));
    }
    ExpectCount({{}, tiles});
    ExpectCount({{}, {tiles.begin(), tiles.begin() + 9}, {tiles.begin() + 9, tiles.end()}});
    constexpr int32_t kLeast = std::numeric_limits<int32_t>::min(), kMost = std::numeric_limits<int32_t>::max();
    const EntityGeometry odds[] = {
        Block(-5000, 100, 36, 52), Block(100, 100, -3, 52), Block(kMost, 10, 1 << 30, 4), Block(512, 384, 4000, 4000),
        Block(kLeast, 10, 4, 4),
        // Sides that wrap in 32 bits, some back onto the screen.
        Block(kLeast, 100, -10, 52), Block(100, kLeast, 36, -10), Block(kLeast + 5, 100, kMost, 52),
        Block(kMost - 5, 100, kMost, 52), Block(100, kMost, 36, kMost)};
    for (size_t nOdd = 0; nOdd < 16; ++nOdd) {
        for (const EntityGeometry &odd : odds) {
            std::vector<EntityGeometry> frame = tiles;
            frame[nOdd] = odd;
            SCOPED_TRACE(nOdd);
            ExpectCount({{}, frame});
            frame[nOdd].dAngle = 30.0;
            ExpectCount({{}, frame});
        }
        std::vector<EntityGeometry> frame = tiles;
        frame[nOdd].dAngle = -0.0;  // unturned
        ExpectCount({frame});
        frame[nOdd].dAngle = std::numeric_limits<double>::denorm_min();  // turned, if barely
        ExpectCount({frame});
        frame[nOdd].dAngle = 0.0;
        frame[nOdd].dwFlags = kGeometryClip | kGeometryPixelHit;
        frame[nOdd].rcClip[0] = frame[nOdd].nScreenX;
        frame[nOdd].rcClip[1] = 0;
        frame[nOdd].rcClip[2] = 2000;
        frame[nOdd].rcClip[3] = 2000;
        ExpectCount({frame});
        frame[nOdd].dwFlags = kGeometryPixelHit | kGeometryInView;  // flags that do not clip
        ExpectCount({frame});
    }
}

// Random frames: movers queued as old and new places, spread over the
// layers, mixed with off-screen, inverted, far-reaching, turned and clipped
// blocks, on screens from a few pixels to the largest side.
TEST_F(ChangedAreaTest, RandomFramesCountAsWrittenPlainly)
{
    std::mt19937 random(49);
    auto pick = [&](int32_t nLow, int32_t nHigh) {
        return std::uniform_int_distribution<int32_t>(nLow, nHigh)(random);
    };
    const int32_t kSizes[][2] = {{1024, 768}, {7, 5}, {kMaxScreenSide, kMaxScreenSide}, {800, 600}};
    for (int nFrame = 0; nFrame < 3000; ++nFrame) {
        SetScreen(kSizes[nFrame % 4][0], kSizes[nFrame % 4][1]);
        std::vector<std::vector<EntityGeometry>> blockLists(kLayerCount);
        const int nBlocks = pick(0, 120);
        for (int i = 0; i < nBlocks; ++i) {
            auto &blocks = blockLists[size_t(pick(0, kLayerCount - 1))];
            EntityGeometry block = Block(pick(-60, m_nWidth + 60), pick(-60, m_nHeight + 60), pick(0, 300),
                                         pick(0, 300));
            switch (pick(0, 19)) {
            case 0:
                block.nScreenX = pick(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
                break;
            case 1:
                block.nWidth = pick(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
                break;
            case 2:
                block.nHeight = -pick(1, 1000);
                break;
            case 3:
                block.dAngle = pick(-360, 360);
                break;
            case 4:
                block.dwFlags = kGeometryClip;
                block.rcClip[0] = pick(-100, m_nWidth);
                block.rcClip[1] = pick(-100, m_nHeight);
                block.rcClip[2] = pick(-100, m_nWidth + 100);
                block.rcClip[3] = pick(-100, m_nHeight + 100);
                break;
            case 5:
                block.nWidth = m_nWidth * 2;
                block.nHeight = m_nHeight * 2;
                break;
            default:
                break;
            }
            blocks.push_back(block);
            if (pick(0, 3) != 0) {  // moved: its new place follows its old one
                block.nScreenX += pick(-4, 4);
                block.nScreenY += pick(-4, 4);
                blocks.push_back(block);
            }
        }
        SCOPED_TRACE(nFrame);
        ExpectCount(blockLists);
    }
}

}  // namespace
}  // namespace engine::testing
