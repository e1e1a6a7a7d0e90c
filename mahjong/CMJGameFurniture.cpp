// The furniture around the tiles: where the toolbar, bars and buttons go,
// the system bar's folding, the note board, the see-cards request, the
// screenshot, the hand sort sweep, the waiting text, the seat plates and
// their status icons.
#include "mahjong/CMJGame.h"

#include "mahjong/IMJGameHost.h"
#include "mahjong/IMainTableView.h"
#include "mahjong/PlateCaption.h"
#include "mahjong/TablePlacement.h"
#include "mahjong/rules/CGameRule.h"

#include "engine/core/ButtonFrame.h"
#include "engine/core/GameControl.h"
#include "engine/core/GameEntity.h"
#include "engine/core/ImageEntity.h"
#include "engine/core/ParticleEntity.h"
#include "engine/core/PlaneEntity.h"
#include "net/CMJGameConnection.h"
#include "platform/GbkText.h"
#include "platform/qt/ScreenCapture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

using engine::kNoBackColor;
constexpr int32_t kOperateBarChiSlot = 4;
constexpr int32_t kSystemBarTopY = 16;  // half the toolbar frame height 25, plus 4
constexpr uint32_t kBarStyleBits = engine::kFrameHoverFade | engine::kFrameSyncOn14;
constexpr int32_t kToolbarFromBottom = 12;
constexpr int32_t kToolbarFromRight = 25;
constexpr int32_t kBarMoveSpeed = 50;
constexpr int32_t kBarMoveStepMs = 30;
constexpr uint32_t kCmdSystemBarFolded = 210041;
constexpr int32_t kCmdSystemBarEnter = 210050;
constexpr int32_t kCmdSystemBarLeave = 210051;
constexpr double kNoteAlpha = 0.8;
constexpr double kNoteFadeStep = 0.15;
constexpr uint32_t kNoteTextColor = 0xFF0000;
constexpr int32_t kSoundSeeCards = 29010;
constexpr uint32_t kSoundSeeCardsFlags = 5;
constexpr uint32_t kSeeCardsTimerMs = 15000;
constexpr uint32_t kSeeCardsLineColor = 0x2C5858;
constexpr int kScreenshotQuality = 75;
constexpr uint32_t kScreenshotLineColor = 0xFF0000;
constexpr int32_t kSoundSort = 29108;
constexpr uint32_t kSoundSortFlags = 17;
constexpr uint32_t kCmdSortFinished = 210058;
constexpr double kSortSpeed = 3.0;
constexpr double kSortGrowth = 0.3;
constexpr int32_t kWaitingFontSize = 30;
constexpr int32_t kWaitingFontWeight = 400;
constexpr int32_t kWaitingLayer = 4;
// The waiting text's plane is created this far off the screen, so it stays out of sight until it
// has been drawn on and moved into place.
constexpr int32_t kWaitingPark = -10000;
constexpr int32_t kPlateWidth = 200;
constexpr int32_t kPlateHeight = 50;
constexpr uint32_t kPlateHighlightColor = 0x00FFFF;
constexpr uint32_t kPlateTextColor = 0xFFFFFF;
constexpr int32_t kMarkerGap = 35;

// What keeps a seat's picture from the pane's edges and from the tiles.
constexpr int32_t kTableItemGap = 2;

int32_t CentreX(const engine::Rect &r) { return (r.nLeft + r.nRight) / 2; }
int32_t CentreY(const engine::Rect &r) { return (r.nTop + r.nBottom) / 2; }

}  // namespace

// ---- toolbar and bars ----

