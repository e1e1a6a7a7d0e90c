// The table's engine objects, created once at data initialisation: buttons,
// bars, the tile pool and controls, the clock, money planes, seat plates and
// status icons, dice, screen events and the markers.
#include "mahjong/CMJGame.h"
#include "mahjong/CMJTipButton.h"

#include "engine/core/AnimationEntity.h"
#include "engine/core/ApplyRecord.h"
#include "engine/core/ButtonFrame.h"
#include "engine/core/GameControl.h"
#include "engine/core/GameEntity.h"
#include "engine/core/ParticleEntity.h"
#include "engine/core/PlaneEntity.h"
#include "engine/resource/ResourceManager.h"
#include "platform/GbkText.h"

#include <random>

namespace {

// Buttons, the arrow and the note board are made on this layer; tiles, clock, plates, dice and the
// pointing hand are made on kTableLayer.
constexpr int32_t kUpperLayer = 4;
// Objects are created at negative coordinates, outside the visible table, and wait there until
// something moves them into place.
constexpr int32_t kParkNear = -100;
constexpr int32_t kParkClock = -500;
constexpr double kButtonAlpha = 0.8;
constexpr double kButtonDisabledAlpha = 0.3;
constexpr int32_t kButtonLookBase = 35;
using engine::kNoBackColor;
constexpr uint32_t kChildLink = 0x1802E;
constexpr uint32_t kEmitterLink = 0x18022;
constexpr int32_t kHandDepth = 3000;
constexpr int32_t kEmitterDepth = 2990;
constexpr int32_t kAutoPlayDepth = 5010;
constexpr int32_t kAutoPlayBelowCentre = 250;
constexpr uint32_t kRecolourStepMs = 100;
constexpr uint32_t kStartPaused = 1;

// The button look's events: leave, press, release, click.
constexpr uint32_t kLookEvents[] = {engine::kEventLeave, engine::kEventLeftDown, engine::kEventLeftUp,
                                    engine::kEventClick};

// The auto-play marker's colour changes: every step a new random colour
// replaces the previous one wherever it stands, except the key and white.
uint32_t RecolourMarker(engine::GameEntity *pEntity, engine::ApplyParams *pParams, engine::GameCore *, uint32_t)
{
    // The generator is static and seeded with 1, so its sequence is the same in every run and is
    // shared by all calls. The low 24 bits of each number form the colour.
    static std::minstd_rand random(1);
    engine::PlaneEntity plane(*pEntity);
    const uint32_t dwNew = random() & 0xFFFFFF;
    // With the key colour the glyph would merge with the plane's background, and the next
    // replacement would recolour both together. White is skipped for the same reason, as other
    // white pixels could no longer be told apart. The old colour then stays for another step.
    if (dwNew == kNoBackColor || dwNew == 0xFFFFFF)
        return 0;
    // Word 6 carries the glyph's present colour from one step to the next. It has to be updated
    // after every replacement, or the next step would search for a colour that is gone.
    const uint32_t dwOld = static_cast<uint32_t>(pParams->Word(6));
    plane.ReplaceColor(dwOld, dwNew);
    pParams->Word(6) = static_cast<int32_t>(dwNew);
    pEntity->Refresh();
    return 0;
}

}  // namespace

// Gives 0 while the system bar or its frame is missing. The arrow and note board add 100 and 50 to
// this depth when they are created, so the bar has to exist before them to be placed relative to
// it.
int32_t CMJGame::GetSystemBarDepth() const
{
    engine::GameEntity *pBar = m_pSystemBar != nullptr ? m_pSystemBar->GetFrameEntity() : nullptr;
    return pBar != nullptr ? pBar->GetDepth() : 0;
}

