// The facade's image services, the resource directory and the script host.
#include "engine/core/GameBase.h"

#include "engine/resource/EngineFiles.h"
#include "engine/resource/EngineText.h"
#include "engine/resource/ImageRecord.h"
#include "engine/resource/ResourceManager.h"
#include "engine/script/GameScriptLink.h"
#include "engine/script/ScriptHost.h"

namespace engine {

namespace {

constexpr std::string_view kImageKind = ".imge";

}  // namespace

uint32_t GameBase::RegisterImage(std::string_view path, std::optional<std::string_view> name,
                                 uint32_t /*dwIgnored*/, int nMode)
{
    // Images are shared by name: the given one, or else the file's base name. If that name is
    // known its id is returned and neither the path nor nMode is looked at, so two files with the
    // same base name need explicit names.
    std::string lookup = name ? std::string(*name) : GetFileBaseName(path);
    if (uint32_t dwId = m_resources.FindImageIdByName(lookup))
        return dwId;
    return m_resources.RegisterFile(path, name, kImageKind, true, nMode);
}

void GameBase::SetResourceSubdir(std::string_view name)
{
    // No separator is added between the executable's directory and the name, so GetExeDir has to
    // end in one.
    m_resources.SetResourceDirectory(GetExeDir() + std::string(name) + "\\");
}

ImageRef GameBase::GetFrameRef(uint32_t dwResourceId, uint32_t dwFrame)
{
    const ImageRecord *pImage = dwResourceId != 0 ? m_resources.GetImage(dwResourceId) : nullptr;
    if (pImage == nullptr)
        return ImageRef {};
    // Images without a frame count hold one frame.
    uint32_t dwCount = std::max<uint32_t>(pImage->m_wFrameCount, 1);
    // Frames are stacked vertically in the image and the index wraps. With 4 frames of height 32,
    // frame 5 becomes frame 1 and starts at y = 32.
    int32_t nSourceY = static_cast<int32_t>((dwFrame % dwCount) * pImage->m_wHeight);
    // The pixel word is carried along unread: drawing finds the pixels by id.
    return ImageRef {dwResourceId, 0, nSourceY, pImage->m_wWidth, pImage->m_wHeight, 0};
}

ImageRef GameBase::GetFrameRefByName(std::string_view name, uint32_t dwFrame)
{
    // An unknown name gives id 0, which GetFrameRef answers with an empty reference.
    return GetFrameRef(m_resources.FindImageIdByName(name), dwFrame);
}

std::unique_ptr<ScriptHost> GameBase::NewScriptHost()
{
    return std::make_unique<ScriptHost>(std::make_unique<GameScriptLink>(*this));
}

void GameBase::CreateScriptHost()
{
    std::unique_ptr<ScriptHost> pHost = NewScriptHost();
    if (pHost == nullptr)
        return;
    // The core takes ownership, and pRaw stays usable for the setup below. The core, control and
    // engine are attached before the libraries are enabled.
    ScriptHost *pRaw = m_core.RegisterObject(std::move(pHost));
    pRaw->SetCore(&m_core);
    pRaw->TakeControl(m_core.NewControl());
    pRaw->Init();
    pRaw->SetEngine(this);
    m_resources.SetScriptHost(pRaw);
    pRaw->EnableCreationLibrary();
    pRaw->EnableEntityLibrary();
    pRaw->EnableResourceLibrary();
    // The id is stored instead of the pointer, so GetScriptHost looks the host up anew and gets
    // null once it is gone.
    m_dwScriptHostObject = pRaw->GetObjectId();
}

ScriptHost *GameBase::GetScriptHost()
{
    if (m_dwScriptHostObject == 0)
        return nullptr;
    // The cast also gives null if the id belongs to an object of another type.
    return dynamic_cast<ScriptHost *>(m_core.FindObject(m_dwScriptHostObject));
}

uint32_t GameBase::StartScript(const std::string &name, std::string_view arguments)
{
    ScriptHost *pHost = GetScriptHost();
    return pHost != nullptr ? pHost->StartScript(name, arguments) : kScriptFailed;
}

}  // namespace engine
