// A table-sized scene at 1024x768: a pre-rendered background scaled from a
// 744x710 picture, 360 colour-keyed tiles, 30 alpha-blended pieces and 10
// half-transparent panels over five layers. Measures one painted frame drawn
// whole (full-screen mode) against pixman drawing the same scene the same
// way (background copy, every sprite composited, the frame copied opaque
// into the host's plane), and dirty frames with 1 to 320 of the entries
// moving, each against the full redraw and per touched screen pixel. The
// same scene built from GameCore's entities (moved and refreshed as the
// game moves them) gives the dirty frames through the engine's own path.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include "bench/common/RatioReporter.h"
#include "engine/core/EntityGeometry.h"
#include "engine/core/EntityTypeRecord.h"
#include "engine/core/GameCore.h"
#include "engine/core/GameEntity.h"
#include "engine/render/RectBands.h"
#include "engine/render/SceneRenderer.h"
#include "engine/resource/ImageRecord.h"
#include "engine/resource/ResourceManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine;

// Builds one scene of 400 sprites twice, as entries handed straight to SceneRenderer and as
// GameCore entities, and times frames in which some of them move. TableScene also supplies the
// background, pictures and drawing order from which PixmanScene makes its own version of the
// frame. Each scene is a single static object shared by its benchmarks, so positions and renderer
// mode carry over from one to the next, and a benchmark that changes the mode has to set it back.
// main then compares the times by benchmark name and works out the cost per touched pixel.
constexpr int32_t kScreenWidth = 1024;
constexpr int32_t kScreenHeight = 768;
// The horizontal step in pixels, and also the divisor that turns it into the vertical one: 3
// across, 3 / 3 = 1 down.
constexpr int32_t kShift = 3;
// main builds benchmark names from these counts, so they have to match the arguments registered
// for BM_SceneDirtyFrame.
const int kMovers[] = {1, 5, 20, 80, 320};

// What TableScene keeps for each sprite. The renderer is handed the addresses of geometry and
// type, and the layer and handle are needed again to report a move.
struct Entry {
    EntityGeometry geometry;
    ImageTypeRecord type;
    int32_t nLayer = 1;
    uint32_t dwHandle = 0;
    double dOpacity = 1.0;
};

// The seed sets the colours and also yields the three hashes, so each picture within one manager
// needs its own; 11, 13, 17 and 19 are used here.
ImageRecord *AddPicture(ResourceManager &resources, int32_t w, int32_t h, uint32_t dwFlags, uint32_t dwSeed,
                        uint32_t *pId)
{
    auto pImage = std::make_unique<ImageRecord>();
    pImage->m_wWidth = uint16_t(w);
    pImage->m_wHeight = uint16_t(h);
    pImage->m_wFrameCount = 1;
    pImage->m_dwFlags = dwFlags;
    pImage->m_pixels.resize(size_t(w) * size_t(h) * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The alpha flag is tested first. A keyed picture is empty in its two left columns and
            // two top rows: 2 * 52 + 2 * 36 - 4 = 172 pixels of a 36x52 tile. With neither flag it
            // is opaque throughout.
            uint32_t dwAlpha = 255;
            if ((dwFlags & kImageAlpha) != 0)
                dwAlpha = uint32_t(x * 5 + y * 3) & 0xFF;
            else if ((dwFlags & kImageKeyed) != 0 && (x < 2 || y < 2))
                dwAlpha = 0;  // rounded corners of a tile
            const uint32_t v = dwAlpha << 24 | ((uint32_t(x + y) * dwSeed) & 0xFFFFFF);
            std::memcpy(&pImage->m_pixels[(size_t(y) * size_t(w) + size_t(x)) * 4], &v, 4);
        }
    ResourceRecord record;
    record.m_dwFlags = kRecordLoadedAtRegistration;
    // The raw pointer has to be taken before the move below empties pImage.
    ImageRecord *pKept = pImage.get();
    record.m_pImage = std::move(pImage);
    *pId = resources.AddRecordWithHashes(dwSeed, dwSeed + 50000, dwSeed + 90000, std::move(record));
    return pKept;
}