// Makes the picture first and then a control bound to it by id. Null comes back if either step
// fails, so callers must test the result before using it.
engine::GameControl *CMJGame::CreateImageButton(int32_t x, int32_t y, const engine::ImageRef &ref, uint32_t dwCommand,
                                                uint32_t dwColor, uint32_t /*dwUnused*/)
{
    engine::GameEntity *pEntity = CreateImageEntity(kUpperLayer, x, y, ref.dwResourceId, ref.nSourceX, ref.nSourceY,
                                                    ref.nWidth, ref.nHeight, platform::Gbk(u8"图标"), dwColor);
    if (pEntity == nullptr)
        return nullptr;
    pEntity->SetAlpha(kButtonAlpha);
    pEntity->Refresh();
    engine::GameControl *pControl = NewControlForEntity(pEntity->GetId(), 0);
    if (pControl == nullptr)
        return nullptr;
    pControl->Enable(1);
    SetControlEvent(pControl, engine::kEventEnter, kCmdButtonEnter);
    // The four look events share one event base, while entering has its own command and the button
    // action sends the caller's. EnableImageButton takes off and restores the enter and look
    // bindings, so the two must stay in step.
    for (uint32_t dwCode : kLookEvents)
        SetControlEventBase(pControl, dwCode, kButtonLookBase);
    SetControlEvent(pControl, engine::kEventButtonAction, static_cast<int32_t>(dwCommand));
    return pControl;
}

engine::GameControl *CMJGame::CreateTipButton(int32_t x, int32_t y, const engine::ImageRef &ref, uint32_t dwCommand,
                                              std::string_view gbkTip, int32_t nFontSize, uint32_t /*dwUnused*/)
{
    engine::GameCore &core = GetGameCore();
    engine::GameControl *pControl = core.NewControl();
    if (pControl == nullptr)
        return nullptr;
    // The core receives ownership and pButton is a borrowed pointer. The control is tested
    // beforehand, so no button is registered without one.
    CMJTipButton *pButton = core.RegisterObject(std::make_unique<CMJTipButton>());
    pButton->SetCore(&core);
    // The button takes over the control before Init and Create set it up. Callers get the control
    // back, not the CMJTipButton, and so handle it like one from CreateImageButton.
    pButton->TakeControl(pControl);
    pButton->Init();
    pButton->Create(dwCommand, x, y, ref.nWidth, ref.nHeight, 1);
    pButton->SetFontSize(nFontSize);
    pButton->SetImageLook(ref, 0.0, 1.0, 1);
    pButton->SetTipText(gbkTip);
    return pButton->GetControl();
}

void CMJGame::EnableImageButton(engine::GameControl *pControl, bool bEnable)
{
    engine::GameEntity *pEntity = pControl != nullptr ? pControl->GetEntity() : nullptr;
    if (pEntity == nullptr)
        return;
    pEntity->SetAlpha(bEnable ? kButtonAlpha : kButtonDisabledAlpha);
    BT_SetBackColor(pControl, kNoBackColor);
    pEntity->Refresh();
    // The click command stays bound; without the other events the button
    // no longer reacts.
    SetControlEvent(pControl, engine::kEventEnter, bEnable ? static_cast<int32_t>(kCmdButtonEnter) : 0);
    for (uint32_t dwCode : kLookEvents) {
        if (bEnable)
            SetControlEventBase(pControl, dwCode, kButtonLookBase);
        else
            SetControlEvent(pControl, dwCode, 0);
    }
}

