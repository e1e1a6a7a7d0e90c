// The facade's image services: registration with a colour key, frame
// references, and the resource directory.
#include "engine/core/EntityFactory.h"
#include "engine/core/GameBase.h"
#include "engine/core/ImageEntity.h"
#include "engine/resource/EngineFiles.h"
#include "engine/resource/EngineText.h"
#include "engine/resource/ImageRecord.h"
#include "engine/resource/ResourceManager.h"
#include "platform/GbkText.h"

#include <algorithm>

namespace engine {

namespace {

// Registers image files with the resource manager and turns a resource id and frame number into an
// ImageRef, a source rectangle with its pixels. The id ties the calls together: it comes from
// registration, is used for frames, entities and the background, and ends in UnloadResources, with
// 0 standing for no resource. The other methods set the resource directory, wrap a value in an
// engine memory block and change an image entity's back colour.
constexpr std::string_view kImageKind = ".imge";

}  // namespace

uint32_t GameBase::LoadImageResource(std::string_view path, uint32_t bLoadNow, std::optional<std::string_view> name,
                                     uint32_t dwColorKey, int nMode)
{
    uint32_t dwId = m_resources.RegisterFile(path, name, kImageKind, bLoadNow != 0, nMode);
    // The key is set by id, so registration has to come first. Passing kMagentaKey makes no call
    // and leaves the image's key as it stands.
    if (dwId != 0 && dwColorKey != kMagentaKey)
        m_resources.SetImageColorKey(dwId, dwColorKey);
    return dwId;
}

uint32_t GameBase::RegisterImage(std::string_view path, std::optional<std::string_view> name, uint32_t /*dwIgnored*/,
                                 int nMode)
{
    std::string lookup = name ? std::string(*name) : GetFileBaseName(path);
    // A name already registered wins: its id is returned, and path and nMode are not looked at.
    if (uint32_t dwId = m_resources.FindImageIdByName(lookup))
        return dwId;
    return m_resources.RegisterFile(path, lookup, kImageKind, true, nMode);
}

ImageRef GameBase::GetFrameRef(uint32_t dwResourceId, uint32_t dwFrame)
{
    const ImageRecord *pImage = m_resources.GetImage(dwResourceId);
    if (pImage == nullptr)
        return {};
    // A record that reports no frames has only its first.
    uint32_t nFrames = std::max<uint32_t>(pImage->m_wFrameCount, 1);
    // Frames lie one below another and the number wraps: with 4 frames of height 32, frame 5 is 5
    // % 4 = 1 and starts at row 32. The minimum of 1 above keeps the remainder from dividing by
    // zero.
    int32_t nSourceY = static_cast<int32_t>(dwFrame % nFrames * pImage->m_wHeight);
    // The pixel pointer is borrowed from the record, so the reference should not be kept beyond
    // the resource.
    return {dwResourceId, 0, nSourceY, pImage->m_wWidth, pImage->m_wHeight, pImage->m_pixels.data()};
}

ImageRef GameBase::GetFrameRefByName(std::string_view name, uint32_t dwFrame)
{
    return GetFrameRef(m_resources.FindImageIdByName(name), dwFrame);
}

const ImageRecord *GameBase::GetResourceRecord(uint32_t dwResourceId)
{
    return m_resources.GetImage(dwResourceId);
}

void GameBase::UnloadResources(std::span<const uint32_t> ids, size_t nFirst, size_t nEnd)
{
    // nEnd is exclusive and held to the list: with 5 ids, a range of 3 to 10 removes those at 3
    // and 4.
    nEnd = std::min(nEnd, ids.size());
    for (size_t i = nFirst; i < nEnd; ++i) {
        if (ids[i] != 0)
            m_resources.RemoveResource(ids[i]);
    }
}

void GameBase::SetResourceSubdir(std::string_view name)
{
    // No separator is put before the name, so GetExeDir has to end in one.
    m_resources.SetResourceDirectory(GetExeDir() + std::string(name) + "\\");
}

EngineArrayHeader *GameBase::NewResourceRef(uintptr_t value)
{
    auto *pHeader = static_cast<EngineArrayHeader *>(m_resources.NewMemRes(sizeof(EngineArrayHeader)));
    // A failed allocation skips the store and is passed on to the caller as null.
    if (pHeader != nullptr)
        pHeader->value = value;
    return pHeader;
}

GameEntity *GameBase::CreateImageEntityEx(int32_t nLayer, int32_t x, int32_t y, uint32_t dwResourceId,
                                          int32_t nSourceX, int32_t nSourceY, int32_t nWidth, int32_t nHeight,
                                          uint32_t dwIgnored, const std::string &name, uint32_t dwBackColor)
{
    return engine::CreateImageEntityEx(m_core, nLayer, x, y, dwResourceId, nSourceX, nSourceY, nWidth, nHeight,
                                       dwIgnored, name, dwBackColor);
}

void GameBase::BT_SetBackColor(GameControl *pControl, uint32_t dwColor)
{
    if (pControl == nullptr) {
        Log(platform::Gbk(u8"BT_SetBackColor::error，控件不存在"));
        return;
    }
    GameEntity *pEntity = pControl->GetEntity();
    // Only an image entity's record has a back colour.
    if (pEntity == nullptr || pEntity->GetType() != kEntityImage) {
        Log("BT_SetBackColor::error,Object is not a BIT_SINGLE");
        return;
    }
    ImageEntity(*pEntity).SetBackColor(dwColor);
    // Setting the colour is followed by a refresh so that the entity is shown with it.
    pEntity->Refresh();
}

uint32_t GameBase::SetBackground(const ImageRef &image)
{
    // Only the id and the rectangle are passed on; the pixel pointer in the ImageRef is not used.
    return m_pRenderer->SetBackground(image.dwResourceId, image.nSourceX, image.nSourceY, image.nWidth,
                                      image.nHeight, kBackgroundPrerender);
}

void GameBase::RedrawBackground()
{
    m_pRenderer->RedrawBackground();
}

}  // namespace engine
