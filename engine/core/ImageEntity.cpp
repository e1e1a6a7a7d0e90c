/*
 * Steps and times the frames of an entity's image by moving the source rectangle inside the
 * entity's type record. The state lives in that record, which is looked up anew on use, so no
 * pointer here goes stale when it is replaced. SetFrame, NextFrame and SetFrameByTime change the
 * frame through SelectFrame, while the timing queries share GetDelayOf. CreateReferenceEntity
 * stands apart and fills in another kind of record.
 */
#include "engine/core/ImageEntity.h"

#include "engine/core/EntityTypeRecord.h"
#include "engine/core/GameEntity.h"
#include "engine/resource/ImageRecord.h"

namespace engine {

ImageSubRecord *ImageEntity::GetSubRecord() const
{
    // The cast answers null for a missing record and for one of another type, so a single null
    // test in the callers covers both cases.
    auto *pRecord = dynamic_cast<ImageTypeRecord *>(m_entity.GetTypeRecord());
    return pRecord != nullptr ? &pRecord->image : nullptr;
}

const ImageRecord *ImageEntity::GetImage() const
{
    ImageSubRecord *pSub = GetSubRecord();
    return pSub != nullptr ? pSub->pImage : nullptr;
}

uint32_t ImageEntity::GetBackColor() const
{
    ImageSubRecord *pSub = GetSubRecord();
    return pSub != nullptr ? pSub->dwBackColor : 0;
}

uint32_t ImageEntity::Create(uint32_t dwResourceId, int32_t nSourceX, int32_t nSourceY, int32_t nWidth,
                             int32_t nHeight, uint32_t /*dwIgnored*/, uint32_t dwBackColor)
{
    return m_entity.SetImage(dwResourceId, nSourceX, nSourceY, nWidth, nHeight, dwBackColor);
}

void ImageEntity::SetBackColor(uint32_t dwColor)
{
    if (ImageSubRecord *pSub = GetSubRecord()) {
        pSub->dwBackColor = dwColor;
        // The colour is held in both records, so they are written together; the type record can't
        // be null here, as pSub points into it.
        m_entity.GetTypeRecord()->dwBackColor = dwColor;
    }
}

uint32_t ImageEntity::GetFrame() const
{
    ImageSubRecord *pSub = GetSubRecord();
    return pSub != nullptr ? (pSub->dwFrame & 0xFFFF) : 0;
}

uint32_t ImageEntity::GetFrameCount() const
{
    const ImageRecord *pImage = GetImage();
    return pImage != nullptr ? pImage->m_wFrameCount : 0;
}

uint32_t ImageEntity::GetDelayOf(const ImageRecord &image, uint32_t dwFrame) const
{
    if (!image.HasFrameDelays())
        return kDefaultFrameDelay;
    // A delay list shorter than the frames (not seen in real files) gives
    // the remaining frames the default.
    return dwFrame < image.m_frameDelays.size() ? image.m_frameDelays[dwFrame] : kDefaultFrameDelay;
}

uint32_t ImageEntity::SelectFrame(uint32_t dwFrame, bool bRefresh)
{
    ImageSubRecord *pSub = GetSubRecord();
    const ImageRecord *pImage = GetImage();
    // A record that reports no frames has nothing to select (and no modulus).
    if (pSub == nullptr || pImage == nullptr || pImage->m_wFrameCount == 0)
        return 0;
    // Wraps an index past the end: with 4 frames of height 32, index 6 becomes frame 2 at source y
    // 64.
    dwFrame %= pImage->m_wFrameCount;
    pSub->dwFrame = dwFrame;
    pSub->nSourceX = 0;
    pSub->nSourceY = static_cast<int32_t>(dwFrame * pImage->m_wHeight);
    if (bRefresh)
        m_entity.Refresh();
    // Answers 0 for a frame without a listed delay, where GetDelayOf gives the default of 100.
    if (!pImage->HasFrameDelays() || dwFrame >= pImage->m_frameDelays.size())
        return 0;
    return pImage->m_frameDelays[dwFrame];
}

uint32_t ImageEntity::SetFrame(uint32_t dwIndex)
{
    return SelectFrame(dwIndex & 0xFFFF, true);
}

uint32_t ImageEntity::NextFrame()
{
    // A hidden or out-of-view entity still advances its frame; only the refresh is left out.
    bool bRefresh = m_entity.IsShown() != 0 && m_entity.IsInView();
    return SelectFrame(GetFrame() + 1, bRefresh);
}

uint32_t ImageEntity::GetFrameDelay() const
{
    const ImageRecord *pImage = GetImage();
    if (pImage == nullptr)
        return 0;
    return GetDelayOf(*pImage, GetFrame());
}

uint32_t ImageEntity::GetCycleTime() const
{
    const ImageRecord *pImage = GetImage();
    if (pImage == nullptr || pImage->m_wFrameCount < 2)
        return 0;
    uint32_t dwSum = 0;
    for (uint32_t f = 0; f < pImage->m_wFrameCount; ++f)
        dwSum += GetDelayOf(*pImage, f);
    return dwSum;
}

uint32_t ImageEntity::GetDelaySum(uint32_t dwFrom, uint32_t dwTo) const
{
    const ImageRecord *pImage = GetImage();
    if (pImage == nullptr || pImage->m_wFrameCount < 2 || dwTo >= pImage->m_wFrameCount || dwFrom == dwTo)
        return 0;
    uint32_t dwSum = 0;
    // With delays 100, 50 and 200, from 0 to 2 gives 150. A dwFrom above dwTo gives 0, as the loop
    // never runs.
    for (uint32_t f = dwFrom; f < dwTo; ++f)
        dwSum += GetDelayOf(*pImage, f);
    return dwSum;
}

uint32_t ImageEntity::SetFrameByTime(uint32_t dwMs)
{
    const ImageRecord *pImage = GetImage();
    if (dwMs == 0 || pImage == nullptr || pImage->m_wFrameCount < 2)
        return 0;
    uint32_t dwCycle = GetCycleTime();
    if (dwCycle == 0)
        return 0;
    uint32_t t = dwMs % dwCycle;
    uint32_t dwFrame = 0;
    uint32_t dwElapsed = 0;
    for (; dwFrame < pImage->m_wFrameCount; ++dwFrame) {
        dwElapsed += GetDelayOf(*pImage, dwFrame);
        // Strictly greater, so the end of a frame belongs to the next one: with delays 100, 50 and
        // 200, dwMs 480 gives t = 130 and frame 1, and so does t = 100. Frames of delay 0 are
        // passed over.
        if (dwElapsed > t)
            break;
    }
    if (dwFrame == GetFrame())
        return 0;
    return SetFrame(dwFrame);
}

void CreateReferenceEntity(GameEntity &entity, const GameEntity *pSource, uint32_t bCopy)
{
    // Refusing a reference as the source keeps references from forming chains.
    if (pSource == nullptr || pSource->GetType() == kEntityReference)
        return;
    auto pRecord = std::make_unique<ReferenceTypeRecord>();
    pRecord->dwType = kEntityReference;
    pRecord->dwSubRecordSize = ReferenceTypeRecord::kSubRecordBytes;
    pRecord->dwSourceHandle = pSource->GetHandle();
    pRecord->nSourceLayer = pSource->GetLayer();
    // Gives the record away, so its fields must be filled in before this.
    entity.SetTypeRecord(std::move(pRecord));
    if (bCopy == 0)
        return;
    entity.SetSize(pSource->GetWidth(), pSource->GetHeight());
    entity.SetAngle(pSource->GetAngle());
    entity.SetAlpha(pSource->GetAlpha());
    entity.Refresh();
}

}  // namespace engine