void CMJGame::GetButtonImage(engine::ImageRef &ref, uint32_t dwCommand) const
{
    // Reset first, so a command without a picture yields an empty reference instead of what the
    // caller had in it.
    ref = {};
    const int32_t fw = m_metrics[kMetricOperateWidth], fh = m_metrics[kMetricOperateHeight];
    const int32_t tw = m_metrics[kMetricToolWidth], th = m_metrics[kMetricToolHeight];
    // The claim pictures lie side by side in one image and are cut by index: hu is index 3, so
    // with a width of 40 it starts at x = 120. Tool pictures are separate images and always start
    // at 0.
    auto operate = [&](int32_t nIndex) { ref = {m_imageIds[kImgOperate], nIndex * fw, 0, fw, fh, nullptr}; };
    auto tool = [&](size_t nIndex) { ref = {m_toolbarIds[nIndex], 0, 0, tw, th, nullptr}; };
    switch (dwCommand) {
    case kCmdPeng: operate(0); break;
    case kCmdGang: operate(1); break;
    case kCmdChi: operate(2); break;
    case kCmdHu: operate(3); break;
    case kCmdPass: operate(4); break;
    case kCmdMusic: tool(0); break;
    case kCmdSkin: tool(1); break;
    case kCmdSort: tool(2); break;
    case kCmdAutoPlay: tool(3); break;
    case kCmdScreenshotImage: tool(4); break;
    case kCmdSixthToolImage: tool(5); break;
    default: break;
    }
}

// Needs the image ids and metrics from LoadCommonImages and LoadTileImages, because the references
// are built from them at creation. The operate buttons must also be made before the bar takes
// them.
void CMJGame::BuildSceneButtons()
{
    auto image = [this](uint32_t dwCommand) {
        engine::ImageRef ref;
        GetButtonImage(ref, dwCommand);
        return ref;
    };
    m_buttons[kBtnStart] = CreateImageButton(kParkNear, kParkNear, {m_imageIds[kImgStart], 0, 0, 80, 30, nullptr},
                                             kCmdStart, 0, 0);
    m_buttons[kBtnSeeCards] = CreateImageButton(kParkNear, kParkNear, {m_imageIds[kImgSeeCards], 0, 0, 80, 30, nullptr},
                                                kCmdSeeCards, 0, 0);
    const std::pair<SceneButton, uint32_t> kOperate[] = {
        {kBtnPeng, kCmdPeng}, {kBtnGang, kCmdGang}, {kBtnChi, kCmdChi}, {kBtnHu, kCmdHu}, {kBtnPass, kCmdPass}};
    for (const auto &[e, dwCommand] : kOperate)
        m_buttons[e] = CreateImageButton(kParkNear, kParkNear, image(dwCommand), dwCommand, 0, 0);

    m_pOperateBar = CreateButtonFrame(5, &m_operateLook);
    // Slot order in the bar, from 0: pass, hu, gang, peng, chi. It is independent of the picture
    // order in GetButtonImage, where peng is 0 and pass is 4.
    const SceneButton kBarOrder[] = {kBtnPass, kBtnHu, kBtnGang, kBtnPeng, kBtnChi};
    for (int i = 0; i < 5 && m_pOperateBar != nullptr; ++i)
        m_pOperateBar->OnButton(i, m_buttons[kBarOrder[i]]);
    m_pSystemBar = CreateButtonFrame(6, &m_systemLook);

    const int32_t w = GetTableWidth(), y = GetTableHeight() - 21;
    struct Tool {
        SceneButton e;
        // Picture and command are kept apart for the screenshot button, which shows the image of
        // kCmdScreenshotImage but sends kCmdScreenshot. The other rows use one value for both.
        uint32_t dwImage;
        uint32_t dwCommand;
        int32_t nFromRight;
    };
    // The last number is the distance from the table's right edge. Steps of 60 with pictures 51
    // wide leave 9 pixels between neighbours.
    const Tool kTools[] = {{kBtnMusic, kCmdMusic, kCmdMusic, 240}, {kBtnSkin, kCmdSkin, kCmdSkin, 180},
                           {kBtnScreenshot, kCmdScreenshotImage, kCmdScreenshot, 120},
                           {kBtnAutoPlay, kCmdAutoPlay, kCmdAutoPlay, 60}, {kBtnSort, kCmdSort, kCmdSort, 0}};
    for (const Tool &tool : kTools) {
        engine::GameControl *pControl = CreateImageButton(w - tool.nFromRight, y, image(tool.dwImage), tool.dwCommand, 0, 0);
        m_buttons[tool.e] = pControl;
        if (pControl == nullptr)
            continue;
        // The toolbar buttons get hover events on top of what CreateImageButton binds; the start
        // and claim buttons do not. The control's own id goes along as an argument.
        pControl->SetEvent(engine::kEventHover, engine::kEventHover, pControl->GetId(), 0);
        pControl->SetEvent(engine::kEventMoveAfterHover, engine::kEventMoveAfterHover, pControl->GetId(), 0);
    }
    m_pArrow = CreateImageEntity(kUpperLayer, kParkNear, kParkNear, m_imageIds[kImgArrow], 0, 0, 0, 0, "", 0);
    if (m_pArrow != nullptr) {
        m_pArrow->SetDepth(GetSystemBarDepth() + 100);
        m_pArrow->Refresh();
    }
}

