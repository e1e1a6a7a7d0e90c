// One file on disk read as each of the program's ini files, through the calls
// the program makes: skin.ini (values, numbers and colours), face.ini, the
// [AI] weights with a discard picked by them, the [PROXY] settings, the
// game settings; then a value written into it must read back as written.
// Every text read must fit the buffer its caller names.
#include "fuzz/common/ScratchFile.h"
#include "mahjong/AIHandEvaluator.h"
#include "net/CGameConnection.h"
#include "net/testing/FakeConnectionApp.h"
#include "platform/IniFile.h"
#include "shell/CSkinManager.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Ini files of the system are a few KiB; more only slows the search down.
constexpr size_t kMaxInputBytes = 64 * 1024;
// The face remarks are read into 256 bytes, the proxy texts into 32.
constexpr size_t kRemarkBytes = 256;
constexpr size_t kProxyTextBytes = CGameConnection::kNameBytes + 1;

void ReadAsSkin(const std::string &strPath)
{
    CSkinManager skins(fuzz::GetScratchDir(), fuzz::GetScratchDir() + "game.ini");
    skins.SetSkinPath(strPath);
    skins.GetFrameColors();
    skins.GetColor("CommColors", "WaitBarfg", 0);
    skins.GetColor("CommColors", "WaitBarbg", 0xFFFFFF);
    skins.GetColor("GAMESET", "TabSelColor", 0);
    skins.GetDlgBarBKLeftWidth();
    skins.GetAdvertLeft();
    skins.GetAdvertTop();
    skins.GetButtonWidth();
    skins.GetButtonHeight();
    skins.GetSplitterWidth();
    skins.GetSplitterHeight();
    skins.GetBitmapResource("CommDlgBK");
    skins.GetJpgResource("TableBK");
    if (skins.GetSkinName(strPath).size() >= 4096)
        std::abort();
}

void ReadAsFaceRemarks(const std::string &strPath)
{
    for (int nFace = 1; nFace <= 3; ++nFace) {
        if (platform::GetPrivateProfileString("Remark", std::to_string(nFace), "", strPath, kRemarkBytes).size()
            >= kRemarkBytes)
            std::abort();
    }
}

void ReadAsAIWeights(const std::string &strPath)
{
    AIHandEvaluator::AIWeights weights = AIHandEvaluator::LoadAIWeights(strPath);
    std::array<int32_t, AIHandEvaluator::kHandSlots> hand {};
    hand.fill(-1);
    const int32_t tiles[14] = {1, 1, 2, 3, 5, 12, 13, 14, 19, 25, 25, 31, 41, 48};
    for (size_t i = 0; i < std::size(tiles); ++i)
        hand[i] = tiles[i];
    std::array<int32_t, AIHandEvaluator::kIndexSlots> remaining {};
    remaining.fill(3);
    std::array<int32_t, AIHandEvaluator::kSuitSlots> meldSuits {};
    int32_t nPick = AIHandEvaluator::PickBestDiscard(hand, remaining, meldSuits, weights);
    if (nPick < 0 || nPick >= AIHandEvaluator::kEvaluatedPositions)
        std::abort();
}

void ReadAsProxySettings(const std::string &strPath)
{
    FakeConnectionApp app;
    CGameConnection connection(app);
    connection.LoadProxySettings(strPath);
    const ProxySettings &proxy = connection.GetProxySettings();
    if (proxy.strHost.size() >= kProxyTextBytes || proxy.strUser.size() >= kProxyTextBytes
        || proxy.strPassword.size() >= kProxyTextBytes)
        std::abort();
}

// Reads scan the file's lines, writes go through the section index: both
// must find the same key, or a write would edit a line no read sees.
void ReadAsGameSettings(const std::string &strPath, std::string_view bytes)
{
    const platform::IniDocument document {std::string(bytes)};
    for (const char *pszKey : {"QuickCatch", "Silence", "RejectKanPaiAsk", "fangyan", "Music", "AdvertACSencond"}) {
        platform::GetPrivateProfileInt("GAMESET", pszKey, 0, strPath);
        if (platform::IniDocument::FindValueIn(bytes, "GAMESET", pszKey) != document.FindValue("GAMESET", pszKey))
            std::abort();
    }
    platform::GetPrivateProfileString("SKIN", "Path", "", strPath);
    platform::GetPrivateProfileString("ADVERT", "WWW3", "", strPath);
}

// A setting the program writes back at exit must read back as written,
// whatever else the file holds.
void WriteAndReadBack(const std::string &strPath)
{
    if (!platform::WritePrivateProfileString("GAMESET", "Silence", "1", strPath))
        return;
    if (platform::GetPrivateProfileInt("GAMESET", "Silence", -1, strPath) != 1)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    const std::string strPath = fuzz::WriteScratchFile("skin.ini", data, size);
    ReadAsSkin(strPath);
    ReadAsFaceRemarks(strPath);
    ReadAsAIWeights(strPath);
    ReadAsProxySettings(strPath);
    ReadAsGameSettings(strPath, std::string_view(reinterpret_cast<const char *>(data), size));
    WriteAndReadBack(strPath);
    return 0;
}