// pixman's a8r8g8b8 is premultiplied; keyed pixels are alpha 0 or 255.
std::vector<uint32_t> Premultiplied(const ImageRecord &image)
{
    std::vector<uint32_t> pixels(image.m_pixels.size() / 4);
    std::memcpy(pixels.data(), image.m_pixels.data(), image.m_pixels.size());
    const bool bAlpha = (image.m_dwFlags & kImageAlpha) != 0;
    for (uint32_t &v : pixels) {
        uint32_t a = v >> 24;
        // Without the alpha flag a pixel is either there or not, so any alpha above 0 counts as
        // 255 and keeps its full colour.
        if (!bAlpha)
            a = a == 0 ? 0 : 255;
        auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
        v = scale(v & 0xFF) | scale(v >> 8 & 0xFF) << 8 | scale(v >> 16 & 0xFF) << 16 | a << 24;
    }
    return pixels;
}

class TableScene {
public:
    TableScene() : m_renderer(m_resources), m_target(size_t(kScreenWidth) * kScreenHeight, 0)
    {
        m_plane = PixelPlane{m_target.data(), kScreenWidth, kScreenHeight};
        m_renderer.Init(kScreenWidth, kScreenHeight);
        uint32_t dwTable = 0, dwTile = 0, dwPiece = 0, dwPanel = 0;
        AddPicture(m_resources, 744, 710, 0, 11, &dwTable);
        m_renderer.SetBackground(dwTable, 0, 0, 744, 710, kBackgroundPrerender);
        AddPicture(m_resources, 36, 52, kImageKeyed, 13, &dwTile);
        AddPicture(m_resources, 48, 48, kImageAlpha, 17, &dwPiece);
        AddPicture(m_resources, 160, 40, kImageKeyed, 19, &dwPanel);
        // 26 tiles to a row, 36 pixels apart: the last, i = 359, is in column 21 of row 13,
        // centred at 40 + 756 = 796, 40 + 676 = 716. Layers 1 and 2 alternate, so layer 1 gets the
        // depths 0 and 2 and layer 2 gets 1 and 3.
        for (int i = 0; i < 360; ++i)  // four walls and hands
            Add(dwTile, 40 + (i % 26) * 36, 40 + (i / 26) * 52, 36, 52, 1 + i % 2, i % 4, 1.0);
        for (int i = 0; i < 30; ++i)
            Add(dwPiece, 100 + (i % 10) * 80, 200 + (i / 10) * 120, 48, 48, 3, 10, 1.0);
        // The panels go on the highest layer used, in two rows at y = 650 and 700. They are the
        // only entries with an opacity below 1, which PixmanScene relies on.
        for (int i = 0; i < 10; ++i)
            Add(dwPanel, 120 + (i % 5) * 180, 650 + (i / 5) * 50, 160, 40, 4, 20, 0.8);
        Paint();
    }

    void Add(uint32_t dwImage, int32_t x, int32_t y, int32_t w, int32_t h, int32_t nLayer, int32_t nDepth,
             double dOpacity)
    {
        // Growing a deque at its end leaves the existing elements where they are, so the addresses
        // given to the renderer stay valid. A vector could move them.
        Entry &e = m_entries.emplace_back();
        e.geometry.nCenterX = x;
        e.geometry.nCenterY = y;
        e.geometry.nWidth = w;
        e.geometry.nHeight = h;
        e.geometry.nDepth = nDepth;
        e.type.dwType = kEntityImage;
        e.type.image = ImageSubRecord{dwImage, 0, 0, w, h, kNoBackColor, 0, nullptr};
        e.nLayer = nLayer;
        e.dOpacity = dOpacity;
        // The entry is already in the deque, so the second argument counts from 1.
        e.dwHandle = m_renderer.AddEntity(nLayer, uint32_t(m_entries.size()), &e.geometry, dOpacity, 1, &e.type);
    }

    // The movers, spread over the layers, step a few pixels back and forth.
    Entry &Mover(size_t i) { return m_entries[(i * 19) % m_entries.size()]; }
    // Odd frames add the step and even frames take it back, so two frames with the same movers
    // leave them where they were. PixmanScene takes its positions once and does not follow these
    // moves.
    void MoveSome(size_t nMovers)
    {
        ++m_nFrame;
        const int32_t dx = (m_nFrame % 2) != 0 ? kShift : -kShift;
        for (size_t i = 0; i < nMovers; ++i) {
            // 19 shares no factor with the 400 entries, so up to 400 movers are all different. The
            // first 19 are tiles, up to index 18 * 19 = 342; the next is 361, a piece, and the
            // 22nd is 399, a panel.
            Entry &e = Mover(i);
            e.geometry.nCenterX += dx;
            e.geometry.nCenterY += dx / kShift;
            m_renderer.UpdateEntryGeometry(e.nLayer, e.dwHandle, 0, 1, 1.0, &e.geometry);
        }
    }