void CMJGame::LayoutToolbar()
{
    // With a height of 700 the start button goes to y 600, six sevenths of the way down, in the
    // middle of the screen's width.
    const int32_t w = GetScreenWidth(), h = GetScreenHeight();
    if (engine::GameControl *pStart = m_buttons[kBtnStart])
        MoveEntity(pStart->GetEntity(), w / 2, 6 * h / 7);
    if (engine::GameControl *pSee = m_buttons[kBtnSeeCards])
        MoveEntity(pSee->GetEntity(), 40, h - 11);
    LayoutOperateBar();
    // An onlooker gets the start, see-cards and operate bar positions only. The system bar, its
    // unfolded flag and the tool buttons are left as they were.
    if (IsOnlooker())
        return;
    // Place comes before fold: on a small screen the fold takes its y from where the bar stands
    // now, so a stale place would keep the bar at the old height. After any layout for a player
    // the bar counts as folded.
    PlaceSystemBar();
    FoldSystemBar();
    const int32_t tw = GetTableWidth();
    // The tools are placed 51 apart, counted back from the table's right edge and not the
    // screen's. On a table 1000 wide the screenshot button is at 975 and auto play at 1000 - 25 -
    // 204 = 771.
    const std::pair<SceneButton, int32_t> kTools[] = {
        {kBtnAutoPlay, 204}, {kBtnMusic, 153}, {kBtnSkin, 102}, {kBtnSort, 51}, {kBtnScreenshot, 0}};
    for (const auto &[e, nFromRight] : kTools) {
        if (m_buttons[e] != nullptr)
            MoveEntity(m_buttons[e]->GetEntity(), tw - kToolbarFromRight - nFromRight, h - kToolbarFromBottom);
    }
}

int32_t CMJGame::GetButtonFrameHeight() const
{
    return m_metrics[kMetricToolHeight];
}

// Sets the bar to five buttons when the rule's state word 28 is non-zero and to four otherwise,
// then places it. Without a rule object there is no chi button. Placing comes last because it
// reads the bar's width.
void CMJGame::LayoutOperateBar()
{
    if (m_pOperateBar == nullptr)
        return;
    const CGameRule *pRule = GetGameRule();
    const bool bChi = pRule != nullptr && pRule->GetStateWord28() != 0;
    // The count must be raised before the chi button is handed over, since slot 4 is the fifth one
    // and lies outside a bar of four.
    m_pOperateBar->SetButtonCount(bChi ? kOperateBarChiSlot + 1 : kOperateBarChiSlot, &m_operateLook, 0);
    if (bChi)
        m_pOperateBar->OnButton(kOperateBarChiSlot, m_buttons[kBtnChi]);
    else if (m_buttons[kBtnChi] != nullptr)
        ShowEntity(m_buttons[kBtnChi]->GetEntity(), 0);

    PlaceOperateBar();
}

// Both bars take their height from this. On a screen 768 high with the own hand starting at 680 it
// gives 88.
int32_t CMJGame::GetHeightBelowOwnHand() const
{
    // The world keeps the pane's size at the table's start, while the own
    // hand is laid out for the pane as it is now: measured from the world,
    // a lower pane put whatever stands above the hand that much too high.
    return GetScreenHeight() - GetSeatRect(kOwnSeat).nTop;
}

// Works out the place of the bar's centre, which is why half its width is taken off or added
// wherever an edge matters. It must run again whenever the bar's width, the pane or the seats
// change.
void CMJGame::PlaceOperateBar()
{
    if (m_pOperateBar == nullptr)
        return;
    const int32_t w = GetScreenWidth(), h = GetScreenHeight();
    const int32_t nBelowHand = GetHeightBelowOwnHand();
    const engine::Rect right = GetSeatRect(2);
    // On a small screen a player's bar moves left by the height below the
    // own hand; elsewhere the bar only keeps clear of the right-hand seat.
    const int32_t nOffset = !IsOnlooker() && GetRuleHost().IsSmallScreen() ? nBelowHand : 0;
    // On a screen 1024 wide, with a bar of 200 and a right-hand seat 60 wide, x is 1024 - 100 - 60
    // - 20 = 844, so the bar ends at 944. If that seat began at 900, the check below would pull x
    // back to 800. An empty seat rectangle takes nothing off here and skips that check.
    int32_t x = w - m_pOperateBar->GetWidth() / 2 - (right.nRight - right.nLeft) - 20 - nOffset;
    // A right-hand seat that does not reach the screen's edge still keeps
    // the bar to its left.
    if (right.nRight > right.nLeft && x + m_pOperateBar->GetWidth() / 2 > right.nLeft)
        x = right.nLeft - m_pOperateBar->GetWidth() / 2;
    // The screen height cancels out, so the bar's centre ends up 30 above the top of the own hand:
    // 768 - 88 - 30 = 650 for a hand that starts at 680.
    const int32_t y = h - nBelowHand - 20 - 10;
    MoveEntity(m_pOperateBar->GetFrameEntity(), x, y);
}

