#pragma once
// What entities and the object manager need of the scene renderer: layer
// entries for entities, hit tests, the modal focus of layer 4 and the
// screen-to-layer conversion. The scene renderer implements it; tests use a
// recording fake. Layers are 0-4; a layer index outside that range is
// refused (AddEntity gives handle 0, lookups give 0). Handles are per layer,
// start at 1 and are never reused within a layer. The renderer keeps the
// geometry and type-record pointers until RemoveEntity. UI thread only.
#include "engine/core/EngineGeometry.h"
#include "engine/core/Rect.h"

#include <cstdint>

namespace engine {

struct EntityGeometry;
struct EntityTypeRecord;

constexpr int32_t kLayerCount = 5;
// Layers below this one follow the view over the world; this one and those
// above it are screen layers that never scroll.
constexpr int32_t kFirstScreenLayer = 3;
// Windows and dialogs live on this layer, which holds the modal focus.
constexpr int32_t kFocusLayer = 4;

class IEntityRenderer {
public:
    virtual ~IEntityRenderer() = default;

    // The new entry's handle, 0 on failure. nVisible: 1 shown, 0 hidden.
    virtual uint32_t AddEntity(int32_t nLayer, uint32_t dwEntityId, EntityGeometry *pGeometry, double dOpacity,
                               uint32_t nVisible, const EntityTypeRecord *pTypeRecord) = 0;
    // Refresh of visibility and opacity only; the entities pass depth floor 0.
    virtual void UpdateEntry(int32_t nLayer, uint32_t dwHandle, uint32_t dwDepthFloor, uint32_t nVisible,
                             double dOpacity) = 0;
    // Refresh after the geometry changed.
    virtual void UpdateEntryGeometry(int32_t nLayer, uint32_t dwHandle, uint32_t dwDepthFloor, uint32_t nVisible,
                                     double dOpacity, EntityGeometry *pGeometry) = 0;
    virtual void RemoveEntity(int32_t nLayer, uint32_t dwHandle) = 0;
    // 1, or 0 when the flag is set for an unknown handle.
    virtual uint32_t SetInteractive(int32_t nLayer, uint32_t dwHandle, uint32_t nFlag) = 0;
    // The entity id of a handle, 0 when the layer does not hold it.
    virtual uint32_t GetEntityId(int32_t nLayer, uint32_t dwHandle) = 0;
    // The topmost interactive entity id under a screen point, 0 for none.
    virtual uint32_t HitTest(int32_t x, int32_t y) = 0;
    // Layer-4 modal focus, by handle; GetFocus answers the entity id or 0.
    virtual void SetFocus(uint32_t dwHandle) = 0;
    virtual void ReleaseFocus(uint32_t dwHandle) = 0;
    virtual uint32_t GetFocus() = 0;
    // A screen point in a layer's world coordinates.
    virtual EnginePoint ScreenToWorld(int32_t nLayer, int32_t x, int32_t y) = 0;
    // An entry that draws beyond its own box (a particle emitter) asks for
    // an area of its layer's world: cut to the view, invalidated on the
    // screen and the entry drawn again; nothing when it is out of view.
    virtual void RedrawLayerArea(int32_t /*nLayer*/, uint32_t /*dwHandle*/, const Rect & /*area*/) {}
    // The engine time handed to the last painted frame; 0 before the first.
    virtual uint32_t GetPaintTime() const { return 0; }
};

}  // namespace engine