void CMJGame::CreateTileEntityPool()
{
    m_bindings = {};
    const int32_t w = m_metrics[kMetricLargeWidth], h = m_metrics[kMetricLargeHeight];
    // Pool tiles start face down: the back is one column of the large image, so its x is the tile
    // width times that column. At width 54, column 3 would start at 162.
    const int32_t nBackX = w * GetImageColumn(kFaceHidden);
    for (EntityBinding &binding : m_bindings) {
        binding.pEntity = CreateImageEntity(kTableLayer, kParkNear, kParkNear, m_imageIds[kImgLarge], nBackX, 0, w, h,
                                            "", kNoBackColor);
        binding.words[6] = -1;
    }
    // The spare tile looks like the pooled ones but is held outside m_bindings, so loops over the
    // pool do not reach it.
    m_pSpareTile = CreateImageEntity(kTableLayer, kParkNear, kParkNear, m_imageIds[kImgLarge], nBackX, 0, w, h, "",
                                     kNoBackColor);
    m_dwSpareEvent = NewEventId();
}

void CMJGame::CreateTileControlPool()
{
    for (engine::GameControl *&pControl : m_tileControls)
        pControl = NewControl();
}

// The four parts are the face, the hand and two digits. The digits are parked 4 pixels either side
// of the face's x, 8 apart, which is one digit's width, so they stand side by side.
void CMJGame::CreateClockEntities()
{
    m_clock[0] = CreateImageEntity(kTableLayer, kParkClock, kParkClock, m_imageIds[kImgClock], 0, 0, 65, 65, "", 0);
    m_clock[1] = CreateImageEntity(kTableLayer, kParkClock, kParkClock, m_imageIds[kImgClockHand], 0, 0, 56, 56, "", 0);
    m_clock[2] = CreateImageEntity(kTableLayer, kParkClock - 4, kParkClock, m_imageIds[kImgClockDigit], 0, 0, 8, 17, "", 0);
    m_clock[3] = CreateImageEntity(kTableLayer, kParkClock + 4, kParkClock, m_imageIds[kImgClockDigit], 0, 0, 8, 17, "", 0);
    const int32_t kDepths[4] = {5000, 5001, 5002, 5002};
    for (size_t i = 0; i < m_clock.size(); ++i) {
        if (m_clock[i] == nullptr)
            continue;
        m_clock[i]->SetDepth(kDepths[i]);
        // The face is the parent of the other three, so index 0 is left out to keep it from
        // becoming its own child.
        if (i > 0)
            AddChild(m_clock[0], m_clock[i], kChildLink);
    }
    m_dwClockEvent = NewEventId();
}

void CMJGame::CreateCaptionPlanes()
{
    // This layer's money display is one plane; the game's own layer makes
    // its icon, digit and label planes.
    m_pMoneyIcon = CreatePlaneEntity(kTableLayer, kParkFar, kParkFar, 21, 12, kNoBackColor, "");
    if (m_pMoneyIcon != nullptr)
        m_pMoneyIcon->SetDepth(100);
}

