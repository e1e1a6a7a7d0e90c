// The seats' voices: action names, tile names and whole files from each
// seat's voice folder, played as engine effects unless Silence is set.
#include "mahjong/CMJGame.h"

#include "mahjong/IMJGameHost.h"

#include "engine/core/SoundPlayerInterface.h"

#include <string>

namespace {

// The platform's path limit, terminating NUL included.
constexpr size_t kMaxPathBytes = 260;

}  // namespace

std::string CMJGame::GetSeatVoiceDir(int32_t nSeat) const
{
    return m_pGameHost != nullptr ? m_pGameHost->GetSeatVoiceDir(nSeat) : std::string();
}

void CMJGame::PlaySeatVoiceFile(int32_t nSeat, std::string_view gbkFile)
{
    if (m_pGameHost == nullptr || m_pGameHost->IsSilent())
        return;
    const std::string path = GetSeatVoiceDir(nSeat) + std::string(gbkFile);
    if (path.size() >= kMaxPathBytes)
        return;
    GetGameCore().GetSoundPlayer().PlayEffect(path);
}

void CMJGame::PlayActionVoice(int32_t nSeat, std::string_view name)
{
    PlaySeatVoiceFile(nSeat, std::string(name) + ".wav");
}

void CMJGame::PlayTileVoice(int32_t nSeat, int32_t nFace)
{
    PlaySeatVoiceFile(nSeat, std::to_string(GetTileVoiceIndex(nFace)) + ".wav");
}
