#include "engine/render/RenderLayer.h"
#include "engine/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace engine::testing {
namespace {

// A 400 x 300 screen over a world of the same size.
constexpr ViewBlock kView{200, 150, 400, 300, 200, 150, 400, 300};

class RenderLayerTest : public ::testing::Test, public SceneFixture {
protected:
    RenderLayerTest() : m_layer(&m_resources)
    {
        m_layer.SetViewport(kView);
        DrainPending();
    }
    uint32_t Add(TestEntry &entry, uint32_t dwId, uint32_t nVisible = 1, double dOpacity = 1.0)
    {
        if (entry.pType == nullptr) {
            entry.pType = std::make_unique<EntityTypeRecord>();
            entry.pType->dwType = kEntityImage;
        }
        entry.dwHandle = m_layer.AddEntity(dwId, &entry.geometry, dOpacity, nVisible, entry.pType.get());
        return entry.dwHandle;
    }
    std::vector<Rect> DrainPending()
    {
        std::vector<Rect> dirty, changed;
        m_layer.MergeDirty(dirty, changed);
        return dirty;
    }
    std::vector<uint32_t> DepthOrder() const
    {
        std::vector<uint32_t> ids;
        for (const RenderEntry *p : m_layer.GetDepthList())
            ids.push_back(p->dwEntityId);
        return ids;
    }
    void QueueRect(const Rect &r)
    {
        EntityGeometry block;
        block.nWidth = r.nRight - r.nLeft;
        block.nHeight = r.nBottom - r.nTop;
        block.nScreenX = r.nLeft + block.nWidth / 2;
        block.nScreenY = r.nTop + block.nHeight / 2;
        m_layer.QueueDirty(block);
    }

