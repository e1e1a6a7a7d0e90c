#include "engine/core/ReleaseListEntity.h"

#include "engine/core/GameCore.h"
#include "engine/core/GameEntity.h"
#include "engine/resource/ResourceManager.h"

namespace engine {

ReleaseListTypeRecord::ReleaseListTypeRecord()
{
    dwType = kEntityReleaseList;
    dwSubRecordSize = kSubRecordBytes;
    dwBackColor = kListKindSeventhWord;
}

void ReleaseListTypeRecord::Release()
{
    // Taken first: a release function that reaches this list again finds it
    // empty, so no item runs twice.
    std::vector<ReleaseItem> taken = std::move(items);
    items.clear();
    for (const ReleaseItem &item : taken) {
        if (item.pfnRelease != nullptr)
            item.pfnRelease(item.data);
    }
}

void ReleaseListEntity::Create(ReleaseItem *pItems, uint32_t nCount, uint32_t bTake)
{
    auto pRecord = std::make_unique<ReleaseListTypeRecord>();
    if (pItems != nullptr)
        pRecord->items.assign(pItems, pItems + nCount);
    if (auto *pOld = dynamic_cast<ReleaseListTypeRecord *>(m_entity.GetTypeRecord())) {
        // Replaced in place: an attached entry points at this record.
        pOld->Release();
        pOld->items = std::move(pRecord->items);
    } else {
        m_entity.SetTypeRecord(std::move(pRecord));
    }
    if (bTake == 1)
        m_entity.GetCore().GetResources().FreeMemRes(pItems);
}

}  // namespace engine