// Puts the bar at its resting place at once, without a slide. A small screen gets it folded at the
// left just above the own hand, with commands for the mouse entering and leaving; a larger one
// gets it whole at the table's top right.
void CMJGame::PlaceSystemBar()
{
    engine::GameEntity *pBar = m_pSystemBar != nullptr ? m_pSystemBar->GetFrameEntity() : nullptr;
    if (pBar == nullptr)
        return;
    const int32_t nHalfWidth = m_pSystemBar->GetWidth() / 2;
    if (GetRuleHost().IsSmallScreen()) {
        // Folded, the bar rests at the left edge showing only its right end.
        const int32_t nEnd = m_systemBarImages.size() > 1 ? m_systemBarImages[1].nWidth : 0;
        // The x is that of the centre: a bar 300 wide with an end of 20 goes to -130, so its right
        // edge is at 20. FoldSystemBar uses the same sum, and the two must stay equal or the bar
        // would shift right after a layout. The y puts the bar's lower edge at the top of the own
        // hand.
        MoveEntity(pBar, nEnd - nHalfWidth,
                   GetScreenHeight() - m_pSystemBar->GetHeight() / 2 - GetHeightBelowOwnHand());
        m_pSystemBar->SetEvent(engine::kEventEnter, kCmdSystemBarEnter, uint32_t {0});
        m_pSystemBar->SetEvent(engine::kEventLeave, kCmdSystemBarLeave, uint32_t {0});
        return;
    }
    // Half the width back from the table's edge brings the bar's right edge level with it.
    MoveEntity(pBar, GetTableWidth() - nHalfWidth, kSystemBarTopY);
    m_pSystemBar->SetStyle(kBarStyleBits);
}

// Slides the bar to the left on a small screen. On a larger one nothing moves and only the flag
// changes.
void CMJGame::FoldSystemBar()
{
    engine::GameEntity *pBar = m_pSystemBar != nullptr ? m_pSystemBar->GetFrameEntity() : nullptr;
    if (pBar != nullptr && GetRuleHost().IsSmallScreen()) {
        // This is the folded x from PlaceSystemBar, while y is kept from the bar itself. The fold
        // passes a command along with the move, where the unfold passes an empty one.
        const int32_t nEnd = m_systemBarImages.size() > 1 ? m_systemBarImages[1].nWidth : 0;
        // Moving without a chain key stops the bar's running moves first.
        MoveEntityTo(pBar, 0, nEnd - m_pSystemBar->GetWidth() / 2, pBar->GetY(), kBarMoveSpeed, 0, 0, 0.0,
                     kBarMoveStepMs, {kCmdSystemBarFolded, 0, 0}, 0);
    }
    // The flag is cleared as the slide starts, not when it ends, and also when there is no bar or
    // nothing to slide.
    m_bSystemBarUnfolded = 0;
}