    // Screen pixels one step of nMovers touches: the union of every mover's
    // old and new rectangle.
    int64_t TouchedArea(size_t nMovers)
    {
        // For one 36x52 tile the two rectangles hold 1872 pixels each and share 33 * 51 = 1683, so
        // a step touches 2 * 1872 - 1683 = 2061.
        std::vector<Rect> rects;
        for (size_t i = 0; i < nMovers; ++i) {
            const EntityGeometry &g = Mover(i).geometry;
            for (int32_t d : {0, kShift}) {
                // The geometry holds the middle of the sprite; half the size, rounded up, leads
                // back to its corner. A width of 36 takes off 18.
                const int32_t nLeft = g.nScreenX + d - (g.nWidth + 1) / 2, nTop = g.nScreenY + d / kShift - (g.nHeight + 1) / 2;
                rects.push_back(IntersectRect(Rect{nLeft, nTop, nLeft + g.nWidth, nTop + g.nHeight},
                                              Rect{0, 0, kScreenWidth, kScreenHeight}));
            }
        }
        int64_t nArea = 0;
        // The pieces do not overlap, so a pixel under several movers is counted once.
        for (const Rect &r : SplitIntoDisjointRects(rects))
            nArea += int64_t(r.nRight - r.nLeft) * (r.nBottom - r.nTop);
        return nArea;
    }

    int32_t Paint() { return m_renderer.Paint(0, m_plane); }
    SceneRenderer &Renderer() { return m_renderer; }
    ResourceManager &Resources() { return m_resources; }
    const std::deque<Entry> &Entries() const { return m_entries; }

private:
    // Declared before the renderer, which is constructed with a reference to it, and therefore
    // destroyed after it.
    ResourceManager m_resources;
    SceneRenderer m_renderer;
    std::deque<Entry> m_entries;
    std::vector<uint32_t> m_target;
    PixelPlane m_plane;
    int m_nFrame = 0;
};

// Built on the first call, so a run that selects no benchmark of this scene does not pay for it.
TableScene &Scene()
{
    static TableScene scene;
    return scene;
}

void BM_SceneFullRedraw(benchmark::State &state)
{
    TableScene &scene = Scene();
    scene.Renderer().SetFullScreenMode(1);
    for (auto _ : state) {
        scene.MoveSome(size_t(state.range(0)));
        benchmark::DoNotOptimize(scene.Paint());
    }
    // The scene is shared: without this the dirty-frame benchmarks would run in full-screen mode.
    // The extra paint, outside the timed loop, draws one frame in the restored mode.
    scene.Renderer().SetFullScreenMode(0);
    scene.Paint();
}
// With as many movers as the dirty frame it is held against: both pay
// for the moves.
BENCHMARK(BM_SceneFullRedraw)->Arg(1)->Arg(20)->Arg(320)->Unit(benchmark::kMicrosecond);

