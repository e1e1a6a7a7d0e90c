#pragma once
// The engine facade: the one object through which a host window and a game
// use the engine. The game derives from it and overrides its hooks; the host
// (GameHostDriver) attaches it, hands it the client size, drives it from two
// timers and forwards input, size, cursor, paint and destroy to it. It owns
// the object manager, creates the input dispatcher, and keeps three
// off-screen surfaces: the back surface (logical size; the renderer copies
// its dirty rectangles into it), the overlay (logical size, the back surface
// plus debug drawings) and the stretch surface (device size, used when the
// logical size differs). Texts are GBK. UI thread only.
#include "engine/core/CoreObject.h"
#include "engine/core/EntityFactory.h"
#include "engine/core/EngineMessageHandler.h"
#include "engine/core/FrameSurface.h"
#include "engine/core/GameCore.h"
#include "engine/core/ImageRef.h"
#include "engine/core/PlaneEntity.h"
#include "engine/core/SceneRendererInterface.h"
#include "engine/core/ScriptHostInterface.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class BUTTONFRAME;
class GameHostDriver;
class InputDispatcher;
class PopupButton;
class ResourceManager;
struct ImageRecord;
class ITextRenderer;
struct ButtonFrameLook;

// A timed popup: the text and what its buttons post. Flag bit 0 gives it an
// OK button, with bit 3 also a cancel button; without buttons it fades in
// and out and is gone.
enum PopupFlags : uint32_t {
    kPopupOkButton = 1,
    kPopupCancelButton = 8,
};

// The popup's text is a C string of at most this many bytes with its NUL.
constexpr size_t kPopupTextBytes = 1024;
// x or y of a popup that is centred on the screen.
constexpr int32_t kPopupCentred = -1000;

struct PopupRecord {
    uint32_t dwFlags = 0;
    std::string text;
    uint32_t dwOkCommand = 0;
    uint32_t dwCancelCommand = 0;
    uint32_t dwThirdWord = 0;  // the buttons' message target
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    uint32_t dwEntityId = 0;   // the popup's plane
    uint32_t dwDuration = 0;   // ms
};

constexpr uint32_t kFacadeFrameInterval = 30;
constexpr int32_t kDefaultMouseSpeed = 5;
// The overlay's pen for dirty rectangles: COLORREF 0x2DFE27.
constexpr uint32_t kOverlayPenColor = 0x2DFE27;

class GameBase : public CoreObject, public IEngineMessageHandler {
public:
    struct Settings {
        int32_t nMouseSpeed = 0;
        int32_t bLogicalSizeFixed = 0;
        int32_t nLogicalWidth = 0;
        int32_t nLogicalHeight = 0;
        int32_t nDeviceWidth = 0;
        int32_t nDeviceHeight = 0;
    };

    // The process's registry and CreateSceneRenderer's renderer.
    GameBase();
    // Tests and hosts choose both; the registry must outlive the facade.
    GameBase(std::unique_ptr<ISceneRenderer> pRenderer, ResourceManager &resources);
    ~GameBase() override;

