// The engine hooks of the table: load, data initialisation, command routing,
// exit and layout.
#include "mahjong/CMJGame.h"

#include "mahjong/IMJGameHost.h"
#include "mahjong/rules/CGameRule.h"

#include "engine/core/GameEntity.h"
#include "engine/core/SceneRendererInterface.h"
#include "engine/resource/ResourceManager.h"
#include "engine/sound/SoundPlayer.h"
#include "platform/GbkText.h"
#include "platform/IniFile.h"

#include <string>

namespace {

constexpr int32_t kEngineFontSize = 16;
constexpr int32_t kEngineFontWeight = 400;
constexpr int32_t kTableClothWidth = 744;
constexpr int32_t kTableClothHeight = 710;
constexpr int32_t kAutoPlayIntervalTicks = 2;
constexpr uint32_t kInvalidateNeeded = 0;


}  // namespace

CMJGame::CMJGame(IRuleHost &host, CGameRule *pRule, IMJGameHost *pGameHost)
    : CMJGameBase(host, pRule), m_ruleHost(host), m_pGameHost(pGameHost)
{
    // The engine table view: the application picks its pane by this mode.
    SetViewMode(2);
    for (int i = 0; i < kStyleCount; ++i)
        m_styles[static_cast<size_t>(i)] = "Classic";
}

CMJGame::~CMJGame() = default;

void CMJGame::OnLoadCommon()
{
    SetSkinDirectory("Common");
    LoadCommonImages();
    m_operateBarImages.clear();
    m_systemBarImages.clear();
    ReadSkinSettings();
    LoadTileImages(m_styles[static_cast<size_t>(m_nSkinIndex)]);
    const std::string ini = m_pGameHost != nullptr ? m_pGameHost->GetGameIniPath() : std::string();
    m_nMusic = ini.empty() ? 0 : platform::GetPrivateProfileInt("GAMESET", "Music", 0, ini);
    m_nAutoPlayInterval = kAutoPlayIntervalTicks;
    SetBackground(GetFrameRef(m_imageIds[kImgTableCloth], 0));
}

void CMJGame::ReadSkinSettings()
{
    const std::string ini = m_pGameHost != nullptr ? m_pGameHost->GetGameIniPath() : std::string();
    for (int i = 0; i < kStyleCount; ++i) {
        std::string name = ini.empty() ? std::string("Classic")
                                       : platform::GetPrivateProfileString("SKIN", "Style" + std::to_string(i),
                                                                           "Classic", ini, kNameChars);
        m_styles[static_cast<size_t>(i)] = name.substr(0, kNameChars - 1);
    }
    m_nSkinIndex = ClampSkinIndex(ini.empty() ? 0 : platform::GetPrivateProfileInt("SKIN", "Default", 0, ini));
}

void CMJGame::OnInitGameData()
{
    SetFullScreenInvalidate(kInvalidateNeeded);
    Log(platform::Gbk(u8"游戏数据初始化开始"));
    if (engine::ISceneRenderer *pRenderer = GetRenderer())
        pRenderer->SetBackground(m_imageIds[kImgTableCloth], 0, 0, kTableClothWidth, kTableClothHeight,
                                 engine::kBackgroundPrerender);
    BuildSceneButtons();
    CreateTileEntityPool();
    CreateTileControlPool();
    CreateClockEntities();
    CreateCaptionPlanes();
    BuildSeatStatusTable();
    CreateSeatPlates();
    CreateDiceAnimations();
    SetScreenEvents();
    CreateTableMarkers();
    LoadAIWeights();
    SetFont(kEngineFontSize, kEngineFontWeight, platform::Gbk(u8"宋体"));
    SetRunningFlagOff();
    ResetScene();
    ShowReadyIcons();
    LayoutToolbar();
    if (auto *pPlayer = dynamic_cast<engine::SoundPlayer *>(&GetGameCore().GetSoundPlayer()))
        pPlayer->InitBassAtFirstSound();
    ReleaseClothPicture();
    Log(platform::Gbk(u8"游戏数据初始化完毕"));
}

// The renderer keeps the cloth scaled to the screen, so its decoded picture
// (about 2 MB) need not stay: the registry loads it again from its file when
// a new size or view centre scales it anew.
void CMJGame::ReleaseClothPicture()
{
    GetResources().ReleaseObject(m_imageIds[kImgTableCloth]);
}

uint32_t CMJGame::OnMessage(const engine::EngineMessage &message)
{
    const uint32_t dwCommand = message.dwCommand;
    if (InRange(dwCommand, 210001, 210009))
        return OnAnimationCommand(message);
    if (InRange(dwCommand, 210010, 210022))
        return OnTileCommand(message);
    if (InRange(dwCommand, 210023, 210038))
        return OnUiCommand(message);
    if (InRange(dwCommand, 210039, 210061))
        return OnCallbackCommand(message);
    return OnGameCommand(message);
}

void CMJGame::OnExit()
{
    for (engine::FrameSequence &sequence : m_diceSequences) {
        GetResources().FreeMemRes(sequence.pFrames);
        sequence.pFrames = nullptr;
        sequence.nFrameCount = 0;
    }
    if (m_pGameHost == nullptr)
        return;
    const std::string ini = m_pGameHost->GetGameIniPath();
    platform::WritePrivateProfileString("SKIN", "Default", std::to_string(m_nSkinIndex), ini);
    platform::WritePrivateProfileString("GAMESET", "Music", std::to_string(m_nMusic), ini);
}

void CMJGame::OnLayout()
{
    int32_t view[engine::kViewWords] {};
    GetViewInfo(view);
    // The view shows the world from its origin: the table is laid out for
    // the pane from there. The world keeps the size the pane had when the
    // table started, so resting the view on the world's bottom (and keeping
    // its centre) showed a narrower or lower pane's table shifted, its
    // seats cut off at the edges; where the two sizes agree this is the
    // same place. The cloth's scaled picture fills the screen wherever the
    // view centre is, so moving the centre does not scale it again (that
    // cost a decode and a screen-sized scale).
    if (engine::ISceneRenderer *pRenderer = GetRenderer())
        pRenderer->SetViewCenter(view[engine::kViewHalfWidth], view[engine::kViewHalfHeight], 0);
    LayoutToolbar();
    UnbindAllTiles();
    RefreshRows(100);
    PlaceTableItems();
    InvalidateScreen();
    ReleaseClothPicture();
}