// The same frame drawn by pixman: the pre-rendered background copied into a
// back buffer, each sprite composited OVER it in drawing order (a constant
// mask for the panels' opacity), and the buffer copied into the host's
// plane with alpha 255.
class PixmanScene {
public:
    explicit PixmanScene(TableScene &scene)
        : m_back(size_t(kScreenWidth) * kScreenHeight, 0), m_target(m_back.size(), 0)
    {
        const PixelPlane &background = scene.Renderer().GetBackgroundPlane();
        // Copies 1024 * 768 words in one run from row 0, which needs the plane's rows to follow
        // one another without padding.
        m_background.assign(background.GetRow(0), background.GetRow(0) + m_back.size());
        m_pBackground = Create(PIXMAN_x8r8g8b8, kScreenWidth, kScreenHeight, m_background.data());
        m_pBack = Create(PIXMAN_x8r8g8b8, kScreenWidth, kScreenHeight, m_back.data());
        // The back buffer is x8r8g8b8, whose top byte pixman ignores and reads as opaque. Copying
        // it to this a8r8g8b8 plane is what writes alpha 255.
        m_pTarget = Create(PIXMAN_a8r8g8b8, kScreenWidth, kScreenHeight, m_target.data());
        // 0.8 * 65535 = 52428. This one mask serves every sprite with an opacity below 1, so an
        // entry with another opacity would need a mask of its own.
        const pixman_color_t color{0, 0, 0, uint16_t(0.8 * 0xFFFF)};
        m_pPanelMask = pixman_image_create_solid_fill(&color);
        std::vector<const Entry *> order;
        for (const Entry &e : scene.Entries())
            order.push_back(&e);
        // Lower layers come first, then lower depths within a layer. Sprites equal in both keep
        // the order in which they were added, which is why the sort is stable.
        std::stable_sort(order.begin(), order.end(), [](const Entry *a, const Entry *b) {
            return a->nLayer != b->nLayer ? a->nLayer < b->nLayer : a->geometry.nDepth < b->geometry.nDepth;
        });
        for (const Entry *pEntry : order) {
            const ImageRecord *pImage = scene.Resources().GetImage(pEntry->type.image.dwResourceId);
            // A reference into the map, so the assignment below stores the new picture. Entries
            // with the same image share one conversion, and the 400 sprites need only three.
            pixman_image_t *&pPicture = m_pictures[pImage];
            if (pPicture == nullptr) {
                m_words.push_back(Premultiplied(*pImage));
                pPicture = Create(PIXMAN_a8r8g8b8, pImage->m_wWidth, pImage->m_wHeight, m_words.back().data());
            }
            const EntityGeometry &g = pEntry->geometry;
            // Bit 2 of the list, bMasked, is set by opacity alone; the corner comes from the
            // centre as in TouchedArea, so a panel 160 wide starts 80 to its left.
            m_sprites.push_back({pPicture, pEntry->dOpacity < 1.0, g.nCenterX - (g.nWidth + 1) / 2,
                                 g.nCenterY - (g.nHeight + 1) / 2, g.nWidth, g.nHeight});
        }
    }
    // The images go first, while the vectors they point into still exist; members are destroyed
    // after this body. Copying is disabled because a second destructor would release the same
    // images again.
    ~PixmanScene()
    {
        for (auto &[pImage, pPicture] : m_pictures)
            pixman_image_unref(pPicture);
        for (pixman_image_t *p : {m_pBackground, m_pBack, m_pTarget, m_pPanelMask})
            pixman_image_unref(p);
    }
    PixmanScene(const PixmanScene &) = delete;
    PixmanScene &operator=(const PixmanScene &) = delete;

    // The order matters: the background overwrites the last frame, the sprites blend over it from
    // back to front, and only the finished buffer goes to the target.
    void Draw()
    {
        pixman_image_composite32(PIXMAN_OP_SRC, m_pBackground, nullptr, m_pBack, 0, 0, 0, 0, 0, 0, kScreenWidth,
                                 kScreenHeight);
        for (const Sprite &s : m_sprites)
            pixman_image_composite32(PIXMAN_OP_OVER, s.pPicture, s.bMasked ? m_pPanelMask : nullptr, m_pBack, 0, 0, 0,
                                     0, s.x, s.y, s.w, s.h);
        pixman_image_composite32(PIXMAN_OP_SRC, m_pBack, nullptr, m_pTarget, 0, 0, 0, 0, 0, 0, kScreenWidth,
                                 kScreenHeight);
        benchmark::DoNotOptimize(m_target.data());
    }

private:
    struct Sprite {
        pixman_image_t *pPicture;
        bool bMasked;
        int32_t x, y, w, h;
    };
    // The stride is in bytes, four a pixel. pixman does not take over pBits, so the vectors behind
    // it must neither be resized nor freed while the image lives.
    static pixman_image_t *Create(pixman_format_code_t eFormat, int32_t w, int32_t h, uint32_t *pBits)
    {
        return pixman_image_create_bits(eFormat, w, h, pBits, w * 4);
    }

