// The facade's script host: made by the game, registered with the core and
// the registry, and reached by its object id.
#include "engine/core/GameBase.h"

#include "engine/resource/ResourceManager.h"

namespace engine {

std::unique_ptr<IScriptHost> GameBase::NewScriptHost()
{
    return NewGameScriptHost(*this);
}

void GameBase::CreateScriptHost()
{
    std::unique_ptr<IScriptHost> pHost = NewScriptHost();
    if (pHost == nullptr)
        return;
    IScriptHost *pRaw = m_core.RegisterObject(std::move(pHost));
    pRaw->SetCore(&m_core);
    pRaw->TakeControl(m_core.NewControl());
    pRaw->Init();
    pRaw->SetEngine(this);
    m_resources.SetScriptHost(pRaw);
    pRaw->EnableCreationLibrary();
    pRaw->EnableEntityLibrary();
    pRaw->EnableResourceLibrary();
    m_dwScriptHostObject = pRaw->GetObjectId();
}

IScriptHost *GameBase::GetScriptHost()
{
    if (m_dwScriptHostObject == 0)
        return nullptr;
    return dynamic_cast<IScriptHost *>(m_core.FindObject(m_dwScriptHostObject));
}

uint32_t GameBase::StartScript(const std::string &name, std::string_view arguments)
{
    IScriptHost *pHost = GetScriptHost();
    return pHost != nullptr ? pHost->StartScript(name, arguments) : kScriptFailed;
}

}  // namespace engine
