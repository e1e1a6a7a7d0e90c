#pragma once
// The release-list entity (type 512): never drawn; it owns a list of items
// and, when the entity is destroyed, calls each item's release function with
// its data, in list order, exactly once. Arbitrary resources can so share an
// entity's lifetime. UI thread only.
#include "engine/core/EntityTypeRecord.h"

#include <cstdint>
#include <vector>

namespace engine {

class GameEntity;
class ResourceManager;

using ReleaseFunction = void (*)(uintptr_t data);

struct ReleaseItem {
    uint32_t dwSpare = 0;
    uintptr_t data = 0;
    uint32_t dwSpare2 = 0;
    ReleaseFunction pfnRelease = nullptr;  // none: the item needs nothing
};

struct ReleaseListTypeRecord : EntityTypeRecord {
    static constexpr uint32_t kSubRecordBytes = 4;
    ReleaseListTypeRecord();
    ~ReleaseListTypeRecord() override { Release(); }
    // Runs every item once and empties the list.
    void Release();

    std::vector<ReleaseItem> items;
};

class ReleaseListEntity {
public:
    explicit ReleaseListEntity(GameEntity &entity) : m_entity(entity) {}

    // Copies the items in order (none for a null array). With bTake 1 the
    // caller's array, a block of the engine's registry, is freed.
    void Create(ReleaseItem *pItems, uint32_t nCount, uint32_t bTake);

private:
    GameEntity &m_entity;
};

}  // namespace engine
