// The facade's widgets: button frames, push buttons, the button-frame reset,
// the shared text renderer's settings, timed popups and the statistics and
// screen-settings popups.
#include "engine/core/AdvancedButton.h"
#include "engine/core/ButtonFrame.h"
#include "engine/core/GameBase.h"
#include "engine/core/ImageEntity.h"
#include "engine/core/PlaneDrawing.h"
#include "engine/resource/ResourceManager.h"
#include "platform/GbkText.h"

#include <cstdio>
#include <cstring>

namespace engine {

namespace {

// Colours hold red in the low byte, as the red 0x0000FF in DrawFrameCost shows. This one is red
// 0x69, green 0xC0, blue 0x3F.
constexpr uint32_t kPopupBackground = 0x3FC069;
constexpr uint32_t kPopupTextColor = 0xFFFFFF;
constexpr uint32_t kPopupBorderColor = 0x000000;
constexpr uint32_t kPopupButtonFace = 0x2F7A3A;
constexpr int32_t kPopupBaseDepth = 10000;
constexpr uint32_t kPopupButtonLink = 0x1802F;
constexpr uint32_t kPopupDragCommand = kCommandLookBase + kEventLeftDrag;
// The statistics and screen-settings popups: an OK button, one second.
constexpr int32_t kInfoPopupWidth = 100;
// Only a starting size for the canvas: CreatePopup refits it to the text.
constexpr int32_t kInfoPopupHeight = 80;
constexpr uint32_t kInfoPopupDuration = 1000;
constexpr uint32_t kValueColor = 255;
constexpr uint32_t kLabelColor = 0xFFFFFF;

// Formats in two passes, first to measure and then to write, so no length limit is needed. An
// empty or failed result gives an empty string. The values must match the format exactly, which is
// why callers convert to int for %d.
std::string FormatGbk(const std::string &gbkFormat, auto... values)
{
    int nLength = std::snprintf(nullptr, 0, gbkFormat.c_str(), values...);
    if (nLength <= 0)
        return {};
    // The extra byte holds the terminator that snprintf writes; the resize below takes it off
    // again.
    std::string text(size_t(nLength) + 1, '\0');
    std::snprintf(text.data(), text.size(), gbkFormat.c_str(), values...);
    text.resize(size_t(nLength));
    return text;
}

// Counts too large for an int stop at the top instead of turning negative: 3000000000 becomes
// 2147483647.
int ToInt(uint64_t nValue)
{
    return static_cast<int>(std::min<uint64_t>(nValue, INT32_MAX));
}

}  // namespace

// ---- widgets ----

BUTTONFRAME *GameBase::CreateButtonFrame(int32_t nCount, const ButtonFrameLook *pLook)
{
    // The core owns the frame from here on, and the caller gets a plain pointer. Core, game and
    // control are attached before Init, and Setup comes last.
    BUTTONFRAME *pFrame = m_core.RegisterObject(std::make_unique<BUTTONFRAME>());
    pFrame->SetCore(&m_core);
    pFrame->SetGame(this);
    pFrame->TakeControl(m_core.NewControl());
    pFrame->Init();
    pFrame->Setup(nCount, pLook, 0);
    return pFrame;
}

PopupButton *GameBase::CreateAdvancedButton(uint32_t dwCommand, uint32_t dwTarget, int32_t x, int32_t y,
                                            int32_t nWidth, int32_t nHeight, uint32_t bVisible)
{
    PopupButton *pButton = m_core.RegisterObject(std::make_unique<PopupButton>());
    pButton->SetCore(&m_core);
    pButton->TakeControl(m_core.NewControl());
    pButton->Init();
    // CreateAt takes the target before the command, the reverse of this method's signature.
    pButton->CreateAt(dwTarget, dwCommand, 0, x, y, nWidth, nHeight, bVisible);
    return pButton;
}

// No matte is magenta: a back colour of 0 would darken the faded buttons.
void GameBase::ResetButtonFrame(BUTTONFRAME &frame)
{
    for (int32_t i = 0; i < frame.GetSlotCount(); ++i) {
        GameControl *pControl = frame.GetButton(i);
        GameEntity *pEntity = pControl != nullptr ? pControl->GetEntity() : nullptr;
        // Empty slots, unbound controls and entities that are not images are passed over, since
        // ImageEntity below applies to images only.
        if (pEntity == nullptr || pEntity->GetType() != kEntityImage)
            continue;
        ImageEntity(*pEntity).SetBackColor(kNoBackColor);
        pEntity->Refresh();
        pControl->Enable(1);
        // Posts the button's own leave command, as if the mouse had just left it, so that it
        // returns to its idle look. A button without a leave binding is left as it is.
        if (const EventBinding *pLeave = pControl->GetEvent(kEventLeave))
            m_core.PostBinding(*pLeave, 0);
    }
}

// Command 67 names its frame by registration id, as the deferred deletions
// do, so a frame destroyed before the drain is not found; 88 carries its
// text in an engine block.
uint32_t GameBase::RunWidgetCommand(const EngineMessage &message)
{
    // Everything that is not the reset command is treated as the text command below, so only those
    // two may be routed here. The reset returns 0, the text command 1.
    if (message.dwCommand == kCommandResetButtonFrame) {
        auto *pFrame = dynamic_cast<BUTTONFRAME *>(m_core.FindObject(static_cast<uint32_t>(message.param)));
        if (pFrame != nullptr)
            ResetButtonFrame(*pFrame);
        return 0;
    }
    const char *pszText = reinterpret_cast<const char *>(message.param);
    // The size is asked for before the text is read: param is only a number in the message, and a
    // size of 0 shows no popup.
    uint32_t dwSize = m_resources.GetMemResSize(pszText);
    if (dwSize != 0) {
        // strnlen keeps the read inside the block even if the text has no terminator.
        PopupText(std::string_view(pszText, strnlen(pszText, dwSize)), kPopupOkButton, kInfoPopupDuration,
                  kPopupCentred, kPopupCentred, kInfoPopupWidth, kInfoPopupHeight, 0, 0, 0);
    }
    return 1;
}

// ---- the shared text renderer ----

void GameBase::CreateDefaultFont()
{
    ITextRenderer &renderer = m_resources.GetTextRenderer();
    renderer.SetFont(20, 400, platform::Gbk(u8"宋体"), 0, 0);
    // The style is read after SetFont, changed in one field and written back whole, so the font
    // just set is kept.
    TextStyle style = renderer.GetStyle();
    style.nAutoWrap = 1;
    renderer.SetStyle(style);
}

void GameBase::SetFont(int32_t nSize, int32_t nWeight, const std::string &gbkFace)
{
    // This renderer is shared: the change also affects later popups and WriteTextOnPlane calls
    // that pass no renderer.
    m_resources.GetTextRenderer().SetFont(nSize, nWeight, gbkFace, 0, 0);
}

void GameBase::SetTextColor(uint32_t dwColor)
{
    m_resources.GetTextRenderer().SetColor(dwColor);
}

int32_t GameBase::GetFontSize()
{
    return m_resources.GetTextRenderer().GetStyle().nSize;
}

// "FCT:<frame cost>" in red at the top left of the overlay, in the
// overlay's own small font.
void GameBase::DrawFrameCost()
{
    // A renderer of its own keeps this small font and red colour out of the shared one.
    std::unique_ptr<ITextRenderer> pRenderer = GetPlaneDrawing().NewTextRenderer(m_resources.GetGlyphSource());
    pRenderer->SetFont(12, 400, "System", 0, 0);
    pRenderer->SetColor(0x0000FF);
    // Large enough: "FCT:" plus at most 11 characters for a 32-bit number and the terminator make
    // 16.
    char szText[32];
    std::snprintf(szText, sizeof szText, "FCT:%d", m_nFrameCost);
    pRenderer->Layout(m_overlay.GetPlane(), 0, 0, szText);
}

// ---- popups ----

uint32_t GameBase::PopupText(std::string_view gbkText, uint32_t dwFlags, uint32_t dwDuration, int32_t x, int32_t y,
                             int32_t nWidth, int32_t nHeight, uint32_t dwOkCommand, uint32_t dwCancelCommand,
                             uint32_t dwThirdWord)
{
    PopupRecord record;
    record.dwFlags = dwFlags;
    // The text ends at its first zero byte, if there is one, and is then limited to
    // kPopupTextBytes - 1 bytes. GBK characters can take two bytes, so a plain substr for the
    // limit could cut one in half.
    record.text = platform::GbkTruncate(gbkText.substr(0, gbkText.find('\0')), kPopupTextBytes - 1);
    record.dwOkCommand = dwOkCommand;
    record.dwCancelCommand = dwCancelCommand;
    record.dwThirdWord = dwThirdWord;
    record.nWidth = nWidth;
    record.nHeight = nHeight;
    record.dwDuration = dwDuration;
    // The position is that of the popup's centre, so half the logical size puts it in the middle:
    // a width of 800 gives x = 400.
    if (x == kPopupCentred)
        x = m_settings.nLogicalWidth / 2;
    if (y == kPopupCentred)
        y = m_settings.nLogicalHeight / 2;
    GameEntity *pPlane = CreatePlaneEntityUnnamed(kFocusLayer, x, y, nWidth, nHeight, kColorKeyMagenta);
    if (pPlane == nullptr)
        return 0;
    // A size no canvas can have would leave an empty entity behind.
    if (!PlaneEntity(*pPlane).HasCanvas()) {
        m_core.DeleteEntity(pPlane->GetId());
        return 0;
    }
    // CreatePopup finds the plane through this id, so it must be set before the call.
    record.dwEntityId = pPlane->GetId();
    CreatePopup(record);
    // Looked up again by id, since the pointer from before CreatePopup is not relied on
    // afterwards.
    pPlane = m_core.GetEntity(record.dwEntityId);
    if (pPlane == nullptr)
        return 0;
    // The low alpha is set before Show, so the popup never appears at full strength ahead of its
    // fade-in.
    pPlane->SetAlpha(0.1);
    pPlane->Show();
    pPlane->Refresh();
    FadePopup(*pPlane, record);
    return record.dwEntityId;
}

// The text decides the size: the canvas is fitted to it with one font size
// of room (two more for the buttons), and the entity takes the canvas size so
// the text is drawn unscaled.
void GameBase::CreatePopup(PopupRecord &record)
{
    GameEntity *pEntity = m_core.GetEntity(record.dwEntityId);
    if (pEntity == nullptr)
        return;
    // Advances a linear congruential generator by one step for each popup.
    m_dwPopupSeed = m_dwPopupSeed * kPopupSeedMultiplier + kPopupSeedIncrement;
    // The low bits of such a generator repeat quickly, so the bits from 16 up are used. The depth
    // falls between 10000 and 19999: a shifted value of 23456 leaves 3456 and gives 13456.
    pEntity->SetDepth(kPopupBaseDepth + static_cast<int32_t>((m_dwPopupSeed >> 16) % 10000));
    PlaneEntity plane(*pEntity);
    plane.SetTextRenderer(&m_resources.GetTextRenderer(), 1);
    // At least 1, so that the room and button sizes computed from it do not vanish or turn
    // negative.
    int32_t nFont = std::max(plane.GetStyle()->nSize, 1);
    plane.SizeToText(record.text);
    bool bButtons = (record.dwFlags & (kPopupOkButton | kPopupCancelButton)) != 0;
    // For a text 60 high and a font size of 20 the canvas becomes 80 high, or 120 with buttons.
    int32_t nCanvasHeight = plane.GetCanvasHeight() + nFont + (bButtons ? 2 * nFont : 0);
    plane.ResizeCanvas(plane.GetCanvasWidth(), nCanvasHeight);
    pEntity->SetSize(plane.GetCanvasWidth(), plane.GetCanvasHeight());
    // Painted in layers after the final resize: background, text, then the border on top. The key
    // is applied once everything is drawn.
    plane.SetBackground(kPopupBackground);
    plane.SetTextColor(kPopupTextColor);
    // Half of the extra font size goes above the text, and the rest stays below it.
    plane.DrawText(0, nFont / 2, record.text);
    plane.DrawBorder(kPopupBorderColor);
    plane.ApplyKey();
    GameControl *pControl = m_core.NewControl();
    m_core.BindControl(pControl, pEntity, kWidgetBindFlags);
    pControl->SetEvent(kEventLeftDrag, static_cast<int32_t>(kPopupDragCommand), 0, 0);
    if ((record.dwFlags & kPopupOkButton) != 0)
        CreatePopupButtons(record, *pEntity, nFont);
}

// Buttons sit in the two font sizes of room under the text, centred; a
// click posts the button's command and closes the popup.
void GameBase::CreatePopupButtons(const PopupRecord &record, GameEntity &plane, int32_t nFontSize)
{
    struct ButtonSpec {
        const char8_t *pszCaption;
        uint32_t dwCommand;
    };
    std::vector<ButtonSpec> buttons = {{u8"确定", record.dwOkCommand}};
    if ((record.dwFlags & kPopupCancelButton) != 0)
        buttons.push_back({u8"取消", record.dwCancelCommand});
    // A font size of 20 gives buttons of 60 by 30 with a gap of 10. Two of them form a row of 130,
    // so on a plane centred at x = 400 their centres lie at 365 and 435.
    int32_t nButtonWidth = 3 * nFontSize, nButtonHeight = nFontSize + nFontSize / 2;
    int32_t nGap = nFontSize / 2;
    int32_t nRowWidth = int32_t(buttons.size()) * nButtonWidth + (int32_t(buttons.size()) - 1) * nGap;
    int32_t x = plane.GetX() - nRowWidth / 2 + nButtonWidth / 2;
    // This is the button's centre. At font size 20 the button reaches from 35 to 5 above the
    // plane's bottom edge, inside the 40 reserved by CreatePopup.
    int32_t y = plane.GetBottom() - nFontSize;
    for (const ButtonSpec &spec : buttons) {
        // Each button posts its own command, but all go to the same target, the record's third
        // word.
        PopupButton *pButton =
            CreateAdvancedButton(spec.dwCommand, record.dwThirdWord, x, y, nButtonWidth, nButtonHeight, 1);
        // Advanced before the check below, so a button without a face leaves its place empty and
        // the next one does not move up.
        x += nButtonWidth + nGap;
        GameEntity *pFace = pButton->GetPlane();
        if (pFace == nullptr)
            continue;
        pButton->SetCloseOnClick(1);
        pButton->SetColorLook(kPopupButtonFace, 0);
        pButton->SetBorderColor(kPopupTextColor, 0);
        PlaneEntity(*pFace).SetTextColor(kPopupTextColor);
        pButton->SetCaptionFitted(platform::Gbk(spec.pszCaption), 0, 0, 1, 0);
        // Taken relative to the popup's own depth, which is random, so that a button sorts
        // directly next to its own popup.
        pFace->SetDepth(plane.GetDepth() + 1);
        pFace->Refresh();
        m_core.AddChild(plane.GetId(), pFace->GetId(), kPopupButtonLink);
    }
}

// A plain popup fades in, then out by a step that fits its duration, and is
// deleted. One with buttons fades in and stays until a button closes it.
void GameBase::FadePopup(GameEntity &plane, const PopupRecord &record)
{
    int32_t nStep = static_cast<int32_t>(m_core.GetFrameInterval());
    // The OK button decides that the popup stays: there is no fade-out, and the duration is not
    // read.
    if ((record.dwFlags & kPopupOkButton) != 0) {
        FadeEntityTo(&plane, 0.1, 1.0, 0, nStep, 0, 0, 0, 0);
        return;
    }
    // The step is held between -0.1 and -0.01. A duration of 1000 gives -0.1, 5000 gives -0.02 and
    // 10000 gives -0.01, so the formula meets the fixed values at both ends.
    double dFadeOut = -0.01;
    if (record.dwDuration < 1000)
        dFadeOut = -0.1;
    else if (record.dwDuration <= 10000)
        dFadeOut = -100.0 / record.dwDuration;
    // Both fades carry this one new key, which ties the fade-out to the fade-in before it. The
    // fade-out's flag of 1 has the popup deleted at the end.
    uint32_t dwKey = NewEventId();
    FadeEntityTo(&plane, 0.1, 1.0, dwKey, nStep, 0, 0, 0, 0);
    FadeEntityTo(&plane, dFadeOut, 0.0, dwKey, nStep, 0, 0, 1, 0);
}

void GameBase::ShowSystemStats()
{
    // Switches to the value colour, prints the number, then returns to the label colour for the
    // next line. A count of 12 gives "<color=255>12<color=16777215;break>".
    static const std::string value = "<color=%d>%d<color=%d;break>";
    // Gives null when no script host is set, and both script counts then read 0.
    const auto *pScripts = dynamic_cast<const IScriptHost *>(m_resources.GetScriptHost());
    const struct {
        const char8_t *pszLabel;
        int nValue;
    } lines[] = {
        {u8"实体：", ToInt(m_core.GetEntityCount())},
        {u8"控件：", ToInt(m_core.GetControlCount())},
        {u8"动画申请：", ToInt(m_core.CountRequests())},
        {u8"资源：", ToInt(m_resources.GetRecordCount())},
        {u8"调色板：", ToInt(m_resources.GetPaletteCount())},
        {u8"核心类：", ToInt(m_core.CountCoreObjects())},
        {u8"系统内存：", ToInt(m_resources.GetMemResBytes())},
        {u8"消息：", ToInt(m_core.CountMessages())},
        {u8"音效：", ToInt(m_resources.GetSampleCount())},
        {u8"加载脚本：", pScripts != nullptr ? ToInt(pScripts->GetLoadedScriptCount()) : 0},
        {u8"运行脚本：", pScripts != nullptr ? ToInt(pScripts->GetRunningScriptCount()) : 0},
    };
    std::string text = "<rightmargin=20;leftmargin=20>";
    // The counts were all taken before the popup is made, so its own entities and controls are not
    // among them.
    for (const auto &line : lines)
        text += " " + platform::Gbk(line.pszLabel) + FormatGbk(value, int(kValueColor), line.nValue, int(kLabelColor));
    PopupText(text, kPopupOkButton, kInfoPopupDuration, kPopupCentred, kPopupCentred, kInfoPopupWidth,
              kInfoPopupHeight, 0, 0, 0);
}

void GameBase::ShowScreenSettings()
{
    // Written in a different markup from the statistics: /c sets the colour and /n ends the line.
    static const std::string value = "/c(%d)%d/c(%d)/n";
    const struct {
        const char8_t *pszLabel;
        int nValue;
        const char *pszSeparator;
    } lines[] = {
        {u8"屏幕逻辑宽度:", m_settings.nLogicalWidth, ""},
        {u8"屏幕逻辑高度:", m_settings.nLogicalHeight, " "},
        {u8"屏幕设备宽度:", m_settings.nDeviceWidth, "\t"},
        {u8"屏幕设备高度:", m_settings.nDeviceHeight, " "},
        {u8"鼠标移动速度:", m_settings.nMouseSpeed, " "},
    };
    std::string text;
    // The separator goes in front of its own label, after the line end of the entry before; the
    // first entry has none.
    for (const auto &line : lines)
        text += line.pszSeparator + platform::Gbk(line.pszLabel) +
                FormatGbk(value, int(kValueColor), line.nValue, int(kLabelColor));
    PopupText(text, kPopupOkButton, kInfoPopupDuration, kPopupCentred, kPopupCentred, kInfoPopupWidth,
              kInfoPopupHeight, 0, 0, 0);
}

}  // namespace engine
