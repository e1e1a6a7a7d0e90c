#pragma once
// Fixtures for the scene renderer and its layers: in-memory images in a test
// registry, and entries (a geometry and a type record kept here, as an
// entity would keep them).
#include "engine/core/EntityGeometry.h"
#include "engine/core/EntityTypeRecord.h"
#include "engine/render/SceneRenderer.h"
#include "engine/resource/ImageRecord.h"
#include "engine/resource/ResourceManager.h"
#include "engine/testing/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace engine::testing {

struct TestEntry {
    EntityGeometry geometry;
    std::unique_ptr<EntityTypeRecord> pType;
    uint32_t dwHandle = 0;
};

class SceneFixture {
public:
    // A true-colour image of one frame: every pixel dwPixel (BGRA word).
    uint32_t AddImage(uint16_t nWidth, uint16_t nHeight, uint32_t dwPixel, uint32_t dwFlags = 0)
    {
        std::vector<uint32_t> pixels(size_t{nWidth} * nHeight, dwPixel);
        return AddImagePixels(nWidth, nHeight, pixels, dwFlags);
    }
    uint32_t AddImagePixels(uint16_t nWidth, uint16_t nHeight, const std::vector<uint32_t> &pixels,
                            uint32_t dwFlags = 0)
    {
        auto pImage = std::make_unique<ImageRecord>();
        pImage->m_wWidth = nWidth;
        pImage->m_wHeight = nHeight;
        pImage->m_wFrameCount = 1;
        pImage->m_dwFlags = dwFlags;
        pImage->m_pixels.resize(pixels.size() * 4);
        std::memcpy(pImage->m_pixels.data(), pixels.data(), pImage->m_pixels.size());
        return AddRecord(std::move(pImage));
    }
    uint32_t AddRecord(std::unique_ptr<ImageRecord> pImage)
    {
        return RegisterTestImage(m_resources, m_nNextHash, std::move(pImage));
    }

    // An entry of size w x h centred at (x, y) in world coordinates.
    TestEntry &MakeEntry(int32_t x, int32_t y, int32_t w, int32_t h, int32_t nDepth = 1)
    {
        TestEntry &entry = m_entries.emplace_back();
        entry.geometry.nCenterX = x;
        entry.geometry.nCenterY = y;
        entry.geometry.nWidth = w;
        entry.geometry.nHeight = h;
        entry.geometry.nDepth = nDepth;
        return entry;
    }
    TestEntry &MakeImageEntry(uint32_t dwResourceId, int32_t x, int32_t y, int32_t w, int32_t h, int32_t nDepth = 1,
                              uint32_t dwBackColor = kNoBackColor)
    {
        TestEntry &entry = MakeEntry(x, y, w, h, nDepth);
        auto pType = std::make_unique<ImageTypeRecord>();
        pType->dwType = kEntityImage;
        pType->dwResourceId = dwResourceId;
        pType->image = ImageSubRecord{dwResourceId, 0, 0, w, h, dwBackColor, 0, nullptr};
        entry.pType = std::move(pType);
        return entry;
    }

    ResourceManager m_resources;
    std::deque<TestEntry> m_entries;
    uint32_t m_nNextHash = 9000;
};

// A plane that owns its pixels.
struct OwnedPlane {
    OwnedPlane(int32_t w, int32_t h, uint32_t dwFill) : pixels(size_t(w) * size_t(h), dwFill), plane{pixels.data(), w, h}
    {
    }
    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(plane.nWidth) + size_t(x)]; }

    std::vector<uint32_t> pixels;
    PixelPlane plane;
};

}  // namespace engine::testing
