// A table-sized scene at 1024x768: a pre-rendered background scaled from a
// 744x710 picture, 360 colour-keyed tiles, 30 alpha-blended pieces and 10
// half-transparent panels over five layers, 20 of the entries moving every
// frame. Measures one painted frame drawn whole (full-screen mode) and one
// drawn through dirty rectangles, each presented into the host's plane, and
// prints both against their goals.
#include <benchmark/benchmark.h>

#include "bench/common/RatioReporter.h"
#include "engine/core/EntityGeometry.h"
#include "engine/core/EntityTypeRecord.h"
#include "engine/render/SceneRenderer.h"
#include "engine/resource/ImageRecord.h"
#include "engine/resource/ResourceManager.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace {

using namespace engine;

constexpr int32_t kScreenWidth = 1024;
constexpr int32_t kScreenHeight = 768;
constexpr size_t kMoving = 20;
constexpr double kDirtyGoalMs = 0.3;
constexpr double kFullGoalMs = 2.0;

struct Entry {
    EntityGeometry geometry;
    ImageTypeRecord type;
    int32_t nLayer = 1;
    uint32_t dwHandle = 0;
};

uint32_t AddPicture(ResourceManager &resources, int32_t w, int32_t h, uint32_t dwFlags, uint32_t dwSeed)
{
    auto pImage = std::make_unique<ImageRecord>();
    pImage->m_wWidth = uint16_t(w);
    pImage->m_wHeight = uint16_t(h);
    pImage->m_wFrameCount = 1;
    pImage->m_dwFlags = dwFlags;
    pImage->m_pixels.resize(size_t(w) * size_t(h) * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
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
    record.m_pImage = std::move(pImage);
    return resources.AddRecordWithHashes(dwSeed, dwSeed + 50000, dwSeed + 90000, std::move(record));
}

class TableScene {
public:
    TableScene() : m_renderer(m_resources), m_target(size_t(kScreenWidth) * kScreenHeight, 0)
    {
        m_plane = PixelPlane{m_target.data(), kScreenWidth, kScreenHeight};
        m_renderer.Init(kScreenWidth, kScreenHeight);
        const uint32_t dwTable = AddPicture(m_resources, 744, 710, 0, 11);
        m_renderer.SetBackground(dwTable, 0, 0, 744, 710, kBackgroundPrerender);
        const uint32_t dwTile = AddPicture(m_resources, 36, 52, kImageKeyed, 13);
        const uint32_t dwPiece = AddPicture(m_resources, 48, 48, kImageAlpha, 17);
        const uint32_t dwPanel = AddPicture(m_resources, 160, 40, kImageKeyed, 19);
        for (int i = 0; i < 360; ++i)  // four walls and hands
            Add(dwTile, 40 + (i % 26) * 36, 40 + (i / 26) * 52, 36, 52, 1 + i % 2, i % 4, 1.0);
        for (int i = 0; i < 30; ++i)
            Add(dwPiece, 100 + (i % 10) * 80, 200 + (i / 10) * 120, 48, 48, 3, 10, 1.0);
        for (int i = 0; i < 10; ++i)
            Add(dwPanel, 120 + (i % 5) * 180, 650 + (i / 5) * 50, 160, 40, 4, 20, 0.8);
        Paint();
    }

    void Add(uint32_t dwImage, int32_t x, int32_t y, int32_t w, int32_t h, int32_t nLayer, int32_t nDepth,
             double dOpacity)
    {
        Entry &e = m_entries.emplace_back();
        e.geometry.nCenterX = x;
        e.geometry.nCenterY = y;
        e.geometry.nWidth = w;
        e.geometry.nHeight = h;
        e.geometry.nDepth = nDepth;
        e.type.dwType = kEntityImage;
        e.type.image = ImageSubRecord{dwImage, 0, 0, w, h, kNoBackColor, 0, nullptr};
        e.nLayer = nLayer;
        e.dwHandle = m_renderer.AddEntity(nLayer, uint32_t(m_entries.size()), &e.geometry, dOpacity, 1, &e.type);
    }

    // Twenty entries spread over the layers move a few pixels back and forth.
    void MoveSome()
    {
        ++m_nFrame;
        const int32_t dx = (m_nFrame % 2) != 0 ? 3 : -3;
        for (size_t i = 0; i < kMoving; ++i) {
            Entry &e = m_entries[(i * 19) % m_entries.size()];
            e.geometry.nCenterX += dx;
            e.geometry.nCenterY += dx / 3;
            m_renderer.UpdateEntryGeometry(e.nLayer, e.dwHandle, 0, 1, 1.0, &e.geometry);
        }
    }

    int32_t Paint() { return m_renderer.Paint(0, m_plane); }
    SceneRenderer &Renderer() { return m_renderer; }

private:
    ResourceManager m_resources;
    SceneRenderer m_renderer;
    std::deque<Entry> m_entries;
    std::vector<uint32_t> m_target;
    PixelPlane m_plane;
    int m_nFrame = 0;
};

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
        scene.MoveSome();
        benchmark::DoNotOptimize(scene.Paint());
    }
    scene.Renderer().SetFullScreenMode(0);
    scene.Paint();
}
BENCHMARK(BM_SceneFullRedraw)->Unit(benchmark::kMicrosecond);

void BM_SceneDirtyFrame(benchmark::State &state)
{
    TableScene &scene = Scene();
    for (auto _ : state) {
        scene.MoveSome();
        benchmark::DoNotOptimize(scene.Paint());
    }
}
BENCHMARK(BM_SceneDirtyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Times are in the benchmarks' unit (microseconds).
    const double dFull = reporter.GetTime("BM_SceneFullRedraw") / 1000.0;
    const double dDirty = reporter.GetTime("BM_SceneDirtyFrame") / 1000.0;
    std::printf("full redraw: %.3f ms (goal < %.1f ms)\n", dFull, kFullGoalMs);
    std::printf("dirty-rectangle frame: %.3f ms (goal < %.1f ms)\n", dDirty, kDirtyGoalMs);
    benchmark::Shutdown();
    return 0;
}
