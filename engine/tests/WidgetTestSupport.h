#pragma once
// Fixture of the widget tests (button frames, push buttons, popups): a
// started facade over the stand-in renderer whose text is drawn by the fixed
// glyph source, with images registered in its registry.
#include "engine/core/AdvancedButton.h"
#include "engine/core/ButtonFrame.h"
#include "engine/resource/ImageRecord.h"
#include "engine/testing/FacadeTestSupport.h"
#include "platform/testing/FixedGlyphSource.h"

#include <cstring>
#include <memory>
#include <vector>

namespace engine::testing {

class WidgetTest : public FacadeTest {
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        m_resources.SetGlyphSource(m_pGlyphs);
        StartGame(640, 480);
    }

    // A true-colour image of one frame, every pixel dwPixel.
    uint32_t AddImage(uint16_t nWidth, uint16_t nHeight, uint32_t dwPixel = 0xFF808080)
    {
        auto pImage = std::make_unique<ImageRecord>();
        pImage->m_wWidth = nWidth;
        pImage->m_wHeight = nHeight;
        pImage->m_wFrameCount = 1;
        std::vector<uint32_t> pixels(size_t{nWidth} * nHeight, dwPixel);
        pImage->m_pixels.resize(pixels.size() * 4);
        std::memcpy(pImage->m_pixels.data(), pixels.data(), pImage->m_pixels.size());
        ResourceRecord record;
        record.m_dwFlags = kRecordLoadedAtRegistration;
        record.m_pImage = std::move(pImage);
        ++m_nNextHash;
        return m_resources.AddRecordWithHashes(m_nNextHash, m_nNextHash + 50000, m_nNextHash + 90000,
                                               std::move(record));
    }

    // A push button of its own kind (not the popup variant) whose click
    // posts dwCommand to the game.
    ADVANCEDBUTTON &MakePushButton(uint32_t dwCommand, int32_t x, int32_t y, int32_t nWidth = 60,
                                   int32_t nHeight = 24)
    {
        ADVANCEDBUTTON *pButton = Core().RegisterObject(std::make_unique<ADVANCEDBUTTON>());
        pButton->SetCore(&Core());
        pButton->TakeControl(Core().NewControl());
        pButton->Init();
        pButton->Create(dwCommand, x, y, nWidth, nHeight, 1);
        return *pButton;
    }

    // One frame-timer tick 30 ms after the last: messages, requests, drawing.
    void Frame()
    {
        m_clock.Advance(30);
        Host().OnTimer(kFrameTimerId);
    }
    void Move(int32_t x, int32_t y) { Game().OnMouseMove(0, x, y); }
    void Press() { Game().OnLButtonDown(0, 0, 0); }
    void Release() { Game().OnLButtonUp(0, 0, 0); }

    std::shared_ptr<platform::FixedGlyphSource> m_pGlyphs = std::make_shared<platform::FixedGlyphSource>();
    uint32_t m_nNextHash = 7000;
};

}  // namespace engine::testing
