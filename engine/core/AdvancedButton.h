#pragma once
// ADVANCEDBUTTON: the engine's push button. Its bound entity is a plane on
// which it paints its own face (a colour or an image, an optional border and
// a fitted, marked-up caption); it shows its state by opacity (idle 0.8,
// hovered or released 1.0, pressed or disabled 0.3), plays its sounds and
// posts one configured message when clicked (by the click event only, never
// by the release). PopupButton also closes its popup on click. The plane is
// named by id: a button whose plane is gone paints nothing. UI thread only.
#include "engine/core/ControlObject.h"
#include "engine/core/PlaneEntity.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum ButtonState : uint32_t {
    kButtonHovered = 1,
    kButtonIdle = 2,
    kButtonPressed = 4,  // also disabled
};

enum ButtonLook : int32_t {
    kLookNone = 0,
    kLookColor = 2,
    kLookImage = 3,
};

constexpr double kButtonOpacityIdle = 0.8;
constexpr double kButtonOpacityHot = 1.0;
constexpr double kButtonOpacityPressed = 0.3;
// A button redraws itself on this message (a button frame sends it).
constexpr uint32_t kCommandRelayout = 14;
// The caption is a C string of at most this many bytes.
constexpr size_t kMaxCaptionBytes = 255;

// Messages a button answers beyond the input events.
enum ButtonCommand : uint32_t {
    kButtonSetText = 71,
    kButtonCopyOut = 72,
    kButtonCopyIn = 73,
    kButtonUserDataOut = 75,
    kButtonUserDataIn = 76,
};

// What messages 72 and 73 copy: the button's own settings, never its
// owner, control or plane.
struct AdvancedButtonImage {
    int32_t nLookMode = 0;
    char szCaption[kMaxCaptionBytes + 1] = {};
    int32_t nCaptionX = 0;
    int32_t nCaptionY = 0;
    uint32_t dwMatte = 0;
    uint32_t dwFaceColor = 0;
    uint32_t dwBorderColor = 0;
    ImageRef faceImage;
    double dFaceOpacity = 0.0;
    double dFaceAngle = 0.0;
    uint32_t dwState = 0;
    uint32_t dwHotKey = 0;
    uint32_t dwClickCommand = 0;
    uintptr_t clickParam = 0;
    uint32_t dwClickTarget = 0;
    uint32_t dwSounds[3] = {};
    uint32_t dwTip = 0;
};

class ADVANCEDBUTTON : public ControlObject {
public:
    enum SoundSlot { kSoundEnter = 0, kSoundPress = 1, kSoundLeave = 2 };

    // Binds enter, leave, press, release and click of the own control to
    // itself.
    void Init() override;
    void Uninit() override;
    uint32_t HandleMessage(const EngineMessage &message) override;
    virtual void SetIdleLook();
    virtual void OnCreated() {}

    void Create(uint32_t dwCommand, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, uint32_t bShown);
    void CreateAt(uint32_t dwTarget, uint32_t dwCommand, uintptr_t param, int32_t x, int32_t y, int32_t nWidth,
                  int32_t nHeight, uint32_t bVisible);

    // Captions are cut to kMaxCaptionBytes, never inside a two-byte character.
    void SetCaption(int32_t x, int32_t y, std::string_view gbkText, uint32_t bRedraw);
    void SetCaptionFitted(std::string_view gbkText, int32_t nMarginX, int32_t nMarginY, uint32_t bRedraw,
                          int32_t nFixedSize);
    void SetCaptionColor(uint32_t dwColor, uint32_t bRedraw);
    void SetMatteColor(uint32_t dwColor);
    void SetColorLook(uint32_t dwColor, uint32_t bRedraw);
    void SetImageLook(const ImageRef &ref, double dAngle, double dOpacity, uint32_t bRedraw);
    void SetBorderColor(uint32_t dwColor, uint32_t bRedraw);
    void SetTip(uint32_t dwTip) { m_dwTip = dwTip; }
    void SetHotKey(uint32_t dwKey) { m_dwHotKey = dwKey; }
    void SetSound(SoundSlot eSlot, uint32_t dwSoundId) { m_dwSounds[eSlot] = dwSoundId; }
    void SetUserData(std::vector<uint8_t> data) { m_userData = std::move(data); }
    void Redraw();

    GameEntity *GetPlane() const;
    uint32_t GetPlaneId() const { return m_dwPlane; }
    uint32_t GetState() const { return m_dwState; }
    const std::string &GetCaption() const { return m_strCaption; }
    int32_t GetCaptionX() const { return m_nCaptionX; }
    int32_t GetCaptionY() const { return m_nCaptionY; }
    const EngineMessage &GetClickMessage() const { return m_clickMessage; }
    uint32_t GetTip() const { return m_dwTip; }
    const std::vector<uint8_t> &GetUserData() const { return m_userData; }

private:
    void AdoptPlane(GameEntity &plane, uint32_t dwCommand, uintptr_t param, uint32_t dwTarget);
    void ShowOpacity(double dOpacity);
    void PlaySound(SoundSlot eSlot);
    void PostClick();
    uint32_t HandleInputEvent(uint32_t dwCommand, uintptr_t param);
    uint32_t HandleDataMessage(uint32_t dwCommand, uintptr_t param);
    void CopyOut(uintptr_t param) const;
    void CopyIn(uintptr_t param);
    void RedrawIf(uint32_t bRedraw);
    double OpacityOfState(const GameEntity &plane);

    uint32_t m_dwPlane = 0;
    int32_t m_nLookMode = kLookNone;
    std::string m_strCaption;
    int32_t m_nCaptionX = 0;
    int32_t m_nCaptionY = 0;
    uint32_t m_dwMatte = 0;
    uint32_t m_dwFaceColor = kColorKeyMagenta;
    uint32_t m_dwBorderColor = kColorKeyMagenta;
    ImageRef m_faceImage;
    double m_dFaceOpacity = 0.0;
    double m_dFaceAngle = 0.0;
    uint32_t m_dwState = kButtonHovered | kButtonIdle;
    uint32_t m_dwHotKey = 0;
    EngineMessage m_clickMessage;
    uint32_t m_dwSounds[3] = {};
    uint32_t m_dwTip = 0;
    std::vector<uint8_t> m_userData;
};

class PopupButton : public ADVANCEDBUTTON {
public:
    uint32_t HandleMessage(const EngineMessage &message) override;
    void SetCloseOnClick(uint32_t bClose) { m_bCloseOnClick = bClose; }

private:
    uint32_t m_bCloseOnClick = 0;
};

}  // namespace engine