    // ---- hooks, called by the host in the order of the host contract ----
    virtual uint32_t OnAttach() { return 1; }
    virtual void ResetSettings();
    virtual void OnBeforeInit() {}
    virtual void OnScreenReady() {}
    virtual void OnLoadCommon() {}
    virtual void OnInitGameData() {}
    virtual void OnGameStart() {}
    virtual void OnTimer(uint32_t /*dwTimerId*/) {}
    // A game's own message with its body (valid only during the call), for
    // codes the game does not handle itself; nothing happens here.
    virtual void OnGameMessage(uint32_t /*dwCode*/, std::span<const uint8_t> /*body*/) {}
    // Target-0 messages outside 31..96; nonzero has a param block freed.
    uint32_t OnMessage(const EngineMessage &) override { return 1; }
    virtual void OnExit() {}
    virtual void OnLayout() {}
    virtual void OnFrame() {}
    virtual void CreateDefaultFont();
    // Builds the popup's face and buttons on the record's plane.
    virtual void CreatePopup(PopupRecord &record);
    // 1 when the text was one of the debug commands.
    virtual uint32_t OnDebugCommand(const std::string &gbkText);
    virtual void OnMouseLeaveView();
    virtual void OnMouseEnterView() {}
    virtual void OnResize(int32_t nWidth, int32_t nHeight);
    virtual void OnDrawOverlay() {}
    virtual void OnHiddenCommand() {}
    virtual uint32_t OnSystemCommand91(uintptr_t /*param*/) { return 0; }
    virtual uint32_t OnSystemCommand92() { return 0; }
    // Registers the host NewScriptHost makes, with a control of its own,
    // as the registry's script loader, all libraries enabled.
    virtual void CreateScriptHost();
    // A game with functions of its own returns a host derived for them.
    virtual std::unique_ptr<IScriptHost> NewScriptHost();
    virtual uint32_t TakeScreenChanged();
    // Input in device coordinates; only moves are scaled to logical ones.
    virtual void OnMouseMove(uint32_t dwFlags, int32_t x, int32_t y);
    virtual void OnMouseWheel(uint32_t dwFlags, int32_t nDelta, int32_t x, int32_t y);
    virtual void OnMButtonUp(uint32_t dwFlags, int32_t x, int32_t y);
    virtual void OnMButtonDown(uint32_t dwFlags, int32_t x, int32_t y);
    virtual void OnLButtonUp(uint32_t dwFlags, int32_t x, int32_t y);
    virtual void OnLButtonDown(uint32_t dwFlags, int32_t x, int32_t y);
    virtual void OnRButtonUp(uint32_t dwFlags, int32_t x, int32_t y);
    virtual void OnRButtonDown(uint32_t dwFlags, int32_t x, int32_t y);
    virtual void OnKeyDown(uint32_t dwKey, uint32_t dwRepeat, uint32_t dwFlags);
    virtual void OnKeyUp(uint32_t dwKey, uint32_t dwRepeat, uint32_t dwFlags);
    virtual void OnInputTick(uint32_t dwTimerId);

    // ---- life cycle ----
    void InitSystem();
    // A side of 0 or less (a collapsed pane) builds no surface; the screen is
    // ready all the same and a later resize builds them.
    void InitScreen(int32_t nWidth, int32_t nHeight);
    // OnExit, the host's timers, the core's objects, the registry, surfaces.
    void CleanupSystem();
    uint32_t IsScreenReady() const { return m_bScreenReady; }
    // The host that attached this facade (not owned); null after clean-up.
    void SetHost(GameHostDriver *pHost);
    GameHostDriver *GetHost() const { return m_pHost; }

    // ---- frame cycle ----
    void DispatchMessages();
    uint32_t IsFrameDue() { return m_core.IsFrameDue(); }
    void RenderFrame();
    // The plane to show at 0,0 over the device size; null before the first
    // frame or while the screen is not ready.
    const PixelPlane *Present() const;
    // Device rectangles that the last RenderFrame changed (none when it drew
    // nothing).
    const std::vector<Rect> &GetPresentRects() const { return m_presentRects; }
    Rect GetScreenRect() const;
    void SetFrameCost(int32_t nMs) { m_nFrameCost = nMs; }
    int32_t GetFrameCost() const { return m_nFrameCost; }
    void SetWindowOrigin(int32_t x, int32_t y);
    EnginePoint GetWindowOrigin() const { return {m_nOriginX, m_nOriginY}; }

    // ---- system commands that need the host (82-86, 91, 92) ----
    uint32_t OnHostSystemCommand(const EngineMessage &message) override;
    void WriteFacadeLog(const std::string &gbkText) override { Log(gbkText); }
    void PrintPointerInfo(const InputState &state);
    void DragEntityToPointer(const InputState &state);
    void EdgeScroll(const InputState &state);

