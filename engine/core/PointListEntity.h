#pragma once
// The point-list entity (type 256): points plotted one pixel each in the
// entity's layer, taken from a BlockPool that lives and dies with the
// entity. Nothing in the program adds points; AppendPoint is the engine's
// own way to. UI thread only.
#include "engine/core/EntityTypeRecord.h"

#include <cstdint>
#include <memory>

namespace engine {

class BlockPool;
class GameEntity;

struct PointRecord {
    int32_t x = 0;  // world coordinates of the entity's layer
    int32_t y = 0;
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t alpha = 0;
    PointRecord *pNext = nullptr;
};

struct PointListTypeRecord : EntityTypeRecord {
    static constexpr uint32_t kSubRecordBytes = 36;
    PointListTypeRecord();
    ~PointListTypeRecord() override;

    std::unique_ptr<BlockPool> pPool;
    PointRecord *pFirst = nullptr;
    PointRecord *pLast = nullptr;
};

// A view on an entity of type 256; operations do nothing (null) without its
// record, except Create.
class PointListEntity {
public:
    explicit PointListEntity(GameEntity &entity) : m_entity(entity) {}

    // A second Create releases the first pool and its points.
    void Create();
    // Colour as COLORREF (red in the low byte); linked at the end.
    PointRecord *AppendPoint(int32_t x, int32_t y, uint32_t dwColor, uint8_t alpha);
    const PointRecord *GetFirstPoint() const;

private:
    PointListTypeRecord *GetRecord() const;

    GameEntity &m_entity;
};

}  // namespace engine