// The counterpart of FoldSystemBar. Starting it during a fold is fine for the flag, since both set
// it at once and the later call wins.
void CMJGame::UnfoldSystemBar()
{
    engine::GameEntity *pBar = m_pSystemBar != nullptr ? m_pSystemBar->GetFrameEntity() : nullptr;
    if (pBar != nullptr && GetRuleHost().IsSmallScreen()) {
        // Half the width as centre brings the left edge to 0: a bar 300 wide then covers 0 to 300.
        // The arrow is hidden as the slide begins, without waiting for its end.
        MoveEntityTo(pBar, 0, m_pSystemBar->GetWidth() / 2, pBar->GetY(), kBarMoveSpeed, 0, 0, 0.0, kBarMoveStepMs,
                     {}, 0);
        ShowEntity(m_pArrow, 0);
    } else if (pBar != nullptr) {
        // A larger screen has no folded place, so the bar is simply shown where PlaceSystemBar put
        // it.
        ShowEntity(pBar, 1);
    }
    m_bSystemBarUnfolded = 1;
}

// ---- note board, see cards, screenshot, sort ----

void CMJGame::ShowNoteBoard(const std::string &gbkText)
{
    if (m_pNoteBoard == nullptr)
        return;
    // The opacity goes to zero before the board is shown. In the other order it would appear for a
    // moment at the strength left from its last fade, with its old text.
    m_pNoteBoard->SetAlpha(0.0);
    ShowEntity(m_pNoteBoard, 1);
    const engine::EnginePoint mouse = GetMousePos();
    const int32_t bw = m_pNoteBoard->GetWidth(), bh = m_pNoteBoard->GetHeight();
    // The board's centre goes half its height above the mouse, so its lower edge is level with the
    // pointer and the text is not covered.
    MoveEntity(m_pNoteBoard, mouse.x, mouse.y - bh / 2);
    const engine::ImageRef note = GetFrameRef(m_imageIds[kImgNote], 0);
    // The picture has to be drawn before the text, which it would otherwise paint over.
    DrawImageOnPlaneAt(m_pNoteBoard->GetId(), 0, 0, 0, 0, note.dwResourceId, note.nSourceX, note.nSourceY, note.nWidth,
                       note.nHeight, 0.0, 1.0);
    SetTextColor(kNoteTextColor);
    // The text starts a quarter in from the left and from the top: at 50, 25 on a board of 200 by
    // 100.
    int32_t x = bw / 4;
    WriteTextOnPlane(m_pNoteBoard->GetId(), x, bh / 4, gbkText, nullptr);
    m_pNoteBoard->Refresh();
    // The fade starts last, once picture and text are on the board, and stops short of full
    // strength so that the table shows through.
    FadeEntityTo(m_pNoteBoard, kNoteFadeStep, kNoteAlpha, 0, 0, 0, 0, 0, 0);
}

// Goes ahead only for an onlooker whose view of the own seat is still face down while a hand is
// running; otherwise it returns without sound or message.
void CMJGame::RequestSeeCards()
{
    const CGameRule *pRule = GetGameRule();
    // Position 1 stands for the whole hand. Position 0 is the drawn tile's place and may be empty,
    // while RestoreHands fills from 1 when nothing is drawn.
    const MJTile *pShown = GetHandTile(kOwnSeat, 1);
    if (!IsOnlooker() || pShown == nullptr || pShown->nFace != kFaceHidden || pRule == nullptr ||
        !pRule->IsHandRunning())
        return;
    PlayResourceSound(kSoundSeeCards, kSoundSeeCardsFlags);
    if (IMainTableView *pView = GetMainTableView())
        pView->SetTimer(7, kSeeCardsTimerMs);
    // The checks above keep passing until the tile's face changes, so it is the disabled button
    // that holds back a repeated request.
    EnableImageButton(m_buttons[kBtnSeeCards], false);
    IMJGameHost *pHost = GetGameHost();
    if (pHost == nullptr)
        return;
    if (CMJGameConnection *pConnection = pHost->GetConnection())
        pConnection->RequestLookAtTiles();
    char line[256];
    // The colour tag takes a decimal number, so 0x2C5858 is written as 2906200. The format is
    // converted to GBK before it is filled in; GBK's second bytes begin at 0x40 and cannot be
    // taken for a percent sign. A long name is cut at the buffer's end.
    std::snprintf(line, sizeof(line), platform::Gbk(u8" <c=%d>请求%s给我看牌\r\n").c_str(),
                  static_cast<int>(kSeeCardsLineColor),
                  pHost->GetSeatDisplayName(GetRuleHost().GetMyChair()).c_str());
    AddChatLine(line);
}