    // ---- services ----
    GameEntity *GetEntity(uint32_t dwId) { return m_core.GetEntity(dwId); }
    GameControl *NewControl() { return m_core.NewControl(); }
    GameControl *NewControlForEntity(uint32_t dwEntityId, uint32_t dwFlags);
    uint32_t BindControl(GameControl *pControl, GameEntity *pEntity, uint32_t dwFlags);
    uint32_t UnbindControl(uint32_t dwControlId) { return m_core.UnbindControl(dwControlId); }
    uint32_t AddChild(GameEntity *pParent, GameEntity *pChild, uint32_t dwFlags);
    uint32_t AddChildById(uint32_t dwParentId, uint32_t dwChildId, uint32_t dwFlags);
    void ShowEntity(GameEntity *pEntity, uint32_t bShow);
    uint32_t MoveEntity(GameEntity *pEntity, int32_t x, int32_t y);
    uint32_t IsMouseOver(const GameEntity *pEntity) const;
    void ShowControl(GameControl *pControl, uint32_t bShow);
    void MoveControl(GameControl *pControl, int32_t x, int32_t y);
    void SetControlEvent(GameControl *pControl, uint32_t dwCode, int32_t nCommand);
    void SetControlEventBase(GameControl *pControl, uint32_t dwCode, int32_t nBase);
    void EnableButton(GameControl *pControl, uint32_t bEnable);
    void SetScreenEvent(uint32_t dwCode, int32_t nCommand, uint32_t dwTarget);
    void SetHoverDelay(uint32_t dwMs);
    EnginePoint GetMousePos() const;
    // The dispatcher's live state; null before InitSystem and after clean-up.
    InputState *GetInputState();
    InputDispatcher *GetInputDispatcher() const;
    uint32_t SendMessage(uint32_t dwCommand, uintptr_t param, uint32_t dwTarget, uint32_t nMode);
    void AddTransientEntity(uint32_t dwEntityId) { m_transientEntities.push_back(dwEntityId); }
    // Each listed entity loses its requests up to priority 3 (their messages
    // dropped, their params freed) and, while it exists, is removed at the
    // next tick; the list is emptied.
    void StopTransientEntities();
    void SetFrameInterval(uint32_t dwMs);
    uint32_t GetFrameInterval() const { return m_dwFrameInterval; }
    void SetFullScreenInvalidate(uint32_t nFlag);
    void InvalidateScreen();
    void SetViewCenter(int32_t x, int32_t y);
    void GetViewInfo(int32_t (&view)[kViewWords]) const;
    int32_t GetWorldWidth() const;
    int32_t GetWorldHeight() const;
    int32_t GetScreenWidth() const;
    int32_t GetScreenHeight() const;
    ISceneRenderer *GetRenderer() const { return m_pRenderer; }
    GameEntity *CreateImageEntity(int32_t nLayer, int32_t x, int32_t y, uint32_t dwResourceId, int32_t nSourceX,
                                  int32_t nSourceY, int32_t nWidth, int32_t nHeight, const std::string &name,
                                  uint32_t dwBackColor);
    GameEntity *CreateImageEntityEx(int32_t nLayer, int32_t x, int32_t y, uint32_t dwResourceId, int32_t nSourceX,
                                    int32_t nSourceY, int32_t nWidth, int32_t nHeight, uint32_t dwIgnored,
                                    const std::string &name, uint32_t dwBackColor);
    // The back colour of the control's image entity, refreshed; anything
    // else is logged and left alone.
    void BT_SetBackColor(GameControl *pControl, uint32_t dwColor);

