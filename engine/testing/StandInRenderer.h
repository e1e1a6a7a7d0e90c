#pragma once
// A scene renderer for hosts and tests until the real one is plugged in:
// it keeps the layer entries, hit-tests the interactive ones by their
// unrotated box (layers 4 to 1, larger depth first), and paints a whole
// frame whenever anything changed: the fill colour, then every shown entry
// of layers 1 to 4 as a solid box in its back colour (or a colour made from
// its id), and reports the whole screen dirty. No view scrolling: every layer
// maps screen to world one to one. UI thread only.
#include "engine/core/SceneRendererInterface.h"

#include <cstdint>
#include <map>
#include <vector>

namespace engine {

class StandInRenderer : public ISceneRenderer {
public:
    uint32_t AddEntity(int32_t nLayer, uint32_t dwEntityId, EntityGeometry *pGeometry, double dOpacity,
                       uint32_t nVisible, const EntityTypeRecord *pTypeRecord) override;
    void UpdateEntry(int32_t nLayer, uint32_t dwHandle, uint32_t dwDepthFloor, uint32_t nVisible,
                     double dOpacity) override;
    void UpdateEntryGeometry(int32_t nLayer, uint32_t dwHandle, uint32_t dwDepthFloor, uint32_t nVisible,
                             double dOpacity, EntityGeometry *pGeometry) override;
    void RemoveEntity(int32_t nLayer, uint32_t dwHandle) override;
    uint32_t SetInteractive(int32_t nLayer, uint32_t dwHandle, uint32_t nFlag) override;
    uint32_t GetEntityId(int32_t nLayer, uint32_t dwHandle) override;
    uint32_t HitTest(int32_t x, int32_t y) override;
    void SetFocus(uint32_t dwHandle) override;
    void ReleaseFocus(uint32_t dwHandle) override;
    uint32_t GetFocus() override;
    EnginePoint ScreenToWorld(int32_t nLayer, int32_t x, int32_t y) override;

    void Init(int32_t nWidth, int32_t nHeight) override;
    int32_t Paint(uint32_t dwEngineTime, const PixelPlane &target) override;
    const std::vector<Rect> &GetDirtyRects() const override { return m_dirty; }
    uint32_t TakeScreenChanged() override;
    bool HasPending() const override { return m_bPending; }
    void SetFullScreenMode(uint32_t nFlag) override { m_nFullScreen = nFlag; }
    uint32_t SetBackgroundMode(uint32_t dwMode) override;
    void InvalidateRect(int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom) override;
    void InvalidateAll() override;
    void GetViewInfo(int32_t (&view)[kViewWords]) const override;
    void SetViewCenter(int32_t x, int32_t y, uint32_t bRedraw) override;
    void ScrollBy(int32_t dx, int32_t dy) override;

    uint32_t GetFullScreenMode() const { return m_nFullScreen; }
    uint32_t GetBackgroundMode() const { return m_dwBackgroundMode; }
    // COLORREF painted under everything.
    void SetFillColor(uint32_t dwColor) { m_dwFillColor = dwColor; }
    int GetPaintCount() const { return m_nPaints; }

private:
    struct Entry {
        uint32_t dwEntityId = 0;
        EntityGeometry *pGeometry = nullptr;
        const EntityTypeRecord *pTypeRecord = nullptr;
        double dOpacity = 1.0;
        uint32_t nVisible = 0;
        bool bInteractive = false;
    };
    using Layer = std::map<uint32_t, Entry>;

    Entry *FindEntry(int32_t nLayer, uint32_t dwHandle);
    void FillBox(const PixelPlane &target, const EntityGeometry &geometry, uint32_t dwBgra) const;
    static uint32_t ColorOf(const Entry &entry);

    Layer m_layers[kLayerCount];
    uint32_t m_nextHandle[kLayerCount] {};
    std::vector<uint32_t> m_focus;
    std::vector<Rect> m_dirty;
    int32_t m_view[kViewWords] {};
    uint32_t m_nFullScreen = 0;
    uint32_t m_dwBackgroundMode = kBackgroundFill;
    uint32_t m_dwFillColor = 0;
    uint32_t m_bScreenChanged = 0;
    bool m_bPending = false;
    int m_nPaints = 0;
};

}  // namespace engine