    std::vector<uint32_t> m_background, m_back, m_target;
    std::deque<std::vector<uint32_t>> m_words;
    std::map<const ImageRecord *, pixman_image_t *> m_pictures;
    std::vector<Sprite> m_sprites;
    pixman_image_t *m_pBackground = nullptr, *m_pBack = nullptr, *m_pTarget = nullptr, *m_pPanelMask = nullptr;
};

void BM_PixmanFullRedraw(benchmark::State &state)
{
    // Copying the background, converting the pictures and sorting all happen here, before the
    // timed loop.
    PixmanScene pixman(Scene());
    for (auto _ : state)
        pixman.Draw();
}
BENCHMARK(BM_PixmanFullRedraw)->Unit(benchmark::kMicrosecond);

void BM_SceneDirtyFrame(benchmark::State &state)
{
    TableScene &scene = Scene();
    const auto nMovers = size_t(state.range(0));
    // Computed before the loop, so it costs no measured time. main reads the counter back under
    // this name.
    state.counters["touched_px"] = double(scene.TouchedArea(nMovers));
    for (auto _ : state) {
        scene.MoveSome(nMovers);
        benchmark::DoNotOptimize(scene.Paint());
    }
}
BENCHMARK(BM_SceneDirtyFrame)->Arg(1)->Arg(5)->Arg(20)->Arg(80)->Arg(320)->Unit(benchmark::kMicrosecond);

// The table scene as the game builds it: image entities of GameCore on the
// same layers, moved with MoveBy and pushed to the renderer with Refresh.
class CoreScene {
public:
    CoreScene() : m_target(size_t(kScreenWidth) * kScreenHeight, 0)
    {
        auto pRenderer = std::make_unique<SceneRenderer>(m_resources);
        // Kept because the next line moves the renderer into GameCore. The pointer is good only as
        // long as m_pCore lives.
        m_pRenderer = pRenderer.get();
        m_pCore = std::make_unique<GameCore>(std::move(pRenderer), m_resources);
        m_plane = PixelPlane{m_target.data(), kScreenWidth, kScreenHeight};
        m_pRenderer->Init(kScreenWidth, kScreenHeight);
        uint32_t dwTable = 0, dwTile = 0, dwPiece = 0, dwPanel = 0;
        AddPicture(m_resources, 744, 710, 0, 11, &dwTable);
        m_pRenderer->SetBackground(dwTable, 0, 0, 744, 710, kBackgroundPrerender);
        AddPicture(m_resources, 36, 52, kImageKeyed, 13, &dwTile);
        AddPicture(m_resources, 48, 48, kImageAlpha, 17, &dwPiece);
        AddPicture(m_resources, 160, 40, kImageKeyed, 19, &dwPanel);
        for (int i = 0; i < 360; ++i)
            Add(dwTile, 40 + (i % 26) * 36, 40 + (i / 26) * 52, 36, 52, 1 + i % 2, i % 4, 1.0);
        for (int i = 0; i < 30; ++i)
            Add(dwPiece, 100 + (i % 10) * 80, 200 + (i / 10) * 120, 48, 48, 3, 10, 1.0);
        for (int i = 0; i < 10; ++i)
            Add(dwPanel, 120 + (i % 5) * 180, 650 + (i / 5) * 50, 160, 40, 4, 20, 0.8);
        Paint();
    }

    // Takes the same arguments as TableScene::Add, so both scenes have the same layout. The image
    // is set before the entity is attached to its layer.
    void Add(uint32_t dwImage, int32_t x, int32_t y, int32_t w, int32_t h, int32_t nLayer, int32_t nDepth,
             double dOpacity)
    {
        GameEntity *pEntity = m_pCore->CreateEntity(kEntityImage, "", x, y, w, h, 0.0, nDepth, 1, dOpacity);
        pEntity->SetImage(dwImage, 0, 0, w, h, kNoBackColor);
        pEntity->Attach(m_pRenderer, nLayer);
        m_entities.push_back(pEntity);
    }

    // Picks the same indices and steps as TableScene, but each move is two calls: MoveBy changes
    // the entity and Refresh passes the change on to the renderer.
    void MoveSome(size_t nMovers)
    {
        ++m_nFrame;
        const int32_t dx = (m_nFrame % 2) != 0 ? kShift : -kShift;
        for (size_t i = 0; i < nMovers; ++i) {
            GameEntity *pEntity = m_entities[(i * 19) % m_entities.size()];
            pEntity->MoveBy(dx, dx / kShift);
            pEntity->Refresh();
        }
    }