// Returns the time by value and uses localtime_r, so no shared static buffer is involved. The
// structure starts zeroed, so a failed conversion leaves plain zeros.
std::tm CMJGame::ReadLocalTime() const
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return local;
}

// Builds the file name, makes sure the folder is there, captures, and reports the path in the
// chat. Without a host there is neither a name nor a folder, so nothing happens.
void CMJGame::SaveScreenshot()
{
    IMJGameHost *pHost = GetGameHost();
    if (pHost == nullptr)
        return;
    const std::tm t = ReadLocalTime();
    char name[160];
    // Month and day are packed into one number and the time into another, without leading zeros:
    // the fifth day of the third month gives 305, and 09:07:02 gives 90702.
    std::snprintf(name, sizeof(name), "%s_%d_%d%d_%d", pHost->GetShortName().c_str(),
                  static_cast<int>(pHost->GetMyUserId()), t.tm_year + 1900, (t.tm_mon + 1) * 100 + t.tm_mday,
                  t.tm_hour * 10000 + t.tm_min * 100 + t.tm_sec);
    // The folder is made when missing; a failure shows when the file
    // cannot be opened.
    const std::string dir = pHost->GetProgramDir() + "temp";
    // EEXIST is the normal case from the second screenshot on. Other errors are logged and the
    // capture is still tried.
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
        WriteTableLog("mkdir " + platform::Utf8ToGbk(dir) + " failed");
    // The folder is created under its unconverted name, while the capture, the log and the chat
    // line get GBK text.
    const std::string path = platform::Utf8ToGbk(dir) + "/" + name + ".jpg";
    // A failed capture has shown its own box; a saved path is only
    // reported when the file was written.
    if (!CaptureScreenToJpeg(path, kScreenshotQuality))
        return;
    char line[512];
    std::snprintf(line, sizeof(line), platform::Gbk(u8"<c=255>[系统]：<c=%d>游戏截图已保存到%s\r\n").c_str(),
                  static_cast<int>(kScreenshotLineColor), path.c_str());
    AddChatLine(line);
}

// Starts the sweep of the pointing hand over the own tiles. No tile record is changed here; the
// move carries kCmdSortFinished as its command.
void CMJGame::SortHand()
{
    // A pending hand event means that a sweep is still under way. A set clock field or a disabled
    // tile also keeps the hand from being sorted.
    if (IsEventPending(m_dwHandEvent) != 0 || GetClockField() != kFieldNone || HasDisabledTile())
        return;
    PlayResourceSound(kSoundSort, kSoundSortFlags);
    const int32_t tw = m_metrics[kMetricLargeWidth], th = m_metrics[kMetricLargeHeight];
    if (m_pPointingHand == nullptr)
        return;
    m_pPointingHand->SetSize(3 * tw, th);
    ShowEntity(m_pPointingHand, 1);
    const int32_t nLast = GetLastHandTile(kOwnSeat);
    if (nLast < 0)
        return;
    const engine::Rect area = GetSeatRect(kOwnSeat);
    // The tile may be dereferenced because a negative index has returned above.
    const MJTile &last = *GetHandTile(kOwnSeat, nLast);
    // Tile places are relative to the seat's area, so the area's corner is added here and in both
    // x sums to get table positions.
    const int32_t y = last.nY + area.nTop + th / 4;
    m_pPointingHand->SetAlpha(1.0);
    MoveEntity(m_pPointingHand, last.nX + area.nLeft + tw, y);
    for (engine::GameEntity *pEmitter : m_emitters) {
        if (pEmitter == nullptr)
            continue;
        // The emission grows with the hand: a last index of 13 gives 52. The wrapper is a
        // temporary, and the setting acts on the entity behind it.
        engine::ParticleEntity(*pEmitter).SetEmission(static_cast<uint32_t>(4 * nLast), 10, nullptr);
        StartParticles(pEmitter, 0, 0, 0, 0);
    }
    // The hand sweeps from the last tile to the first; its event stays
    // pending until the sweep ends, which holds back a second press.
    MoveEntityTo(m_pPointingHand, m_dwHandEvent, GetHandTile(kOwnSeat, 0)->nX + area.nLeft, y, kSortSpeed, 0, 0,
                 kSortGrowth, 0, {kCmdSortFinished, 0, 0}, 0);
}