    RenderLayer m_layer;
};

TEST_F(RenderLayerTest, DepthListOrdersSignedDepthsThenEntityIds)
{
    // Added in an order that differs from both depth and id.
    Add(MakeEntry(50, 50, 10, 10, 5), 30);
    Add(MakeEntry(60, 50, 10, 10, 5), 10);
    Add(MakeEntry(70, 50, 10, 10, -1), 40);
    Add(MakeEntry(80, 50, 10, 10, 7), 5);
    Add(MakeEntry(90, 50, 10, 10, 5), 20);
    EXPECT_EQ(DepthOrder(), (std::vector<uint32_t>{40, 10, 20, 30, 5}));

    // No type record, opacity 0 or NaN, hidden, or out of view: never listed.
    TestEntry &bare = MakeEntry(50, 50, 10, 10);
    m_layer.AddEntity(1, &bare.geometry, 1.0, 1, nullptr);
    Add(MakeEntry(50, 50, 10, 10), 2, 1, 0.0);
    Add(MakeEntry(50, 50, 10, 10), 3, 1, std::numeric_limits<double>::quiet_NaN());
    Add(MakeEntry(50, 50, 10, 10), 4, 0);
    TestEntry &far = MakeEntry(5000, 50, 10, 10);
    Add(far, 6);
    EXPECT_EQ(DepthOrder().size(), 5u);
    EXPECT_EQ(far.geometry.dwFlags & kGeometryInView, 0u);
    EXPECT_EQ(m_entries.front().geometry.dwFlags & kGeometryInView, kGeometryInView);
}

TEST_F(RenderLayerTest, MoveQueuesOldAndNewPlaceWhichMergeIntoOne)
{
    TestEntry &entry = MakeEntry(100, 100, 20, 20);
    Add(entry, 1);
    DrainPending();
    entry.geometry.nCenterX = 300;
    m_layer.UpdateEntryGeometry(entry.dwHandle, 0, 1, 1.0, &entry.geometry);
    EXPECT_EQ(m_layer.GetPendingCount(), 2u);
    EXPECT_EQ(DrainPending(), (std::vector<Rect>{{90, 90, 310, 110}}));
    EXPECT_FALSE(m_layer.HasPending());
}

TEST_F(RenderLayerTest, MergeOnlyContainsOrSharesBothEdges)
{
    struct Case {
        const char *name;
        std::vector<Rect> queued;
        std::vector<Rect> merged;
    };
    const Case cases[] = {
        {"new covers old", {{10, 10, 20, 20}, {0, 0, 40, 40}}, {{0, 0, 40, 40}}},
        {"old covers new", {{0, 0, 40, 40}, {10, 10, 20, 20}}, {{0, 0, 40, 40}}},
        {"shared left and right, far apart", {{10, 0, 20, 10}, {10, 200, 20, 210}}, {{10, 0, 20, 210}}},
        {"shared top and bottom", {{0, 10, 10, 20}, {100, 10, 110, 20}}, {{0, 10, 110, 20}}},
        {"overlap stays apart", {{0, 0, 20, 20}, {10, 10, 30, 30}}, {{0, 0, 20, 20}, {10, 10, 30, 30}}},
        // The first rectangle that takes the new one ends the search, and
        // nothing cascades: the grown first rectangle now covers the second.
        {"first match wins",
         {{0, 0, 20, 20}, {10, 10, 30, 30}, {0, 0, 40, 40}},
         {{0, 0, 40, 40}, {10, 10, 30, 30}}},
        {"empty dropped", {{0, 0, 20, 20}, {5, 5, 5, 9}}, {{0, 0, 20, 20}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Rect> dirty, changed;
        for (const Rect &r : c.queued) {
            QueueRect(r);
            m_layer.MergeDirty(dirty, changed);
        }
        EXPECT_EQ(dirty, c.merged);
        EXPECT_EQ(changed, c.queued);  // each block's own rectangle, unmerged
    }
}

TEST_F(RenderLayerTest, DirtyRectOfOddRotatedAndClippedBlocks)
{
    EntityGeometry odd;  // InvalidateRect (10, 10, 21, 21) keeps centre 15 and size 11
    odd.nScreenX = odd.nScreenY = 15;
    odd.nWidth = odd.nHeight = 11;
    EXPECT_EQ(m_layer.DirtyRectOf(odd), (Rect{9, 9, 20, 20}));

    EntityGeometry turned;
    turned.dAngle = 30.0;
    turned.nScreenX = 100;
    turned.nScreenY = 50;
    turned.nWidth = 6;
    turned.nHeight = 8;  // radius trunc(sqrt(9 + 16) + 0.5) = 5, stored back
    EXPECT_EQ(m_layer.DirtyRectOf(turned), (Rect{95, 45, 105, 55}));
    EXPECT_EQ(turned.nRadius, 5);

    EntityGeometry clipped = odd;
    clipped.dwFlags = kGeometryClip;
    clipped.rcClip[0] = 12, clipped.rcClip[1] = 0, clipped.rcClip[2] = 100, clipped.rcClip[3] = 100;
    EXPECT_EQ(m_layer.DirtyRectOf(clipped), (Rect{12, 9, 20, 20}));
    clipped.rcClip[0] = 50;
    EXPECT_EQ(m_layer.DirtyRectOf(clipped), (Rect{}));
}

TEST_F(RenderLayerTest, HidingQueuesOldPlaceLeavesListAndReleasesFocus)
{
    TestEntry &popup = MakeEntry(100, 100, 20, 20, 100);
    Add(popup, 7);
    m_layer.SetInteractive(popup.dwHandle, 1);
    m_layer.SetFocus(popup.dwHandle);
    DrainPending();
    EXPECT_EQ(m_layer.GetFocus(), 7u);

    m_layer.UpdateEntry(popup.dwHandle, 0, 0, 1.0);
    EXPECT_EQ(DrainPending(), (std::vector<Rect>{{90, 90, 110, 110}}));
    EXPECT_TRUE(DepthOrder().empty());
    EXPECT_EQ(m_layer.GetFocus(), 0u);

    // "Keep" (any other value) leaves it hidden; showing lists it again.
    m_layer.UpdateEntry(popup.dwHandle, 0, 2, 1.0);
    EXPECT_TRUE(DepthOrder().empty());
    m_layer.UpdateEntry(popup.dwHandle, 0, 1, 1.0);
    EXPECT_EQ(DepthOrder(), (std::vector<uint32_t>{7}));
}

TEST_F(RenderLayerTest, CullingOfFarRotatedAndClippedEntries)
{
    // Parked far away: the squared distance does not fit 32 bits.
    TestEntry &parked = MakeEntry(-100000, -100000, 10, 10);
    parked.geometry.dAngle = 45.0;
    Add(parked, 1);
    EXPECT_EQ(parked.geometry.dwFlags & kGeometryInView, 0u);
    EXPECT_EQ(parked.geometry.nScreenX, -100000 + 0);

    // A turned square whose clip rectangle only touches its right corner.
    TestEntry &turned = MakeEntry(100, 100, 20, 20);
    turned.geometry.dAngle = 45.0;  // corners at distance 14 from the centre
    turned.geometry.dwFlags = kGeometryClip;
    turned.geometry.rcClip[0] = 114, turned.geometry.rcClip[1] = 90;
    turned.geometry.rcClip[2] = 150, turned.geometry.rcClip[3] = 110;
    Add(turned, 2);
    EXPECT_EQ(turned.geometry.dwFlags & kGeometryInView, kGeometryInView);
    turned.geometry.rcClip[0] = 116;
    m_layer.UpdateEntryGeometry(turned.dwHandle, 0, 1, 1.0, &turned.geometry);
    EXPECT_EQ(turned.geometry.dwFlags & kGeometryInView, 0u);
}

// A frame that redraws the whole screen draws exactly what the cover of
// that one piece would: entries in view whose outline still misses the
// screen (an odd width on the edge, a turned square by the corner, a
// negative width) are neither drawn nor advanced, and a forced redraw is
// kept with no box.
TEST_F(RenderLayerTest, ScreenDrawListMatchesTheDrawListOfTheScreenPiece)
{
    const Rect screen{0, 0, 400, 300};
    Add(MakeEntry(100, 100, 10, 10), 1);
    TestEntry &edge = MakeEntry(-3, 50, 5, 5);
    Add(edge, 2);
    TestEntry &corner = MakeEntry(-8, -8, 20, 20);
    corner.geometry.dAngle = 45.0;
    Add(corner, 3);
    TestEntry &turned = MakeEntry(5, 5, 20, 20);
    turned.geometry.dAngle = 45.0;
    Add(turned, 4);
    Add(MakeEntry(200, 302, 10, 10), 5);  // reaches one row onto the screen
    TestEntry &forced = MakeEntry(-3, 80, 5, 5);
    Add(forced, 6);
    Add(MakeEntry(150, 150, -4, 10), 7);  // in view, yet a negative width meets nothing
    Add(MakeEntry(150, 200, 0, 0), 8);    // a point still covers one pixel
    ASSERT_EQ(DepthOrder(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    struct Item {
        uint32_t dwId;
        Rect box;
        bool operator==(const Item &) const = default;
    };
    auto items = [&] {
        std::vector<Item> list;
        for (const DrawItem &item : m_layer.GetDrawList()) {
            const Rect *pPieces = m_layer.GetDrawPieces(item);
            for (uint32_t i = 0; i < item.nPieceCount; ++i)
                EXPECT_EQ(pPieces[i], screen);
            list.push_back({item.entry.dwEntityId, item.box});
        }
        m_layer.ClearDrawList();
        return list;
    };
    m_layer.MarkForRedraw(forced.dwHandle);
    m_layer.BuildDrawList({screen});
    const std::vector<Item> viaCover = items();
    auto viaScreen = [&] {
        std::vector<Item> list;
        for (RenderEntry *pEntry : m_layer.GetDepthList()) {
            const RenderLayer::ScreenDraw eDraw = RenderLayer::TakeScreenDraw(*pEntry, screen.nRight, screen.nBottom);
            if (eDraw != RenderLayer::ScreenDraw::kSkip)
                list.push_back({pEntry->dwEntityId, eDraw == RenderLayer::ScreenDraw::kInScreen ? screen : Rect{}});
        }
        return list;
    };
    m_layer.MarkForRedraw(forced.dwHandle);
    EXPECT_EQ(viaScreen(), viaCover);
    EXPECT_EQ(viaCover, (std::vector<Item>{{1, screen}, {4, screen}, {5, screen}, {6, Rect{}}, {8, screen}}));
    // The forced redraw was taken with the frame.
    EXPECT_EQ(viaScreen(), (std::vector<Item>{{1, screen}, {4, screen}, {5, screen}, {8, screen}}));
}

TEST_F(RenderLayerTest, RecullingKeepsQueuedBlocksAndRepaintsTheScreenWhenTheViewMoves)
{
    QueueRect({10, 10, 20, 20});
    ViewBlock moved = kView;
    moved.nCenterX += 30;
    m_layer.SetCenter(moved);
    const std::vector<Rect> dirty = DrainPending();
    ASSERT_FALSE(dirty.empty());
    EXPECT_EQ(dirty.front(), (Rect{0, 0, 400, 300}));  // the whole screen took the earlier block

    QueueRect({10, 10, 20, 20});
    m_layer.SetCenter(moved);  // same centre: nothing added, nothing dropped
    EXPECT_EQ(DrainPending(), (std::vector<Rect>{{10, 10, 20, 20}}));
}

TEST_F(RenderLayerTest, HitTestEdgesDepthsAndTies)
{
    TestEntry &low = MakeEntry(100, 100, 20, 20, 10);
    TestEntry &tieA = MakeEntry(200, 100, 20, 20, 10);
    TestEntry &tieB = MakeEntry(200, 100, 20, 20, 10);
    TestEntry &zero = MakeEntry(300, 100, 20, 20, 0);
    TestEntry &negative = MakeEntry(100, 100, 20, 20, -5);  // over low
    TestEntry &turned = MakeEntry(300, 200, 40, 4, 3);
    turned.geometry.dAngle = 90.0;
    for (TestEntry *p : {&low, &tieA, &tieB, &zero, &negative, &turned}) {
        Add(*p, static_cast<uint32_t>(p - &m_entries.front()) + 1);
        m_layer.SetInteractive(p->dwHandle, 1);
    }
    struct Case {
        const char *name;
        int32_t x, y;
        uint32_t dwId;
    };
    const Case cases[] = {
        {"on the left edge", 90, 100, 0},
        {"one pixel inside", 91, 100, 5},  // negative depth is the largest unsigned
        {"equal depths: lowest handle", 200, 100, 2},
        {"depth 0 is never hit", 300, 100, 0},
        {"turned: along its long side", 300, 185, 6},
        {"turned: beside its short side", 310, 200, 0},
        {"nothing there", 5, 5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_layer.HitTest(c.x, c.y), c.dwId);
    }
    EXPECT_EQ(m_layer.SetInteractive(999, 1), 0u);
}

TEST_F(RenderLayerTest, FocusShutsOutShallowerEntriesAndSurvivesARefresh)
{
    TestEntry &popup = MakeEntry(100, 100, 20, 20, 100);
    TestEntry &below = MakeEntry(200, 100, 20, 20, 50);
    TestEntry &level = MakeEntry(300, 100, 20, 20, 100);
    TestEntry &second = MakeEntry(300, 200, 20, 20, 150);
    uint32_t dwId = 1;
    for (TestEntry *p : {&popup, &below, &level, &second}) {
        Add(*p, dwId++);
        m_layer.SetInteractive(p->dwHandle, 1);
    }
    m_layer.SetFocus(popup.dwHandle);
    EXPECT_EQ(m_layer.HitTest(200, 100), 0u);
    EXPECT_EQ(m_layer.HitTest(300, 100), 3u);

    // A refresh of the focused entry passes depth floor 0; the modal rule
    // must still admit entries at its depth.
    m_layer.UpdateEntryGeometry(popup.dwHandle, 0, 1, 1.0, &popup.geometry);
    EXPECT_EQ(m_layer.HitTest(300, 100), 3u);
    EXPECT_EQ(m_layer.HitTest(200, 100), 0u);

    m_layer.SetFocus(second.dwHandle);
    EXPECT_EQ(m_layer.GetFocus(), 4u);
    EXPECT_EQ(m_layer.HitTest(300, 100), 0u);
    m_layer.ReleaseFocus(second.dwHandle);  // back to the popup
    EXPECT_EQ(m_layer.GetFocus(), 1u);
    EXPECT_EQ(m_layer.HitTest(300, 100), 3u);
    m_layer.RemoveEntity(popup.dwHandle);
    EXPECT_EQ(m_layer.GetFocus(), 0u);
    EXPECT_EQ(m_layer.HitTest(200, 100), 2u);
}

TEST_F(RenderLayerTest, PixelExactHitsFollowAlphaAndKeysAndStayInsideTheImage)
{
    // Entities of height 2 are hit only on their second row (the vertical
    // test is strict), and never in column 0; the row that matters is row 1.
    const uint32_t dwTrue = AddImagePixels(
        4, 2, {0, 0, 0, 0, 0xFF000000, 0x00FFFFFF, 0x01000000, 0xFF000000});
    // Palette images, key index 3: one byte (index) and two bytes (index, alpha).
    auto palette = [](uint32_t dwFlags, std::vector<uint8_t> pixels) {
        auto p = std::make_unique<ImageRecord>();
        p->m_wWidth = 4;
        p->m_wHeight = 2;
        p->m_wFrameCount = 1;
        p->m_dwFlags = kImageOwnPalette | dwFlags;
        p->m_dwColorKey = 3;
        p->m_pixels = std::move(pixels);
        return p;
    };
    const uint32_t dwIndexed = AddRecord(palette(0, {0, 0, 0, 0, 1, 3, 2, 1}));
    const uint32_t dwIndexedAlpha =
        AddRecord(palette(kImageAlpha, {0, 0, 0, 0, 0, 0, 0, 0, 1, 255, 2, 0, 3, 255, 2, 9}));
    struct Case {
        const char *name;
        uint32_t dwImage;
        int32_t nWidth;  // as shown; wider than the image's 4 pixels reads nothing past it
        int32_t lx;
        bool bHit;
    };
    const Case cases[] = {
        {"alpha 0", dwTrue, 4, 1, false},
        {"alpha 1", dwTrue, 4, 2, true},
        {"alpha 255", dwTrue, 4, 3, true},
        {"key index", dwIndexed, 4, 1, false},
        {"other index", dwIndexed, 4, 2, true},
        {"index, alpha 0", dwIndexedAlpha, 4, 1, false},
        {"key, alpha 255", dwIndexedAlpha, 4, 2, false},
        {"index, alpha 9", dwIndexedAlpha, 4, 3, true},
        {"shown wider: inside the image", dwTrue, 10, 3, true},
        {"shown wider: past the image", dwTrue, 10, 6, false},
    };
    int32_t y = 20;
    uint32_t dwId = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestEntry &entry = MakeImageEntry(c.dwImage, 100, y, c.nWidth, 2);
        entry.geometry.dwFlags = kGeometryPixelHit;
        Add(entry, dwId);
        m_layer.SetInteractive(entry.dwHandle, 1);
        // Local x = screen x - left, with left = 100 - (w + 1) / 2.
        const int32_t nLeft = 100 - (c.nWidth + 1) / 2;
        EXPECT_EQ(m_layer.HitTest(nLeft + c.lx, y), c.bHit ? dwId : 0u);
        m_layer.RemoveEntity(entry.dwHandle);
        y += 20;
        ++dwId;
    }
}

}  // namespace
}  // namespace engine::testing