    int32_t Paint() { return m_pRenderer->Paint(0, m_plane); }
    SceneRenderer &Renderer() { return *m_pRenderer; }

private:
    // First again, so that it outlives the core and the renderer, which both refer to it.
    ResourceManager m_resources;
    SceneRenderer *m_pRenderer = nullptr;
    std::unique_ptr<GameCore> m_pCore;
    std::vector<GameEntity *> m_entities;
    std::vector<uint32_t> m_target;
    PixelPlane m_plane;
    int m_nFrame = 0;
};

CoreScene &Core()
{
    static CoreScene scene;
    return scene;
}

// Moves as many entities as the dirty frame it is compared with, so the ratio reflects the
// painting and not the moves.
void BM_CoreFullRedraw(benchmark::State &state)
{
    CoreScene &scene = Core();
    scene.Renderer().SetFullScreenMode(1);
    for (auto _ : state) {
        scene.MoveSome(size_t(state.range(0)));
        benchmark::DoNotOptimize(scene.Paint());
    }
    scene.Renderer().SetFullScreenMode(0);
    scene.Paint();
}
BENCHMARK(BM_CoreFullRedraw)->Arg(20)->Arg(320)->Unit(benchmark::kMicrosecond);

void BM_CoreDirtyFrame(benchmark::State &state)
{
    CoreScene &scene = Core();
    for (auto _ : state) {
        scene.MoveSome(size_t(state.range(0)));
        benchmark::DoNotOptimize(scene.Paint());
    }
}
BENCHMARK(BM_CoreDirtyFrame)->Arg(20)->Arg(320)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter(bench::RatioReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark with an argument is reported as name/argument, hence the suffixes. The row with
    // one mover is used here because pixman's frame moves nothing.
    reporter.PrintRatio("full redraw, 400 sprites, vs pixman drawing the same scene", "BM_SceneFullRedraw/1",
                        "BM_PixmanFullRedraw", 1.05);
    reporter.PrintRatio("dirty frame, 20 movers, vs full redraw", "BM_SceneDirtyFrame/20", "BM_SceneFullRedraw/20",
                        0.2);
    reporter.PrintRatio("dirty frame, 320 movers, vs full redraw", "BM_SceneDirtyFrame/320",
                        "BM_SceneFullRedraw/320", 1.0);
    reporter.PrintRatio("dirty frame through GameCore, 20 movers, vs full redraw", "BM_CoreDirtyFrame/20",
                        "BM_CoreFullRedraw/20", 0.2);
    reporter.PrintRatio("dirty frame through GameCore, 320 movers, vs full redraw", "BM_CoreDirtyFrame/320",
                        "BM_CoreFullRedraw/320", 1.0);
    double dLeast = 0, dMost = 0;
    for (int nMovers : kMovers) {
        const std::string name = "BM_SceneDirtyFrame/" + std::to_string(nMovers);
        const double dTime = reporter.GetTime(name);
        const double dArea = reporter.GetCounter(name, "touched_px");
        // Skips a row without a usable time or area, which also keeps the division below from
        // dividing by zero.
        if (dTime <= 0 || dArea <= 0)
            continue;
        // For example, 100 us over 50000 pixels is 2000 us a megapixel.
        const double dPerMegapixel = dTime / dArea * 1e6;  // us per million touched pixels
        std::printf("dirty frame, %3d movers: %8.1f us, %7.0f touched px (%4.1f%% of the screen), %7.1f us/Mpx\n",
                    nMovers, dTime, dArea, 100.0 * dArea / (double(kScreenWidth) * kScreenHeight), dPerMegapixel);
        // 0 means no row has been seen yet; a plain minimum would stay at 0.
        dLeast = dLeast == 0 ? dPerMegapixel : std::min(dLeast, dPerMegapixel);
        dMost = std::max(dMost, dPerMegapixel);
    }
    // dLeast is still 0 when every row was skipped, and then there is no ratio to print.
    if (dLeast > 0)
        std::printf("time per touched pixel, most / least over the rows = %.2f (goal < 2.00)%s\n", dMost / dLeast,
                    dMost / dLeast < 2.0 ? "" : "  MISSED");
    benchmark::Shutdown();
    return 0;
}