// ---- waiting text, seat plates and statuses ----

void CMJGame::ShowWaitingScreen()
{
    const std::string text = platform::Gbk(u8"请耐心等候系统分桌。。。");
    // A GBK character here takes two bytes and is as wide as the font size, so bytes times size
    // over two is the width: 12 characters are 24 bytes and give 360. This holds only while the
    // font set below has the same size.
    const int32_t nWidth = static_cast<int32_t>(text.size()) * kWaitingFontSize / 2;
    engine::GameEntity *pPlane =
        CreatePlaneEntity(kWaitingLayer, kWaitingPark, kWaitingPark, nWidth, kWaitingFontSize, kNoBackColor, "");
    if (pPlane == nullptr)
        return;
    engine::PlaneEntity plane(*pPlane);
    plane.SetTextColor(0xFFFFFF);
    // The font must be chosen before the text is drawn, as the plane's size was worked out for it.
    plane.SetFont(kWaitingFontSize, kWaitingFontWeight, platform::Gbk(u8"宋体"));
    plane.DrawText(0, 0, text);
    ShowEntity(pPlane, 1);
    MoveEntity(pPlane, GetScreenWidth() / 2, 3 * GetScreenHeight() / 4);
    pPlane->Refresh();
    AddTransientEntity(pPlane->GetId());
}

// Gives the point 35 from the middle of the seat's edge that faces the table's centre. A left seat
// whose right edge is at 60 has its marker at x 95.
engine::EnginePoint CMJGame::GetSeatMarkerPosition(int32_t nSeat) const
{
    const engine::Rect r = GetSeatRect(nSeat);
    switch (nSeat) {
    case 0: return {r.nRight + kMarkerGap, CentreY(r)};
    case 1: return {CentreX(r), r.nBottom + kMarkerGap};
    case 2: return {r.nLeft - kMarkerGap, CentreY(r)};
    default: return {CentreX(r), r.nTop - kMarkerGap};
    }
}

engine::Rect CMJGame::GetTableBounds() const
{
    return {0, 0, GetTableWidth(), GetTableHeight()};
}

// Collects what must not be covered: the centre and five areas for each of four seats, 21
// rectangles in all. A new kind of tile area has to be added here, or plates may be put over it.
std::vector<engine::Rect> CMJGame::GetTileAreas() const
{
    std::vector<engine::Rect> areas = {GetCentreRect()};
    for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat) {
        areas.push_back(GetSeatRect(nSeat));
        areas.push_back(GetWallSideRect(nSeat));
        areas.push_back(GetDiscardArea(nSeat));
        areas.push_back(GetFlowerArea(nSeat));
        areas.push_back(GetCurrentTileRect(nSeat));
    }
    return areas;
}

// Looks for a place for the wanted rectangle inside the table and off the tiles. The extra
// obstacles count for this one call. The areas are worked out afresh, so the answer follows the
// present layout.
engine::Rect CMJGame::KeepOnTable(const engine::Rect &wanted, std::span<const engine::Rect> extra) const
{
    std::vector<engine::Rect> obstacles = GetTileAreas();
    obstacles.insert(obstacles.end(), extra.begin(), extra.end());
    return TablePlacement::PlaceClear(wanted, GetTableBounds(), obstacles, kTableItemGap);
}

