#pragma once
// Shared fixture of the animation tests: the facade over the stand-in
// renderer with a manual clock, entities attached to it, in-memory images,
// and helpers that set the clock and run the request tick.
#include "engine/core/ApplyCallbacks.h"
#include "engine/core/EntityFactory.h"
#include "engine/resource/ImageRecord.h"
#include "engine/testing/FacadeTestSupport.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace engine::testing {

class AnimationTest : public FacadeTest {
protected:
    // The clock reads dwNow, as it would at the top of a frame.
    void At(uint32_t dwNow)
    {
        m_clock.Set(dwNow);
        GetEngineTime();
    }
    uint32_t TickAt(uint32_t dwNow)
    {
        m_clock.Set(dwNow);
        return Core().Tick();
    }
    // A shown plain entity of w x h at (x, y) on layer 1.
    GameEntity &MakeEntity(int32_t x = 100, int32_t y = 100, int32_t nWidth = 20, int32_t nHeight = 10)
    {
        GameEntity *pEntity = Core().CreateEntity(kEntityPlain, "", x, y, nWidth, nHeight, 0.0, 1, 1, 1.0);
        pEntity->Attach(Core().GetRenderer(), 1);
        return *pEntity;
    }
    // A registered image of nFrames frames of w x h; true-colour pixels
    // numbered 1, 2, 3... unless flags make it a palette image.
    uint32_t AddImage(uint16_t nWidth, uint16_t nHeight, uint16_t nFrames, std::vector<uint32_t> delays = {},
                      uint32_t dwFlags = 0)
    {
        auto pImage = std::make_unique<ImageRecord>();
        pImage->m_wWidth = nWidth;
        pImage->m_wHeight = nHeight;
        pImage->m_wFrameCount = nFrames;
        pImage->m_frameDelays = std::move(delays);
        pImage->m_dwFlags = dwFlags;
        size_t nPixels = size_t {nWidth} * nHeight * std::max<uint16_t>(nFrames, 1);
        pImage->m_pixels.assign(nPixels * pImage->GetBytesPerPixel(), 0);
        if (!pImage->IsPaletteImage()) {
            for (size_t i = 0; i < nPixels; ++i) {
                uint32_t dwPixel = static_cast<uint32_t>(i + 1) | 0xFF000000u;
                std::copy_n(reinterpret_cast<const uint8_t *>(&dwPixel), 4, pImage->m_pixels.data() + i * 4);
            }
        }
        return RegisterTestImage(m_resources, m_nNextHash, std::move(pImage));
    }
    GameEntity &MakeImageEntity(uint32_t dwResourceId)
    {
        GameEntity *pEntity =
            CreateImageEntity(Core(), 1, 50, 60, dwResourceId, 0, 0, 0, 0, "img", kNoBackColor);
        pEntity->Show();
        return *pEntity;
    }
    static EngineMessage Message(uint32_t dwCommand, uintptr_t param = 0, uint32_t dwTarget = 0)
    {
        return EngineMessage {dwCommand, param, dwTarget};
    }
    ApplyRecord *FindRequest(uint32_t dwId)
    {
        for (ApplyRecord &record : Core().GetActiveRequests()) {
            if (record.dwId == dwId)
                return &record;
        }
        return nullptr;
    }

    uint32_t m_nNextHash = 9000;
};

}  // namespace engine::testing
