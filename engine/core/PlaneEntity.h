#pragma once
// The plane kind (type 4096): a 32-bit canvas of its own that the program
// paints into (fills, pixels, a border, marked-up text, blitted images) and
// that the scene renderer draws like a 32-bit image with per-pixel alpha.
// After every drawing the pixels of the colour key become fully transparent.
// PlaneEntity is a view on a GameEntity: every operation does nothing (result
// 0 or null) while the entity has no plane record. UI thread only.
#include "engine/core/EntityTypeRecord.h"
#include "engine/core/ImageRef.h"
#include "engine/core/PixelPlane.h"
#include "engine/core/TextStyle.h"
#include "engine/resource/ImageRecord.h"

#include <cstdint>
#include <string_view>

namespace engine {

class GameEntity;
class ITextRenderer;

// A canvas of more bytes than the largest image the blitter reads is refused:
// nothing the program draws comes near it, a script's bogus size could.
constexpr uint64_t kMaxPlaneBytes = kMaxImagePixelBytes;

// The canvas is kept as an image record (true colour, alpha, one frame) so
// that the renderer blits it like any other 32-bit picture.
struct PlaneTypeRecord : EntityTypeRecord {
    static constexpr uint32_t kSubRecordBytes = 112;

    ImageRecord canvas;
    uint32_t dwBackground = 0;            // COLORREF of Clear
    uint32_t dwColorKey = kColorKeyMagenta;
    uint32_t dwMatte = kColorKeyMagenta;  // handed to the blitter; magenta is none
    ITextRenderer *pRenderer = nullptr;    // shared, not owned; null: a renderer per call
    TextStyle style;
};

// 0xFF000000 | R << 16 | G << 8 | B of a COLORREF; the key has alpha 0.
uint32_t PixelFromColor(uint32_t dwColor, uint32_t dwKey);

class PlaneEntity {
public:
    explicit PlaneEntity(GameEntity &entity) : m_entity(entity) {}

    // Nothing for a size below 1 or a canvas above kMaxPlaneBytes. Otherwise
    // a fresh canvas of that size cleared to the background, the initial
    // style, and the entity's size set to the canvas's.
    void Create(int32_t nWidth, int32_t nHeight, uint32_t dwBackground);
    bool HasCanvas() const { return GetRecord() != nullptr; }

    void Clear();
    void SetBackground(uint32_t dwColor);
    void SetMatteColor(uint32_t dwColor);
    uint32_t GetMatteColor() const;
    void ReplaceColor(uint32_t dwOld, uint32_t dwNew);
    void SetPixel(int32_t x, int32_t y, uint32_t dwColor);
    void DrawBorder(uint32_t dwColor);
    void ApplyKey();
    // The entity's own size stays: the renderer scales the canvas to it.
    // False, with the canvas as it was, for a size Create refuses.
    bool ResizeCanvas(int32_t nWidth, int32_t nHeight);

    uint32_t *GetPixels() const;
    int32_t GetCanvasWidth() const;
    int32_t GetCanvasHeight() const;
    // The canvas as a drawing destination; empty without a canvas.
    PixelPlane GetPlane() const;

    void SetTextRenderer(ITextRenderer *pRenderer, uint32_t bCopyStyle);
    void SetFont(int32_t nSize, int32_t nWeight, std::string_view gbkFace);
    void SetTextColor(uint32_t dwColor);
    TextStyle *GetStyle() const;
    void DrawText(int32_t x, int32_t y, std::string_view gbkText);
    void SizeToText(std::string_view gbkText);
    // A width or height of 0 takes the canvas's; (x, y) is the top-left
    // corner. An unknown resource id draws nothing, as id 0 does.
    void DrawImage(int32_t x, int32_t y, const ImageRef &ref, int32_t nWidth, int32_t nHeight, double dAngle,
                   double dOpacity, uint32_t dwMatte);

private:
    PlaneTypeRecord *GetRecord() const;
    template <class Work>
    void RunWithStyle(PlaneTypeRecord &record, Work work);
    void FillCanvas(uint32_t dwPixel);

    GameEntity &m_entity;
};

}  // namespace engine