engine::Rect CMJGame::GetWinEffectRect(int32_t nSeat) const
{
    return nSeat >= 0 && nSeat < kSeatCount ? m_winEffects[static_cast<size_t>(nSeat)] : engine::Rect {};
}

// Gives the room for a seat's name. The wanted centre is 5 inside the seat's inner edge on a small
// screen and 25 beyond its outer edge otherwise; KeepOnTable has the last word.
engine::Rect CMJGame::GetPlateTextRect(int32_t nSeat, int32_t nTextWidth, int32_t nFontSize) const
{
    const engine::Rect r = GetSeatRect(nSeat);
    const bool bSmall = GetRuleHost().IsSmallScreen();
    engine::EnginePoint at;
    switch (nSeat) {
    case 0: at = {bSmall ? r.nRight + 5 : r.nLeft - 25, CentreY(r)}; break;
    case 1: at = {CentreX(r), bSmall ? r.nBottom + 5 : r.nTop - 25}; break;
    case 2: at = {bSmall ? r.nLeft - 5 : r.nRight + 25, CentreY(r)}; break;
    default: at = {CentreX(r), bSmall ? r.nTop - 5 : r.nBottom + 25}; break;
    }
    // The side plates stand on end: their text runs along the seat.
    const bool bUpright = nSeat == 0 || nSeat == 2;
    // A text 80 long in size 16 takes 16 by 80 at a side seat and 80 by 16 at the top or bottom.
    // On a small screen its box reaches over the seat's edge: centred on 65 beside an edge at 60
    // it covers 57 to 73, which is left to KeepOnTable to clear.
    const int32_t w = bUpright ? nFontSize : nTextWidth;
    const int32_t h = bUpright ? nTextWidth : nFontSize;
    // An empty caption needs no room, so the bare anchor is returned and no search is made.
    if (w <= 0 || h <= 0)
        return {at.x, at.y, at.x, at.y};
    return KeepOnTable(engine::RectAround(at, w, h));
}

// Redraws the plate from the host's caption and also refreshes the seat's status icons. A seat out
// of range or without a plate is passed over, icons included.
void CMJGame::ShowSeatText(int32_t nSeat)
{
    if (nSeat < 0 || nSeat >= kSeatCount)
        return;
    engine::GameEntity *pPlate = m_seatPlates[static_cast<size_t>(nSeat)];
    if (pPlate == nullptr)
        return;
    engine::PlaneEntity plane(*pPlate);
    plane.Clear();
    std::string caption;
    bool bHighlight = false;
    IMJGameHost *pHost = GetGameHost();
    // A refused caption may have been partly written, so it is emptied. The plate then goes on as
    // a blank one, which removes an old name.
    if (pHost == nullptr || !pHost->GetSeatCaption(nSeat, caption, bHighlight))
        caption.clear();
    const int32_t nSize = GetFontSize();
    SetTextColor(bHighlight ? kPlateHighlightColor : kPlateTextColor);
    // A name longer than the plate would wrap, its second line onto the
    // seat's hand: it stays on one line, cut with "…".
    const PlateCaption plate = FitPlateCaption(caption, nSize, kPlateWidth);
    const int32_t nTextWidth = plate.nWidth;
    // The text is centred on the plate: 80 wide starts at 100 - 40 = 60. Since the plate's centre
    // is later put on the centre of the text's rectangle, the drawn text falls into the room found
    // for it.
    int32_t x = kPlateWidth / 2 - nTextWidth / 2;
    WriteTextOnPlane(pPlate->GetId(), x, kPlateHeight / 2 - nSize / 2, plate.strText, nullptr);
    // The plate is a clear plane: only its text needs the room.
    const engine::Rect text = GetPlateTextRect(nSeat, nTextWidth, nSize);
    MoveEntity(pPlate, CentreX(text), CentreY(text));
    RefreshSeatStatusIcons(nSeat);
    ShowEntity(pPlate, 1);
    pPlate->Refresh();
}