    // ---- images (GBK paths and names) ----
    // Registers the file as an image. A colour key other than 0xFF00FF loads
    // it at once and keys it: key pixels transparent, others opaque.
    uint32_t LoadImageResource(std::string_view path, uint32_t bLoadNow, std::optional<std::string_view> name,
                               uint32_t dwColorKey, int nMode);
    // The registration of the name (the path's file name without one), or a
    // new one loaded at once.
    uint32_t RegisterImage(std::string_view path, std::optional<std::string_view> name, uint32_t dwIgnored,
                           int nMode);
    // Frames stack top to bottom; all zero for an unknown image.
    ImageRef GetFrameRef(uint32_t dwResourceId, uint32_t dwFrame);
    ImageRef GetFrameRefByName(std::string_view name, uint32_t dwFrame);
    const ImageRecord *GetResourceRecord(uint32_t dwResourceId);
    // Removes the nonzero ids of [first, end), end cut to the array.
    void UnloadResources(std::span<const uint32_t> ids, size_t nFirst, size_t nEnd);
    void SetResourceSubdir(std::string_view name);
    // A zeroed tracked header holding value; null when memory is exhausted.
    EngineArrayHeader *NewResourceRef(uintptr_t value);
    // The picture scaled to the screen and pre-rendered.
    uint32_t SetBackground(const ImageRef &image);
    void RedrawBackground();

    GameEntity *CreatePlaneEntity(int32_t nLayer, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                                  uint32_t dwColorKey, const std::string &name);
    BUTTONFRAME *CreateButtonFrame(int32_t nCount, const ButtonFrameLook *pLook);
    PopupButton *CreateAdvancedButton(uint32_t dwCommand, uint32_t dwTarget, int32_t x, int32_t y, int32_t nWidth,
                                      int32_t nHeight, uint32_t bVisible);
    // Every image-kind button of the frame: no matte, enabled, and its leave
    // binding posted, so the buttons come back to their idle look.
    void ResetButtonFrame(BUTTONFRAME &frame);

    // ---- text and popups ----
    void SetFont(int32_t nSize, int32_t nWeight, const std::string &gbkFace);
    void SetTextColor(uint32_t dwColor);
    int32_t GetFontSize();
    // The popup's plane id (0 when no plane could be made). x or y of
    // kPopupCentred centres it on the logical screen.
    uint32_t PopupText(std::string_view gbkText, uint32_t dwFlags, uint32_t dwDuration, int32_t x, int32_t y,
                       int32_t nWidth, int32_t nHeight, uint32_t dwOkCommand, uint32_t dwCancelCommand,
                       uint32_t dwThirdWord);
    void ShowSystemStats();
    void ShowScreenSettings();

    GameEntity *CreatePlaneEntityUnnamed(int32_t nLayer, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                                         uint32_t dwColorKey);
    // Marked-up text into a plane's canvas with the given renderer (its own
    // style) or the shared one; x comes back as where the pen stopped.
    // 999999, or 0 (logged) when the entity is not a plane.
    uint32_t WriteTextOnPlane(uint32_t dwEntityId, int32_t &x, int32_t y, std::string_view gbkText,
                              ITextRenderer *pRenderer);
    // An image rectangle blitted into a plane's canvas centred at (cx, cy);
    // a width or height of 0 takes the source's. 999999, or 0 (logged) when
    // the entity is not a plane.
    uint32_t DrawImageOnPlane(uint32_t dwEntityId, int32_t cx, int32_t cy, int32_t nWidth, int32_t nHeight,
                              uint32_t dwResourceId, int32_t nSourceX, int32_t nSourceY, int32_t nSourceWidth,
                              int32_t nSourceHeight, double dAngle, double dOpacity = 1.0,
                              uint32_t dwMatte = kColorKeyMagenta);
    // The same from the top-left corner: centre = (x + width / 2, y + height / 2).
    uint32_t DrawImageOnPlaneAt(uint32_t dwEntityId, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                                uint32_t dwResourceId, int32_t nSourceX, int32_t nSourceY, int32_t nSourceWidth,
                                int32_t nSourceHeight, double dAngle, double dOpacity = 1.0,
                                uint32_t dwMatte = kColorKeyMagenta);
    GameEntity *CreateAnimationEntity(int32_t nLayer, int32_t x, int32_t y, const EntitySize *pSize,
                                      const std::string &name);
    // The ignored word is accepted as the callers pass it.
    GameEntity *CreateParticleEntity(int32_t nLayer, int32_t x, int32_t y, uint32_t dwResourceId, int32_t nSourceX,
                                     int32_t nSourceY, int32_t nWidth, int32_t nHeight, uint32_t dwIgnored,
                                     ParticleFactory pfnFactory, ParticleUpdate pfnUpdate, const std::string &name);

