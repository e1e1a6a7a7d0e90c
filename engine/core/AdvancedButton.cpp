/*
 * Runs a push button that paints its face on a plane entity and turns control events into opacity,
 * sounds and one posted message. Creation makes the plane, then AdoptPlane stores its id and binds
 * it; later work looks the plane up again by that id. The setters store the look and the caption,
 * and Redraw rebuilds the picture from those fields. HandleMessage parts block copies from input
 * events, and the input events change the state bits that Redraw later reads to choose the
 * opacity. PopupButton adds a queued deletion after the click has been posted.
 */
#include "engine/core/AdvancedButton.h"

#include "engine/core/EntityFactory.h"
#include "engine/core/GameCore.h"
#include "engine/core/GameEntity.h"
#include "engine/core/PlaneDrawing.h"
#include "engine/resource/ResourceManager.h"
#include "platform/GbkText.h"

#include <cstring>

namespace engine {

namespace {

// Where a button's plane lives: the layer of windows and dialogs.
constexpr int32_t kButtonLayer = kFocusLayer;

// Cuts at the first zero byte before limiting the length, so "OK", a zero byte and "abc" give
// "OK". The result never exceeds kMaxCaptionBytes, and CopyOut relies on that to fit the caption
// and a terminator into szCaption.
std::string CutCaption(std::string_view gbkText)
{
    gbkText = gbkText.substr(0, gbkText.find('\0'));
    return platform::GbkTruncate(gbkText, kMaxCaptionBytes);
}

}  // namespace

// Each event is registered under its own code, and HandleInputEvent switches on those same
// constants. Key-down and drag are handled there too but are not registered here.
void ADVANCEDBUTTON::Init()
{
    GameControl *pControl = GetControl();
    if (pControl == nullptr)
        return;
    for (uint32_t dwCode : {kEventEnter, kEventLeave, kEventLeftDown, kEventLeftUp, kEventClick})
        pControl->SetEvent(dwCode, static_cast<int32_t>(dwCode), GetControlId(), 0);
}

void ADVANCEDBUTTON::Uninit()
{
    m_userData.clear();
}

// Id 0 means that no plane was created. The entity is looked up on each call, so no pointer to a
// deleted plane is kept, and callers must test for null.
GameEntity *ADVANCEDBUTTON::GetPlane() const
{
    return GetCore() != nullptr && m_dwPlane != 0 ? GetCore()->GetEntity(m_dwPlane) : nullptr;
}

// AdoptPlane calls this after the id is stored but before the plane is bound, so an override can
// use GetPlane but not count on the binding.
void ADVANCEDBUTTON::SetIdleLook()
{
    ShowOpacity(kButtonOpacityIdle);
}

// Changes the alpha of the whole plane without repainting the face. It leaves m_dwState alone: the
// caller updates the bits, or the next Redraw goes back to the opacity of the old state.
void ADVANCEDBUTTON::ShowOpacity(double dOpacity)
{
    if (GameEntity *pPlane = GetPlane()) {
        pPlane->SetAlpha(dOpacity);
        pPlane->Refresh();
    }
}

// The id comes first because SetIdleLook finds the plane through it. OnCreated comes last, so an
// override sees a bound plane and a complete click message.
void ADVANCEDBUTTON::AdoptPlane(GameEntity &plane, uint32_t dwCommand, uintptr_t param, uint32_t dwTarget)
{
    m_dwPlane = plane.GetId();
    PlaneEntity(plane).SetMatteColor(m_dwMatte);
    SetIdleLook();
    BindEntity(&plane);
    // The click's param is the button's for every click: nobody frees it.
    m_clickMessage = EngineMessage {dwCommand, param, dwTarget, true};
    OnCreated();
}

// The click carries param 0 and target 0; CreateAt sets both. Without a core or a plane it returns
// early and reports nothing, so a caller can tell a failed first creation by GetPlaneId still
// being 0.
void ADVANCEDBUTTON::Create(uint32_t dwCommand, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                            uint32_t bShown)
{
    GameCore *pCore = GetCore();
    if (pCore == nullptr)
        return;
    GameEntity *pPlane = pCore->CreateEntity(kEntityPlane, platform::Gbk(u8"高级按钮"), x, y, nWidth, nHeight, 0.0,
                                             1, bShown, 1.0);
    if (pPlane == nullptr)
        return;
    PlaneEntity(*pPlane).Create(nWidth, nHeight, kColorKeyMagenta);
    pPlane->Attach(pCore->GetRenderer(), kButtonLayer);
    AdoptPlane(*pPlane, dwCommand, 0, 0);
}

void ADVANCEDBUTTON::CreateAt(uint32_t dwTarget, uint32_t dwCommand, uintptr_t param, int32_t x, int32_t y,
                              int32_t nWidth, int32_t nHeight, uint32_t bVisible)
{
    GameCore *pCore = GetCore();
    if (pCore == nullptr)
        return;
    GameEntity *pPlane = CreatePlaneEntity(*pCore, kButtonLayer, x, y, nWidth, nHeight, kColorKeyMagenta, "");
    if (pPlane == nullptr)
        return;
    PlaneEntity(*pPlane).SetMatteColor(m_dwMatte);
    // CreatePlaneEntity takes no visibility argument, so it is applied here, before the refresh
    // and before OnCreated can run.
    if (bVisible != 0)
        pPlane->Show();
    else
        pPlane->Hide();
    pPlane->Refresh();
    AdoptPlane(*pPlane, dwCommand, param, dwTarget);
}

// Only the value 1 repaints; another nonzero value, such as 2, does not.
void ADVANCEDBUTTON::RedrawIf(uint32_t bRedraw)
{
    if (bRedraw == 1)
        Redraw();
}

// Works without a plane: the text and position are stored and appear when a later Redraw finds
// one.
void ADVANCEDBUTTON::SetCaption(int32_t x, int32_t y, std::string_view gbkText, uint32_t bRedraw)
{
    m_nCaptionX = x;
    m_nCaptionY = y;
    m_strCaption = CutCaption(gbkText);
    RedrawIf(bRedraw);
}

// The text is stored even if there is no plane or style, but then the old position stays and
// nothing is repainted. The fit uses the canvas size and text style of this moment, so a later
// change of either needs a new call.
void ADVANCEDBUTTON::SetCaptionFitted(std::string_view gbkText, int32_t nMarginX, int32_t nMarginY,
                                      uint32_t bRedraw, int32_t nFixedSize)
{
    m_strCaption = CutCaption(gbkText);
    GameEntity *pPlane = GetPlane();
    TextStyle *pStyle = pPlane != nullptr ? PlaneEntity(*pPlane).GetStyle() : nullptr;
    if (pStyle == nullptr)
        return;
    PlaneEntity plane(*pPlane);
    CaptionPen pen = GetPlaneDrawing().FitCaption(plane.GetCanvasWidth(), plane.GetCanvasHeight(), m_strCaption,
                                                  *pStyle, nMarginX, nMarginY, nFixedSize);
    m_nCaptionX = pen.nX;
    m_nCaptionY = pen.nY;
    RedrawIf(bRedraw);
}

// The colour is kept by the plane and not in a field of the button, so without a plane the call
// has no effect, and CopyOut does not carry the colour.
void ADVANCEDBUTTON::SetCaptionColor(uint32_t dwColor, uint32_t bRedraw)
{
    GameEntity *pPlane = GetPlane();
    if (pPlane == nullptr)
        return;
    PlaneEntity(*pPlane).SetTextColor(dwColor);
    RedrawIf(bRedraw);
}

void ADVANCEDBUTTON::SetMatteColor(uint32_t dwColor)
{
    GameEntity *pPlane = GetPlane();
    if (pPlane == nullptr)
        return;
    // Kept here as well because Redraw applies m_dwMatte to the plane again before it clears the
    // canvas.
    m_dwMatte = dwColor;
    PlaneEntity(*pPlane).SetMatteColor(dwColor);
}

void ADVANCEDBUTTON::SetColorLook(uint32_t dwColor, uint32_t bRedraw)
{
    if (GetPlane() == nullptr)
        return;
    m_nLookMode = kLookColor;
    m_dwFaceColor = dwColor;
    RedrawIf(bRedraw);
}

// Unlike SetColorLook, this stores its values even without a plane. Redraw draws the image at the
// size of the canvas.
void ADVANCEDBUTTON::SetImageLook(const ImageRef &ref, double dAngle, double dOpacity, uint32_t bRedraw)
{
    m_nLookMode = kLookImage;
    m_faceImage = ref;
    m_dFaceAngle = dAngle;
    m_dFaceOpacity = dOpacity;
    RedrawIf(bRedraw);
}

void ADVANCEDBUTTON::SetBorderColor(uint32_t dwColor, uint32_t bRedraw)
{
    if (GetPlane() == nullptr)
        return;
    m_dwBorderColor = dwColor;
    RedrawIf(bRedraw);
}

// Several bits can be set at once, so the order of the tests decides: pressed, then hovered, then
// idle. The initial state 3 (hovered and idle) gives 1.0 on a shown plane. On a hidden plane the
// call also changes the state, 3 to 2 or 5 to 6: the pressed bit survives, and the opacity follows
// the control, 0.8 if clickable and 0.3 if not or if there is no control.
double ADVANCEDBUTTON::OpacityOfState(const GameEntity &plane)
{
    if (plane.IsShown() == 0) {
        // A button shown again starts idle.
        m_dwState = (m_dwState & ~kButtonHovered) | kButtonIdle;
        GameControl *pControl = GetControl();
        return pControl != nullptr && pControl->IsClickable() ? kButtonOpacityIdle : kButtonOpacityPressed;
    }
    if ((m_dwState & kButtonPressed) != 0)
        return kButtonOpacityPressed;
    if ((m_dwState & kButtonHovered) != 0)
        return kButtonOpacityHot;
    if ((m_dwState & kButtonIdle) != 0)
        return kButtonOpacityIdle;
    return plane.GetAlpha();
}

// The order is the stacking order: face, then border, then caption on top. kLookNone leaves the
// cleared canvas as the face.
void ADVANCEDBUTTON::Redraw()
{
    GameEntity *pPlane = GetPlane();
    if (pPlane == nullptr)
        return;
    PlaneEntity plane(*pPlane);
    plane.SetMatteColor(m_dwMatte);
    plane.Clear();
    if (m_nLookMode == kLookColor)
        plane.SetBackground(m_dwFaceColor);
    else if (m_nLookMode == kLookImage)
        plane.DrawImage(0, 0, m_faceImage, plane.GetCanvasWidth(), plane.GetCanvasHeight(), m_dFaceAngle,
                        m_dFaceOpacity, kColorKeyMagenta);
    // kColorKeyMagenta stands for no border, so a border of exactly that colour cannot be drawn.
    if (m_dwBorderColor != kColorKeyMagenta)
        plane.DrawBorder(m_dwBorderColor);
    pPlane->SetAlpha(OpacityOfState(*pPlane));
    plane.DrawText(m_nCaptionX, m_nCaptionY, m_strCaption);
}

void ADVANCEDBUTTON::PlaySound(SoundSlot eSlot)
{
    // Sound id 0 leaves the slot silent.
    if (m_dwSounds[eSlot] != 0 && GetCore() != nullptr)
        GetCore()->GetSoundPlayer().PlaySystemSound(static_cast<int>(m_dwSounds[eSlot]), "sound");
}

void ADVANCEDBUTTON::PostClick()
{
    if (GetCore() == nullptr)
        return;
    EngineMessage message = m_clickMessage;
    GetCore()->PostEngineMessage(message, 0);
}

// The result tells the two groups apart: data messages return 0, everything else returns 1, even a
// command that no case handles.
uint32_t ADVANCEDBUTTON::HandleMessage(const EngineMessage &message)
{
    uint32_t dwCommand = message.dwCommand;
    switch (dwCommand) {
    case kButtonCopyOut:
    case kButtonCopyIn:
    case kButtonUserDataOut:
    case kButtonUserDataIn:
        return HandleDataMessage(dwCommand, message.param);
    default:
        break;
    }
    return HandleInputEvent(dwCommand, message.param);
}

uint32_t ADVANCEDBUTTON::HandleInputEvent(uint32_t dwCommand, uintptr_t param)
{
    GameCore *pCore = GetCore();
    const InputState *pState = pCore != nullptr ? pCore->GetInputStateParam(param) : nullptr;
    switch (dwCommand) {
    case kEventEnter:
        // Enter and leave swap the idle and hovered bits and leave the pressed bit as it was.
        m_dwState = (m_dwState & ~kButtonIdle) | kButtonHovered;
        PlaySound(kSoundEnter);
        ShowOpacity(kButtonOpacityHot);
        break;
    case kEventLeave:
        m_dwState = (m_dwState & ~kButtonHovered) | kButtonIdle;
        PlaySound(kSoundLeave);
        ShowOpacity(kButtonOpacityIdle);
        break;
    case kEventLeftDown:
        m_dwState |= kButtonPressed;
        PlaySound(kSoundPress);
        ShowOpacity(kButtonOpacityPressed);
        break;
    case kEventLeftUp:
        m_dwState = kButtonIdle;
        ShowOpacity(kButtonOpacityHot);
        break;
    case kEventClick:
        PostClick();
        break;
    case kEventLeftDrag:
        if (pState != nullptr)
            MoveTo(pState->nX, pState->nY);
        break;
    case kCommandRelayout:
        Redraw();
        break;
    case kEventKeyDown: {
        GameControl *pControl = GetControl();
        GameEntity *pPlane = GetPlane();
        // The hot key posts the same message as a click but changes neither state nor opacity.
        // Without the test for 0, an event with dwKeyDown 0 would match a button that has no hot
        // key.
        if (pState != nullptr && m_dwHotKey != 0 && pState->dwKeyDown == m_dwHotKey && pControl != nullptr &&
            pControl->IsClickable() && pPlane != nullptr && pPlane->IsShown() != 0) {
            PlaySound(kSoundPress);
            PostClick();
        }
        break;
    }
    case kNoticeDisabled:
        // Disabling shares the pressed bit, so a Redraw of a disabled button keeps the opacity of
        // 0.3.
        m_dwState |= kButtonPressed;
        ShowOpacity(kButtonOpacityPressed);
        break;
    case kNoticeEnabled:
        m_dwState &= ~kButtonPressed;
        ShowOpacity(kButtonOpacityIdle);
        break;
    case kButtonSetText:
        if (pCore != nullptr) {
            // The text travels in an engine block; read no further than it.
            const char *pszText = reinterpret_cast<const char *>(param);
            uint32_t dwSize = pCore->GetResources().GetMemResSize(pszText);
            // A size of 0 leaves the caption unchanged. A block without a zero byte is read to its
            // full size and then cut like other captions.
            if (dwSize != 0)
                SetCaptionFitted(std::string_view(pszText, strnlen(pszText, dwSize)), 0, 0, 1, 0);
        }
        break;
    default:
        break;
    }
    return 1;
}

// The blocks of 72-76 are the sender's engine blocks: only as many bytes as
// both sides hold are copied, and a copy-in keeps owner, control and plane.
uint32_t ADVANCEDBUTTON::HandleDataMessage(uint32_t dwCommand, uintptr_t param)
{
    GameCore *pCore = GetCore();
    void *pBlock = reinterpret_cast<void *>(param);
    uint32_t dwSize = pCore != nullptr ? pCore->GetResources().GetMemResSize(pBlock) : 0;
    if (dwSize == 0)
        return 0;
    switch (dwCommand) {
    case kButtonCopyOut:
        // The settings are copied whole or not at all, so a block that is too small stays
        // untouched.
        if (dwSize >= sizeof(AdvancedButtonImage))
            CopyOut(param);
        break;
    case kButtonCopyIn:
        if (dwSize >= sizeof(AdvancedButtonImage))
            CopyIn(param);
        break;
    case kButtonUserDataOut:
        std::memcpy(pBlock, m_userData.data(), std::min<size_t>(dwSize, m_userData.size()));
        break;
    case kButtonUserDataIn:
        // The stored data never changes its length here: with 16 bytes stored and a block of 10,
        // the first 10 are replaced and the last 6 stay. SetUserData sets the length.
        std::memcpy(m_userData.data(), pBlock, std::min<size_t>(dwSize, m_userData.size()));
        break;
    default:
        break;
    }
    return 0;
}

// The caller must have checked that param holds a whole AdvancedButtonImage. The struct is copied
// as raw bytes, so its members, ImageRef included, must stay trivially copyable.
void ADVANCEDBUTTON::CopyOut(uintptr_t param) const
{
    AdvancedButtonImage image;
    image.nLookMode = m_nLookMode;
    // No terminator is copied: szCaption starts zeroed and is one byte longer than the longest
    // caption.
    std::memcpy(image.szCaption, m_strCaption.data(), m_strCaption.size());
    image.nCaptionX = m_nCaptionX;
    image.nCaptionY = m_nCaptionY;
    image.dwMatte = m_dwMatte;
    image.dwFaceColor = m_dwFaceColor;
    image.dwBorderColor = m_dwBorderColor;
    image.faceImage = m_faceImage;
    image.dFaceOpacity = m_dFaceOpacity;
    image.dFaceAngle = m_dFaceAngle;
    image.dwState = m_dwState;
    image.dwHotKey = m_dwHotKey;
    image.dwClickCommand = m_clickMessage.dwCommand;
    image.clickParam = m_clickMessage.param;
    image.dwClickTarget = m_clickMessage.dwTarget;
    std::memcpy(image.dwSounds, m_dwSounds, sizeof m_dwSounds);
    image.dwTip = m_dwTip;
    std::memcpy(reinterpret_cast<void *>(param), &image, sizeof image);
}

// Replaces the fields only. Neither the plane nor its opacity changes until something calls
// Redraw.
void ADVANCEDBUTTON::CopyIn(uintptr_t param)
{
    AdvancedButtonImage image;
    std::memcpy(&image, reinterpret_cast<const void *>(param), sizeof image);
    m_nLookMode = image.nLookMode;
    // The sender's text may lack a zero byte. It is then read as 256 bytes and cut to at most 255.
    m_strCaption = CutCaption(std::string_view(image.szCaption, strnlen(image.szCaption, sizeof image.szCaption)));
    m_nCaptionX = image.nCaptionX;
    m_nCaptionY = image.nCaptionY;
    m_dwMatte = image.dwMatte;
    m_dwFaceColor = image.dwFaceColor;
    m_dwBorderColor = image.dwBorderColor;
    m_faceImage = image.faceImage;
    m_dFaceOpacity = image.dFaceOpacity;
    m_dFaceAngle = image.dFaceAngle;
    m_dwState = image.dwState;
    m_dwHotKey = image.dwHotKey;
    // The image does not carry the last field, so it is set to true again, as in AdoptPlane.
    m_clickMessage = EngineMessage {image.dwClickCommand, image.clickParam, image.dwClickTarget, true};
    std::memcpy(m_dwSounds, image.dwSounds, sizeof m_dwSounds);
    m_dwTip = image.dwTip;
}

// The deletion is queued: deleting the plane deletes this button with its
// control, and the button is still running.
uint32_t PopupButton::HandleMessage(const EngineMessage &message)
{
    // The base class runs first, so the click message is posted before the deletion is queued.
    uint32_t dwResult = ADVANCEDBUTTON::HandleMessage(message);
    GameEntity *pPlane = GetPlane();
    if (message.dwCommand != kEventClick || pPlane == nullptr)
        return dwResult;
    uint32_t dwParent = pPlane->GetParentId();
    // A click always queues a deletion: the parent if closing is enabled and the parent still
    // exists, otherwise the button's own plane. GetCore needs no test here because GetPlane found
    // a plane through it.
    bool bCloseParent = m_bCloseOnClick != 0 && dwParent != 0 && GetCore()->GetEntity(dwParent) != nullptr;
    GetCore()->QueueDeleteEntity(bCloseParent ? dwParent : pPlane->GetId());
    return dwResult;
}

}  // namespace engine