void CMJGame::ShowSeatWinds()
{
    const CGameRule *pRule = GetGameRule();
    // Without a rule object the seat is -1 and the markers are left as they were.
    const int32_t nBanker = pRule != nullptr ? ChairToSeat(pRule->GetBankerChair()) : -1;
    if (nBanker < 0 || nBanker >= kSeatCount)
        return;
    // Marker i is east, south, west, north: the banker, then the seats that
    // play after him.
    for (int32_t i = 0; i < kSeatCount; ++i) {
        engine::GameEntity *pMarker = m_windMarkers[static_cast<size_t>(i)];
        if (pMarker == nullptr)
            continue;
        // Play goes round in falling seat numbers: with the banker at seat 1 the markers go to 1,
        // 0, 3 and 2. Adding the seat count first keeps the remainder from turning negative.
        const engine::EnginePoint at = GetSeatMarkerPosition((nBanker + kSeatCount - i) % kSeatCount);
        MoveEntity(pMarker, at.x, at.y);
        ShowEntity(pMarker, 1);
        pMarker->Refresh();
    }
}

// Outside the table the answer is 0, the same as for an empty slot.
int32_t CMJGame::GetSeatStatusWord(int32_t nSeat, int32_t i) const
{
    if (nSeat < 0 || nSeat >= kSeatCount || i < 0 || i >= kStatusIconsPerSeat)
        return 0;
    return m_statusWords[static_cast<size_t>(nSeat)][static_cast<size_t>(i)];
}

// Closes the gaps in the seat's codes, then makes the icons match them. Returns how many icons are
// shown, which is less than the number of codes when one has no picture or no entity.
int32_t CMJGame::RefreshSeatStatusIcons(int32_t nSeat)
{
    if (nSeat < 0 || nSeat >= kSeatCount)
        return 0;
    auto &words = m_statusWords[static_cast<size_t>(nSeat)];
    // This reorders the stored words themselves, not a copy: 0, 5 becomes 5, 0. The stable form
    // keeps the codes in the order they came. Codes without a picture are not zero, so they keep
    // their slot and leave a gap.
    std::stable_partition(words.begin(), words.end(), [](int32_t nCode) { return nCode != 0; });
    int32_t nShown = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        engine::GameEntity *pIcon = m_statusIcons[static_cast<size_t>(nSeat)][i];
        if (pIcon == nullptr)
            continue;
        const int32_t nCode = words[i];
        // A code outside the status table has no picture: it shows nothing.
        if (nCode <= 0 || nCode >= static_cast<int32_t>(kStatusEntries)) {
            ShowEntity(pIcon, 0);
        } else {
            const engine::ImageRef &image = m_seatStatus[static_cast<size_t>(nCode)].image;
            engine::ImageEntity(*pIcon).Create(image.dwResourceId, image.nSourceX, image.nSourceY, image.nWidth,
                                               image.nHeight, 0, kNoBackColor);
            ShowEntity(pIcon, 1);
            ++nShown;
        }
        pIcon->Refresh();
    }
    return nShown;
}

void CMJGame::SetSeatStatus(int32_t nSeat, int32_t nCode)
{
    if (nSeat < 0 || nSeat >= kSeatCount)
        return;
    // The new code goes into the last slot and the refresh moves it up behind the others. With two
    // slots, 5, 0 and a new 7 give 5, 7; a further 9 replaces the 7. A zero empties just the last
    // slot.
    m_statusWords[static_cast<size_t>(nSeat)][kStatusIconsPerSeat - 1] = nCode;
    RefreshSeatStatusIcons(nSeat);
}

void CMJGame::ClearPendingOperation()
{
    for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat) {
        // Zeroing the words does not touch the pictures; the refresh that follows is what hides
        // them.
        m_statusWords[static_cast<size_t>(nSeat)] = {};
        RefreshSeatStatusIcons(nSeat);
    }
    m_bClockHandMoved = 0;
}
