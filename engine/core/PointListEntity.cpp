#include "engine/core/PointListEntity.h"

#include "engine/core/GameEntity.h"
#include "engine/resource/BlockPool.h"

#include <new>

namespace engine {

namespace {

// Points come in blocks of this many. The element is a PointRecord as this
// build lays it out (16 bytes on a 32-bit build, more with 64-bit links).
constexpr size_t kPointsPerBlock = 32;

}  // namespace

PointListTypeRecord::PointListTypeRecord() : pPool(std::make_unique<BlockPool>(sizeof(PointRecord), kPointsPerBlock))
{
    dwType = kEntityPointList;
    dwSubRecordSize = kSubRecordBytes;
    dwBackColor = kListKindSeventhWord;
}

PointListTypeRecord::~PointListTypeRecord() = default;

PointListTypeRecord *PointListEntity::GetRecord() const
{
    return dynamic_cast<PointListTypeRecord *>(m_entity.GetTypeRecord());
}

void PointListEntity::Create()
{
    // Rebuilt in place: an attached entry points at this record.
    if (PointListTypeRecord *pRecord = GetRecord()) {
        pRecord->pPool = std::make_unique<BlockPool>(sizeof(PointRecord), kPointsPerBlock);
        pRecord->pFirst = nullptr;
        pRecord->pLast = nullptr;
        return;
    }
    m_entity.SetTypeRecord(std::make_unique<PointListTypeRecord>());
}

PointRecord *PointListEntity::AppendPoint(int32_t x, int32_t y, uint32_t dwColor, uint8_t alpha)
{
    PointListTypeRecord *pRecord = GetRecord();
    void *pElement = pRecord != nullptr ? pRecord->pPool->Allocate() : nullptr;
    if (pElement == nullptr)
        return nullptr;
    auto *pPoint = new (pElement) PointRecord {};
    pPoint->x = x;
    pPoint->y = y;
    pPoint->red = static_cast<uint8_t>(dwColor);
    pPoint->green = static_cast<uint8_t>(dwColor >> 8);
    pPoint->blue = static_cast<uint8_t>(dwColor >> 16);
    pPoint->alpha = alpha;
    (pRecord->pLast != nullptr ? pRecord->pLast->pNext : pRecord->pFirst) = pPoint;
    pRecord->pLast = pPoint;
    return pPoint;
}

const PointRecord *PointListEntity::GetFirstPoint() const
{
    PointListTypeRecord *pRecord = GetRecord();
    return pRecord != nullptr ? pRecord->pFirst : nullptr;
}

}  // namespace engine