    // ---- scripts ----
    // The host CreateScriptHost registered; null before InitSystem and once
    // the core has destroyed it.
    IScriptHost *GetScriptHost();
    // Starts a loaded script with its comma-separated arguments; the status
    // of its first run, or 13000 without a host.
    uint32_t StartScript(const std::string &name, std::string_view arguments);

    // ---- animation requests ----
    // Builders answer the new request id, or 0 (adding nothing) for a null
    // or unattached entity or a chain key never issued. A nonzero chain key
    // joins that sequence; a step of 0 or less is the frame interval; the
    // message {command, param, target} is posted when the request ends. All
    // use priority 2; a delete flag deletes the entity at the end.
    // Speed in pixels per run; cap and acceleration in hundredths of a pixel
    // per run; growth a fraction per run. Without a chain key the entity's
    // requests up to priority 3 are cancelled first, their messages dropped.
    uint32_t MoveEntityTo(GameEntity *pEntity, uint32_t dwChainKey, int32_t x, int32_t y, double dSpeed,
                          int32_t nSpeedCap, int32_t nAcceleration, double dGrowth, int32_t nStep,
                          const EngineMessage &message, uint32_t bDelete);
    // Moves to (x, y), as MoveEntityTo does.
    uint32_t MoveEntityBy(GameEntity *pEntity, uint32_t dwChainKey, int32_t x, int32_t y, double dSpeed,
                          int32_t nStep, const EngineMessage &message);
    uint32_t AddWait(uint32_t dwMs, const EngineMessage &message, uint32_t dwChainKey);
    // The message goes one step later.
    uint32_t PostMessageAfter(int32_t nStep, const EngineMessage &message, uint32_t dwChainKey);
    uint32_t RemoveEntityAfter(GameEntity *pEntity, uint32_t dwChainKey, uint32_t dwMessageTarget,
                               uint32_t dwMessageCommand, uintptr_t messageParam);
    uint32_t ShowEntityAfter(GameEntity *pEntity, uint32_t bShow, uint32_t dwChainKey, int32_t nStep,
                             uint32_t dwMessageCommand, uintptr_t messageParam, uint32_t bDelete);
    // Opacity step per run and target as fractions (1.0 opaque).
    uint32_t FadeEntityTo(GameEntity *pEntity, double dStep, double dTarget, uint32_t dwChainKey, int32_t nStepTime,
                          uint32_t dwMessageCommand, uintptr_t messageParam, uint32_t bDelete,
                          uint32_t dwMessageTarget);
    // The start size is set (and refreshed) at once.
    uint32_t ResizeEntityTo(GameEntity *pEntity, int32_t nStartWidth, int32_t nStartHeight, int32_t nTargetWidth,
                            int32_t nTargetHeight, int32_t nWidthStep, int32_t nHeightStep, uint32_t dwChainKey,
                            int32_t nStepTime, const EngineMessage &message);
    // Modes: 0 loop (count cycles, -1 for ever), 1 count single steps, 2 run
    // for count ms, 3 show frame count. Any other mode adds nothing.
    uint32_t PlayFrames(GameEntity *pEntity, uint32_t dwMode, int32_t nCount, uint32_t dwStartFrame,
                        uint32_t dwChainKey, const EngineMessage &message);
    // Switches emission on, then steps the emitter every frame until all
    // its particles were emitted and died.
    uint32_t StartParticles(GameEntity *pEntity, uint32_t dwChainKey, uint32_t dwMessageCommand,
                            uintptr_t messageParam, uint32_t bDelete);
    uint32_t AddApply(uint32_t dwEntityId, const ApplyParams &params, ApplyCallback pfnCallback, uint32_t dwChainKey,
                      uint32_t dwFlags, uint32_t dwStartPaused, uint32_t dwPriority);
    uint32_t AddApplyAfter(uint32_t dwEntityId, const ApplyParams *pParams, ApplyCallback pfnCallback,
                           uint32_t dwChainKey, uint32_t dwFlags, uint32_t dwStartPaused, uint32_t dwPriority);
    // Queued: these take effect at the next tick, in order with the requests
    // added before them.
    uint32_t CancelEntityApplies(uint32_t dwEntityId, uint32_t dwHighestPriority, uint32_t nMode);
    uint32_t ResumeApply(uint32_t dwRequestId, uint32_t dwFlags);
    uint32_t NewEventId() { return m_core.NewEventId(); }
    uint32_t IsEventPending(uint32_t dwEventId) const { return m_core.IsEventPending(dwEventId); }

