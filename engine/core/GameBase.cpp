// The facade's life cycle, surfaces and frame cycle.
#include "engine/core/GameBase.h"

#include "engine/core/EngineClock.h"
#include "engine/core/GameHostDriver.h"
#include "engine/core/InputDispatcher.h"
#include "engine/resource/EngineLog.h"
#include "engine/resource/EngineShell.h"
#include "engine/resource/ResourceManager.h"
#include "platform/GbkText.h"

namespace engine {

namespace {

// A rectangle wholly outside the area comes out with its edges reversed or equal, so the caller
// has to test the result before using it.
Rect ClipRect(const Rect &rect, int32_t nWidth, int32_t nHeight)
{
    return Rect {std::max(rect.nLeft, 0), std::max(rect.nTop, 0), std::min(rect.nRight, nWidth),
                       std::min(rect.nBottom, nHeight)};
}

}  // namespace

GameBase::GameBase() : GameBase(CreateSceneRenderer(ResourceManager::GetInstance()), ResourceManager::GetInstance()) {}

// The raw renderer pointer is taken before the core receives ownership. This relies on m_pRenderer
// being declared ahead of m_core, because members are initialised in declaration order; swapped,
// it would read a moved-from pointer and be null.
GameBase::GameBase(std::unique_ptr<ISceneRenderer> pRenderer, ResourceManager &resources)
    : m_resources(resources), m_pRenderer(pRenderer.get()), m_core(std::move(pRenderer), resources)
{
    m_core.SetMessageHandler(this);
}

GameBase::~GameBase()
{
    // The core outlives nothing that calls back here.
    m_core.SetMessageHandler(nullptr);
    if (m_pHost != nullptr)
        m_pHost->DetachEngine(this);
}

void GameBase::LogUtf8(std::u8string_view text)
{
    // The conversion runs even while the log is off; Log then drops the text.
    Log(platform::Gbk(text));
}

void GameBase::Log(const std::string &gbkText)
{
    if (m_bLogOn != 0)
        WriteGameLogText(gbkText);
}

void GameBase::SetHost(GameHostDriver *pHost)
{
    m_pHost = pHost;
    // Host and dispatcher can arrive in either order: with no dispatcher yet,
    // CreateInputDispatcher hands over the window later. A null host takes the window away from
    // the dispatcher.
    if (InputDispatcher *pDispatcher = GetInputDispatcher())
        pDispatcher->SetCursorWindow(pHost != nullptr ? &pHost->GetWindow() : nullptr);
}

// ---- life cycle ----

void GameBase::ResetSettings()
{
    // This wipes the logical size and its fixed flag too, so a SetLogicalSize made earlier is
    // lost.
    m_settings = Settings {};
    m_settings.nMouseSpeed = kDefaultMouseSpeed;
    m_settings.bLogicalSizeFixed = 0;
}

// Only stores the size; InitScreen builds surfaces from it, so the call belongs after
// ResetSettings and before InitScreen.
void GameBase::SetLogicalSize(int32_t nWidth, int32_t nHeight)
{
    m_settings.bLogicalSizeFixed = 1;
    m_settings.nLogicalWidth = nWidth;
    m_settings.nLogicalHeight = nHeight;
}

void GameBase::CreateInputDispatcher()
{
    // The core owns the dispatcher from here on; the raw pointer only serves to finish the wiring,
    // which gives it the core and the screen control before Init runs.
    InputDispatcher *pDispatcher = m_core.RegisterObject(std::make_unique<InputDispatcher>());
    pDispatcher->SetCore(&m_core);
    GameControl *pControl = m_core.NewControl();
    pDispatcher->TakeControl(pControl);
    m_core.SetScreenControlId(pControl->GetId());
    pDispatcher->Init();
    if (m_pHost != nullptr)
        pDispatcher->SetCursorWindow(&m_pHost->GetWindow());
}

// Must run before InitScreen. The script host and the default font come from virtual hooks, which
// therefore find the core set and the dispatcher registered. The AddRef on the registry is paired
// with the Release in CleanupSystem.
void GameBase::InitSystem()
{
    LogUtf8(u8"GameBase系统初始化开始...");
    SetCore(&m_core);
    CreateInputDispatcher();
    CreateScriptHost();
    SetFrameInterval(kFacadeFrameInterval);
    m_pRenderer->SetBackgroundMode(kBackgroundFill);
    m_transientEntities.clear();
    CreateDefaultFont();
    m_resources.AddRef();
    m_bShowFps = 0;
}


void GameBase::InitScreen(int32_t nWidth, int32_t nHeight)
{
    LogUtf8(u8"GameBase初始化屏幕...");
    m_settings.nDeviceWidth = std::max(nWidth, 0);
    m_settings.nDeviceHeight = std::max(nHeight, 0);
    // With a fixed 800x600 and a 1024x768 window, the logical size stays 800x600 and RenderFrame
    // scales; otherwise both sizes are equal. A fixed size of 0 is only logged, and no back
    // surface is built for it.
    if (m_settings.bLogicalSizeFixed != 0) {
        if (m_settings.nLogicalWidth == 0 || m_settings.nLogicalHeight == 0)
            LogUtf8(u8"警告，0值初始化逻辑屏幕!");
    } else {
        m_settings.nLogicalWidth = m_settings.nDeviceWidth;
        m_settings.nLogicalHeight = m_settings.nDeviceHeight;
    }
    CreateBackBuffers(m_settings.nLogicalWidth, m_settings.nLogicalHeight);
    CreateStretchBuffer(m_settings.nDeviceWidth, m_settings.nDeviceHeight);
    // Set even if no surface could be built; Present still answers null then, because its source
    // is None.
    m_bScreenReady = 1;
    LogUtf8(u8"GameBase图形引擎初始化完毕...!");
}

void GameBase::CreateBackBuffers(int32_t nWidth, int32_t nHeight)
{
    // A collapsed pane keeps the surfaces it had.
    if (!FrameSurface::IsPossibleSize(nWidth, nHeight))
        return;
    // Init runs once, with the first possible size; later sizes reach the renderer through
    // GetSharedTarget and the plane given to Paint.
    if (!m_bRendererReady) {
        m_pRenderer->Init(nWidth, nHeight);
        m_bRendererReady = true;
    }
    // Where the renderer offers its back buffer, that is the back surface:
    // the screen is held once, drawn in place instead of drawn and copied.
    if (const PixelPlane *pShared = m_pRenderer->GetSharedTarget(nWidth, nHeight))
        m_back.ShowPlane(*pShared);
    else
        m_back.Resize(nWidth, nHeight);
    // The overlay is made on the first frame that shows one (debug views only).
    m_overlay.Free();
    // The new surface holds nothing of the scene yet, so everything is invalidated and painted at
    // once. Present can then answer before the first RenderFrame; if Paint fails, the source stays
    // None and it answers null.
    m_pRenderer->InvalidateAll();
    m_eSource = PresentSource::None;
    if (m_pRenderer->Paint(m_core.GetTime(), m_back.GetPlane()) >= 0)
        m_eSource = PresentSource::Back;
}

void GameBase::CreateStretchBuffer(int32_t nWidth, int32_t nHeight)
{
    if (nWidth <= 0 || nHeight <= 0)
        return;
    m_settings.nDeviceWidth = nWidth;
    m_settings.nDeviceHeight = nHeight;
    // The stretch surface is made on the first frame that scales.
    m_stretch.Free();
    // A new stretch surface is empty: the next frame must fill it even when
    // nothing in the scene changed (a fixed logical size sees no resize).
    if (m_eSource == PresentSource::Stretch)
        m_eSource = m_back.IsEmpty() ? PresentSource::None : PresentSource::Back;
    // OnResize calls this while the logical size is still the old one, so a changed window size
    // counts as stretched here even if the logical size is about to follow it.
    bool bStretched = nWidth != m_settings.nLogicalWidth || nHeight != m_settings.nLogicalHeight;
    if (m_bRendererReady && bStretched)
        m_pRenderer->InvalidateAll();
}

void GameBase::OnResize(int32_t nWidth, int32_t nHeight)
{
    if (nWidth <= 0 || nHeight <= 0)
        return;
    // This comes first because a fixed logical size needs nothing more: only the scaling target
    // changes, and the back surface keeps its size.
    CreateStretchBuffer(nWidth, nHeight);
    if (m_settings.bLogicalSizeFixed != 0)
        return;
    m_settings.nLogicalWidth = nWidth;
    m_settings.nLogicalHeight = nHeight;
    CreateBackBuffers(nWidth, nHeight);
}

void GameBase::CleanupSystem()
{
    // The game's exit hook goes first, while the core's objects still exist, and the frame timers
    // stop before those objects are cleared.
    OnExit();
    if (m_pHost != nullptr)
        m_pHost->KillFrameTimers();
    m_core.ClearSystem();
    m_resources.Release();
    m_back.Free();
    m_overlay.Free();
    // The surfaces were just freed, so no source may remain selected for Present.
    m_eSource = PresentSource::None;
    m_presentRects.clear();
    m_bScreenReady = 0;
    LogUtf8(u8"GameBase系统清理完毕...!");
}

void GameBase::SetWindowOrigin(int32_t x, int32_t y)
{
    m_nOriginX = x;
    m_nOriginY = y;
}

// ---- frame cycle ----

void GameBase::DispatchMessages()
{
    m_core.DispatchMessages();
}

uint32_t GameBase::TakeScreenChanged()
{
    return m_pRenderer->TakeScreenChanged();
}

void GameBase::RenderFrame()
{
    // Cleared before any early return, so a frame that draws nothing reports no changed
    // rectangles. When Paint fails, m_eSource keeps its last value and Present goes on showing the
    // previous picture.
    m_presentRects.clear();
    if (!IsMainWindowVisible() || m_back.IsEmpty())
        return;
    if (m_pRenderer->Paint(m_core.GetTime(), m_back.GetPlane()) < 0)
        return;
    // The source is chosen anew each frame: back, then overlay if a debug view is on, then the
    // stretch made from whichever of the two was picked.
    m_eSource = PresentSource::Back;
    if (DrawOverlay() == 1)
        m_eSource = PresentSource::Overlay;
    bool bStretch = m_settings.nDeviceWidth != m_settings.nLogicalWidth ||
                    m_settings.nDeviceHeight != m_settings.nLogicalHeight;
    if (bStretch && (m_stretch.GetWidth() != m_settings.nDeviceWidth ||
                     m_stretch.GetHeight() != m_settings.nDeviceHeight))
        m_stretch.Resize(m_settings.nDeviceWidth, m_settings.nDeviceHeight);
    // If the stretch surface could not be made, the unscaled picture remains the source. The
    // pointer below cannot be null, as the source is Back or Overlay at this point.
    if (bStretch && !m_stretch.IsEmpty()) {
        m_stretch.StretchFrom(*GetSourcePlane(m_eSource));
        m_eSource = PresentSource::Stretch;
    }
    CollectPresentRects();
}

void GameBase::CollectPresentRects()
{
    // Only an unscaled back surface changed exactly where the renderer drew;
    // the overlay and the stretch change everywhere.
    if (m_eSource != PresentSource::Back) {
        m_presentRects.push_back(GetScreenRect());
        return;
    }
    for (const Rect &rect : m_pRenderer->GetPresentRects()) {
        Rect clipped = ClipRect(rect, m_back.GetWidth(), m_back.GetHeight());
        if (!clipped.IsEmpty())
            m_presentRects.push_back(clipped);
    }
}

uint32_t GameBase::DrawOverlay()
{
    if (m_bShowSystem == 0 && m_bShowFps == 0 && m_bShowInvalidArea == 0)
        return 0;
    if (m_overlay.GetWidth() != m_back.GetWidth() || m_overlay.GetHeight() != m_back.GetHeight())
        m_overlay.Resize(m_back.GetWidth(), m_back.GetHeight());
    // The whole back surface is copied each time, which erases the previous frame's debug
    // drawings. The outlines come last and so lie on top of the hook's drawing and the frame cost.
    m_overlay.CopyFrom(m_back.GetPlane());
    OnDrawOverlay();
    if (m_bShowFps != 0)
        DrawFrameCost();
    if (m_bShowInvalidArea != 0) {
        for (const Rect &rect : m_pRenderer->GetDirtyRects())
            m_overlay.DrawOutline(rect, ColorRefToOpaquePixel(kOverlayPenColor));
    }
    return 1;
}

const PixelPlane *GameBase::GetSourcePlane(PresentSource eSource) const
{
    switch (eSource) {
    case PresentSource::Back:
        return &m_back.GetPlane();
    case PresentSource::Overlay:
        return &m_overlay.GetPlane();
    case PresentSource::Stretch:
        return &m_stretch.GetPlane();
    default:
        return nullptr;
    }
}

// The pointer leads into this object's own surfaces, so a later resize or clean-up changes what it
// shows; ask again for each paint.
const PixelPlane *GameBase::Present() const
{
    if (m_bScreenReady == 0)
        return nullptr;
    const PixelPlane *pPlane = GetSourcePlane(m_eSource);
    return pPlane != nullptr && !pPlane->IsEmpty() ? pPlane : nullptr;
}

Rect GameBase::GetScreenRect() const
{
    // Device size, not logical: the scaled picture fills the window.
    return Rect {0, 0, m_settings.nDeviceWidth, m_settings.nDeviceHeight};
}

// ---- renderer pass-throughs ----

void GameBase::SetFrameInterval(uint32_t dwMs)
{
    // The core gets the same value, so the two must be changed together through this method.
    m_dwFrameInterval = dwMs;
    m_core.SetFrameInterval(dwMs);
}

void GameBase::SetFullScreenInvalidate(uint32_t nFlag)
{
    m_pRenderer->SetFullScreenMode(nFlag);
}

void GameBase::InvalidateScreen()
{
    m_pRenderer->InvalidateAll();
}

void GameBase::SetViewCenter(int32_t x, int32_t y)
{
    m_pRenderer->SetViewCenter(x, y, 1);
}

void GameBase::GetViewInfo(int32_t (&view)[kViewWords]) const
{
    m_pRenderer->GetViewInfo(view);
}

namespace {

int32_t ViewWordOf(const ISceneRenderer &renderer, ViewWord eWord)
{
    // Zeroed first, so a word the renderer leaves unwritten reads as 0.
    int32_t view[kViewWords] {};
    renderer.GetViewInfo(view);
    return view[eWord];
}

}  // namespace

int32_t GameBase::GetWorldWidth() const
{
    return ViewWordOf(*m_pRenderer, kViewWorldWidth);
}

int32_t GameBase::GetWorldHeight() const
{
    return ViewWordOf(*m_pRenderer, kViewWorldHeight);
}

// Asks the renderer, not m_settings, since the two can differ: OnResize(20000, 600) stores 20000
// in the settings, but CreateBackBuffers returns early and gives the renderer no new size.
int32_t GameBase::GetScreenWidth() const
{
    return ViewWordOf(*m_pRenderer, kViewScreenWidth);
}

int32_t GameBase::GetScreenHeight() const
{
    return ViewWordOf(*m_pRenderer, kViewScreenHeight);
}

}  // namespace engine