// Must run after the buff image is loaded and before CreateSeatPlates, which copies the picture of
// entry 1 into the status icons.
void CMJGame::BuildSeatStatusTable()
{
    m_seatStatus = {};
    m_seatStatus[1] = {1, platform::Gbk(u8"庄家"), {m_imageIds[kImgBuff], 0, 0, 30, 30, nullptr}};
    // The wind image is not loaded in this game: the markers get image id
    // 0, which the engine keeps and never draws.
    const uint32_t dwWinds = GetResources().FindImageIdByName(platform::Gbk(u8"东南西北"));
    for (int i = 0; i < kSeatCount; ++i) {
        engine::GameEntity *pMarker =
            CreateImageEntity(kTableLayer, kParkNear, kParkNear, dwWinds, 59 * i, 0, 59, 61, "", kNoBackColor);
        m_windMarkers[static_cast<size_t>(i)] = pMarker;
        if (pMarker == nullptr)
            continue;
        pMarker->SetDepth(30);
        pMarker->SetAlpha(0.7);
        ShowEntity(pMarker, 0);
    }
}

// Icon 0 sits 30 to the right of x and any other index 60, so two icons of width 30 touch without
// overlapping. The y offset of 25 is half the plate's height of 50.
void CMJGame::PlaceStatusIcon(int32_t nIndex, int32_t x, int32_t y, engine::GameEntity *pIcon)
{
    if (pIcon == nullptr)
        return;
    pIcon->SetSize(30, 30);
    MoveEntity(pIcon, x + (nIndex == 0 ? 30 : 60), y + 25);
}

void CMJGame::CreateSeatPlates()
{
    const engine::ImageRef &icon = m_seatStatus[1].image;
    // Plates 0 and 2 are turned by 270 and 90 degrees for the side seats; 1 and 3 stay level. The
    // angles are applied in a second loop, once all plates and icons have been created.
    const double kAngles[kSeatCount] = {270.0, 0.0, 90.0, 0.0};
    for (size_t s = 0; s < kSeatCount; ++s) {
        m_seatPlates[s] = CreatePlaneEntity(kTableLayer, kParkNear, kParkNear, 200, 50, kNoBackColor, "");
        if (m_seatPlates[s] != nullptr)
            m_seatPlates[s]->SetDepth(2000);
        for (int i = 0; i < kStatusIconsPerSeat; ++i) {
            engine::GameEntity *pIcon = CreateImageEntity(kTableLayer, kParkNear, kParkNear, icon.dwResourceId,
                                                          icon.nSourceX, icon.nSourceY, icon.nWidth, icon.nHeight, "",
                                                          kNoBackColor);
            m_statusIcons[s][static_cast<size_t>(i)] = pIcon;
            if (pIcon == nullptr)
                continue;
            ShowEntity(pIcon, 0);
            PlaceStatusIcon(i, 0, 0, pIcon);
            // One above the plate's depth of 2000, so an icon and its plate never share a depth.
            pIcon->SetDepth(2001);
        }
    }
    for (size_t s = 0; s < kSeatCount; ++s) {
        if (m_seatPlates[s] != nullptr)
            m_seatPlates[s]->SetAngle(kAngles[s]);
    }
}

void CMJGame::CreateDiceAnimations()
{
    for (size_t i = 0; i < m_diceSequences.size(); ++i)
        engine::MakeFrameSequence(GetResources(), m_diceSequences[i], 9, m_imageIds[kImgDice1 + i], 106, 99, 60);
    const engine::EntitySize size {106, 99};
    for (engine::GameEntity *&pDie : m_dice) {
        pDie = CreateAnimationEntity(kTableLayer, kParkNear, kParkNear, &size, "");
        if (pDie != nullptr)
            pDie->SetDepth(5000);
    }
    m_diceEvents = {NewEventId(), NewEventId()};
}