    // ---- settings, switches, log ----
    Settings &GetSettings() { return m_settings; }
    const Settings &GetSettings() const { return m_settings; }
    // A fixed logical size stays whatever the window's size.
    void SetLogicalSize(int32_t nWidth, int32_t nHeight);
    void SetKeyMapping(uint32_t dwFrom, uint32_t dwTo) { m_keyMap[dwFrom] = dwTo; }
    uint32_t IsLogOn() const { return m_bLogOn; }
    uint32_t IsShowFps() const { return m_bShowFps; }
    uint32_t IsShowInvalidArea() const { return m_bShowInvalidArea; }
    // Written only while "/logon" is in effect.
    void Log(const std::string &gbkText);

    GameCore &GetGameCore() { return m_core; }
    ResourceManager &GetResources() { return m_resources; }

protected:
    // 1 when the overlay became the present source.
    uint32_t DrawOverlay();

private:
    enum class PresentSource { None, Back, Overlay, Stretch };

    void CreateBackBuffers(int32_t nWidth, int32_t nHeight);
    void CreateStretchBuffer(int32_t nWidth, int32_t nHeight);
    void CreateInputDispatcher();
    const PixelPlane *GetSourcePlane(PresentSource eSource) const;
    void CollectPresentRects();
    void LogUtf8(std::u8string_view text);
    uint32_t RunWidgetCommand(const EngineMessage &message);
    void DrawFrameCost();
    void CreatePopupButtons(const PopupRecord &record, GameEntity &plane, int32_t nFontSize);
    void FadePopup(GameEntity &plane, const PopupRecord &record);

    Settings m_settings;
    int32_t m_nOriginX = 0;
    int32_t m_nOriginY = 0;
    int32_t m_nFrameCost = 0;
    ResourceManager &m_resources;
    ISceneRenderer *m_pRenderer;  // owned by the core
    GameCore m_core;
    FrameSurface m_back;
    FrameSurface m_overlay;
    FrameSurface m_stretch;
    PresentSource m_eSource = PresentSource::None;
    std::vector<Rect> m_presentRects;
    uint32_t m_dwFrameInterval = 0;
    uint32_t m_bShowSystem = 0;
    uint32_t m_bShowFps = 0;
    uint32_t m_bScreenReady = 0;
    uint32_t m_bLogOn = 0;
    uint32_t m_bShowInvalidArea = 0;
    bool m_bRendererReady = false;
    std::map<uint32_t, uint32_t> m_keyMap;
    std::list<uint32_t> m_transientEntities;
    GameHostDriver *m_pHost = nullptr;
    uint32_t m_dwScriptHostObject = 0;  // registration id: the core owns the host
    // The popups' own linear generator: they only need to come out above one
    // another, not to be unpredictable.
    static constexpr uint32_t kPopupSeedMultiplier = 1103515245u;
    static constexpr uint32_t kPopupSeedIncrement = 12345u;
    uint32_t m_dwPopupSeed = 1;
};

}  // namespace engine