void CMJGame::SetScreenEvents()
{
    SetScreenEvent(engine::kEventLeave, static_cast<int32_t>(kCmdPointerLeft), 0);
    SetHoverDelay(500);
}

void CMJGame::CreateTableMarkers()
{
    const engine::Rect centre = GetCentreRect();
    const engine::ImageRef mark = GetFrameRef(m_imageIds[kImgAutoPlay], 0);
    // The marker is placed 250 below the middle of the centre area: for a rectangle from y = 100
    // to y = 500 the middle is 300 and the marker goes to 550.
    m_pAutoPlayMarker = CreatePlaneEntity(kTableLayer, (centre.nLeft + centre.nRight) / 2,
                                          (centre.nTop + centre.nBottom) / 2 + kAutoPlayBelowCentre, mark.nWidth,
                                          mark.nHeight, kNoBackColor, "");
    if (m_pAutoPlayMarker != nullptr) {
        m_pAutoPlayMarker->SetDepth(kAutoPlayDepth);
        // The glyph is drawn into a plane instead of being shown as an image entity, because
        // RecolourMarker changes colours through the plane.
        DrawImageOnPlaneAt(m_pAutoPlayMarker->GetId(), 0, 0, 0, 0, mark.dwResourceId, 0, 0, mark.nWidth, mark.nHeight,
                           0.0, 1.0);
        engine::ApplyParams params;
        params.dwStepTime = kRecolourStepMs;
        // Seeds the word RecolourMarker reads as the old colour. It must equal the glyph's colour
        // in the picture, or the first step would find nothing to replace.
        params.Word(6) = static_cast<int32_t>(kAutoPlayGlyphColor);
        // The marker starts hidden, and its request runs only while it shows
        // (auto-play resumes and pauses it): a hidden marker costs no frames.
        m_dwRecolourApply = AddApply(m_pAutoPlayMarker->GetId(), params, RecolourMarker, 0, 0, kStartPaused, 2);
    }
    const engine::ImageRef note = GetFrameRef(m_imageIds[kImgNote], 0);
    m_pNoteBoard = CreatePlaneEntity(kUpperLayer, kParkNear, kParkNear, note.nWidth, note.nHeight, kNoBackColor, "");
    if (m_pNoteBoard != nullptr)
        m_pNoteBoard->SetDepth(GetSystemBarDepth() + 50);
    const engine::ImageRef hand = GetFrameRef(m_imageIds[kImgHand], 0);
    m_pPointingHand = CreateImageEntity(kTableLayer, kParkNear, kParkNear, hand.dwResourceId, 0, 0, hand.nWidth,
                                        hand.nHeight, "", kNoBackColor);
    if (m_pPointingHand != nullptr)
        m_pPointingHand->SetDepth(kHandDepth);
    m_dwHandEvent = NewEventId();
    // Set before the loop, since each emitter is given values 2 and 3 as well as a pointer to this
    // shared array. The first two values are the large tile's size, so they depend on
    // SetTileMetrics having run.
    m_emission = {m_metrics[kMetricLargeWidth], m_metrics[kMetricLargeHeight], 30, 4, 0};
    for (engine::GameEntity *&pEmitter : m_emitters) {
        pEmitter = CreateParticleEntity(kTableLayer, kParkNear, kParkNear, m_imageIds[kImgParticle], 80, 0, 20, 20, 0,
                                        engine::NewParticle, engine::UpdateParticle, "");
        if (pEmitter == nullptr)
            continue;
        // The emitters hang on the pointing hand, so the hand is created first. Their depth is 10
        // below the hand's.
        AddChild(m_pPointingHand, pEmitter, kEmitterLink);
        pEmitter->SetDepth(kEmitterDepth);
        ShowEntity(pEmitter, 1);
        engine::ParticleEntity(*pEmitter).SetEmission(static_cast<uint32_t>(m_emission[2]), m_emission[3],
                                                      m_emission.data());
    }
}
