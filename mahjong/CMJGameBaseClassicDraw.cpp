// The classic drawn table: every row painted from the skin's bitmaps into a
// painter over the table view, partial repaints through a back buffer, the
// clock, the blocking dice and the blocking deal.
#include "mahjong/CMJGameBase.h"

#include "mahjong/IClassicTableHost.h"
#include "mahjong/rules/CGameRule.h"
#include "platform/GbkText.h"

#include <QBitmap>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// The keys carry full alpha because the mask is built by comparing whole ARGB pixels; a key
// without it would match no opaque pixel.
constexpr QRgb kKeyBlueArgb = 0xFF0000FF;
constexpr QRgb kKeyGreenArgb = 0xFF00FF00;
// These sizes also serve as the column width in the wall strips, because DrawFace multiplies the
// column by the width it is given.
constexpr int32_t kWallSideW = 22;
constexpr int32_t kWallSideH = 23;
constexpr int32_t kWallEndW = 17;
constexpr int32_t kWallEndH = 26;
constexpr int32_t kClockHandSize = 56;
constexpr int32_t kDigitW = 8;
constexpr int32_t kDigitH = 17;
constexpr int32_t kDigitStep = 9;
constexpr int32_t kCaptionLineStep = 20;
// Last hand position filled by the deal. The banker gets positions 0 to 13, which is 14 tiles, and
// the others 1 to 13, which is 13.
constexpr int32_t kMaxDealTile = 13;
constexpr int32_t kSoundDeal = 29102;
constexpr int32_t kSoundFlowers = 29103;
constexpr uint32_t kDiceFrameMs = 60;
constexpr uint32_t kSilentDealMs = 500;
constexpr uint32_t kFlowerPauseMs = 300;
const QColor kClassicCaptionColor(255, 255, 0);

// The bitmaps of the classic drawing with their transparent colours.
struct ClassicBitmap {
    const char *pszName;
    QRgb key;
};
// A name serves both to ask the host for the skin bitmap and as the key in m_classicBitmaps, so
// the drawing code must use exactly the same spelling.
constexpr ClassicBitmap kClassicBitmaps[] = {
    {"CLOCK", kKeyGreenArgb},         {"CLOCK_HAND", kKeyGreenArgb},    {"CLOCK_DIGIT", kKeyGreenArgb},
    {"MJ_LARGE1", kKeyBlueArgb},      {"MJ_LARGE2", kKeyBlueArgb},      {"MJ_JOKER", kKeyBlueArgb},
    {"MJ_HU", kKeyBlueArgb},          {"MJ_SIDE0", kKeyBlueArgb},       {"MJ_SIDE1", kKeyBlueArgb},
    {"MJ_SIDE2", kKeyBlueArgb},       {"MJ_BACK0", kKeyBlueArgb},       {"MJ_BACK1", kKeyBlueArgb},
    {"MJ_MIDDLE0", kKeyBlueArgb},     {"MJ_MIDDLE1", kKeyBlueArgb},     {"MJ_MIDDLE2", kKeyBlueArgb},
    {"MJ_MIDDLE3", kKeyBlueArgb},     {"MJ_SMALL0", kKeyBlueArgb},      {"MJ_SMALL1", kKeyBlueArgb},
    {"MJ_SMALLBACK0", kKeyBlueArgb},  {"MJ_SMALLBACK1", kKeyBlueArgb},
};

// Tiles facing seat 1 or the own seat lie upright; the other directions use the sideways sizes and
// bitmaps.
bool IsUpright(int32_t nDirection)
{
    return nDirection == 1 || nDirection == CMJGameBase::kOwnSeat;
}

// The lying strip whose faces point their top at that seat.
const char *LyingStrip(int32_t nDirection)
{
    // The strip numbers do not follow the seat numbers: direction 0 uses MJ_MIDDLE2 and direction
    // 2 uses MJ_MIDDLE0. A direction outside 0 to 3 falls back to MJ_MIDDLE3.
    static constexpr const char *kStrips[] = {"MJ_MIDDLE2", "MJ_MIDDLE3", "MJ_MIDDLE0", "MJ_MIDDLE1"};
    return nDirection >= 0 && nDirection < 4 ? kStrips[nDirection] : "MJ_MIDDLE3";
}

QRect ToQRect(const engine::Rect &rect)
{
    // QRect takes a width and a height where engine::Rect holds edges, so left 10 and right 30
    // become a width of 20.
    return QRect(rect.nLeft, rect.nTop, rect.nRight - rect.nLeft, rect.nBottom - rect.nTop);
}


}  // namespace

void CMJGameBase::InitGdiResources()
{
    LoadSkinBitmaps();
    OnLoadCommon();
}

// The old bitmaps are dropped first, so without a host the map stays empty and the bitmap drawing
// methods paint nothing.
void CMJGameBase::LoadSkinBitmaps()
{
    m_classicBitmaps.clear();
    if (m_pClassicHost == nullptr)
        return;
    auto load = [this](const std::string &strName, QRgb key) {
        const QPixmap *pSource = m_pClassicHost->GetSkinBitmap(strName);
        // A bitmap the skin lacks gets no entry, which the drawing methods take as nothing to
        // draw.
        if (pSource == nullptr || pSource->isNull())
            return;
        QPixmap masked = *pSource;
        // Pixels equal to the key become transparent. The match is exact, so a slightly different
        // shade stays visible.
        masked.setMask(QBitmap::fromImage(pSource->toImage().createMaskFromColor(key, Qt::MaskInColor)));
        m_classicBitmaps[strName] = masked;
    };
    for (const ClassicBitmap &bitmap : kClassicBitmaps)
        load(bitmap.pszName, bitmap.key);
    // Strips 1 to 6 belong to the first die and 7 to 12 to the second; DrawDiceFrame adds 6 for
    // the latter.
    for (int32_t k = 1; k <= 12; ++k)
        load("DICE" + std::to_string(k), kKeyBlueArgb);
}

// The pointer leads into m_classicBitmaps and must not be kept across LoadSkinBitmaps, which
// clears the map.
const QPixmap *CMJGameBase::GetClassicBitmap(const std::string &strName) const
{
    auto it = m_classicBitmaps.find(strName);
    return it != m_classicBitmaps.end() ? &it->second : nullptr;
}

bool CMJGameBase::DrawImage(QPainter &painter, const std::string &strName, int32_t x, int32_t y) const
{
    const QPixmap *pBitmap = GetClassicBitmap(strName);
    if (pBitmap == nullptr)
        return false;
    painter.drawPixmap(x, y, *pBitmap);
    return true;
}

bool CMJGameBase::DrawFace(QPainter &painter, const std::string &strStrip, int32_t nFace, int32_t x, int32_t y,
                           int32_t w, int32_t h) const
{
    const QPixmap *pStrip = GetClassicBitmap(strStrip);
    if (pStrip == nullptr)
        return false;
    // Column 5 of a strip with tiles 22 wide starts at x 110, so the strip must be at least 132
    // wide.
    const int32_t nSourceX = GetImageColumn(nFace) * w;
    // A strip shorter than the face list draws nothing rather than a cut.
    if (nSourceX < 0 || nSourceX + w > pStrip->width())
        return false;
    painter.drawPixmap(x, y, *pStrip, nSourceX, 0, w, h);
    return true;
}

// The tile's direction, not the seat that owns it, selects the strip and size, so a tile may lie
// turned within its row.
void CMJGameBase::DrawLyingTile(QPainter &painter, const MJTile &tile, int32_t x, int32_t y)
{
    const bool bUpright = IsUpright(tile.nDirection);
    if (tile.nShow == kShowBackLying) {
        DrawImage(painter, bUpright ? "MJ_BACK1" : "MJ_BACK0", x, y);
        return;
    }
    DrawFace(painter, LyingStrip(tile.nDirection), tile.nFace, x, y, bUpright ? kUprightW : kSidewaysW,
             bUpright ? kUprightH : kSidewaysH);
}

// Later calls paint over earlier ones: captions and wall come first and the clock last, so it
// stays on top of the tiles.
void CMJGameBase::DrawTable(QPainter &painter)
{
    DrawCaptions(painter);
    DrawWall(painter);
    for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat) {
        // The opposite chair is empty at a table of three.
        if (nSeat == 1 && GetChairCount() == 3)
            continue;
        DrawHand(painter, nSeat);
        DrawDiscards(painter, nSeat);
        DrawCurrentTile(painter, nSeat);
        DrawFlowers(painter, nSeat);
    }
    DrawClock(painter);
}

void CMJGameBase::DrawCaptions(QPainter &painter)
{
    if (m_pRule == nullptr || !m_pRule->IsHandRunning())
        return;
    const engine::Rect info = GetInfoRect();
    const std::string strBanker = m_classicRuleHost.GetSeatName(m_pRule->GetBankerChair());
    // The same flag picks the stake figure and the unit written after it, so the two cannot
    // disagree.
    const bool bSilver = m_pRule->IsSilverGame() != 0;
    char szStake[96];
    // The buffer limits the text to 95 bytes and a terminator; a longer unit name is cut.
    std::snprintf(szStake, sizeof szStake, "%s:%d ", m_pRule->GetScoreUnit().c_str(),
                  bSilver ? m_pRule->GetSilverStake() : m_pRule->GetPointStake());
    // Game texts are GBK while QString is filled from UTF-8, so the caption is joined in GBK and
    // converted as a whole.
    const QString banker = QString::fromUtf8(platform::GbkToUtf8(platform::Gbk(u8"庄:") + strBanker));
    const QString stake = QString::fromUtf8(platform::GbkToUtf8(szStake)) + (bSilver ? QString::fromUtf8(u8"两")
                                                                                      : QString::fromUtf8(u8"分"));
    painter.save();
    painter.setFont(GetSeatFont(kOwnSeat));
    painter.setPen(kClassicCaptionColor);
    painter.setBackgroundMode(Qt::TransparentMode);
    const int32_t x = info.nLeft;
    // The captions start a third of the way down: with top 30 and bottom 120 the banker stands at
    // 60 and the stake at 80.
    const int32_t y = info.nTop + (info.nBottom - info.nTop) / 3;
    // The width is at least 1 even for an empty rectangle. TextDontClip lets a long name run past
    // it.
    const int32_t nWidth = std::max(info.nRight - info.nLeft, 1);
    painter.drawText(QRect(x, y, nWidth, kCaptionLineStep), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, banker);
    painter.drawText(QRect(x, y + kCaptionLineStep, nWidth, kCaptionLineStep),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, stake);
    painter.restore();
}

void CMJGameBase::DrawWall(QPainter &painter)
{
    // The clamp keeps the loop inside m_wall whatever count the rules report.
    const int32_t nCount = std::clamp(GetTileFaceCount(), 0, kWallTiles);
    bool bFlipped = false;
    for (int32_t i = 0; i < nCount; ++i) {
        const MJTile &tile = m_wall[static_cast<size_t>(i)];
        if (tile.bUsed == 0)
            continue;
        const engine::Rect rect = GetWallTileRect(tile);
        // Tiles at places 1 and own use the narrow, tall bitmaps; the two side places use the wide
        // ones. The sizes passed to DrawFace must change along with the strip.
        const bool bEnd = tile.nPlace == 1 || tile.nPlace == kOwnSeat;
        if (tile.nShow == kShowFace) {
            DrawFace(painter, bEnd ? "MJ_SMALL1" : "MJ_SMALL0", tile.nFace, rect.nLeft, rect.nTop,
                     bEnd ? kWallEndW : kWallSideW, bEnd ? kWallEndH : kWallSideH);
            // One marked face-up tile is enough to show the large copy. It is painted after the
            // loop so that it lies above the wall, and OnTimer ends it by clearing the mark.
            bFlipped = bFlipped || tile.bMark != 0;
        } else {
            DrawImage(painter, bEnd ? "MJ_SMALLBACK1" : "MJ_SMALLBACK0", rect.nLeft, rect.nTop);
        }
    }
    if (bFlipped && m_pRule != nullptr) {
        const engine::Rect big = GetFlippedTileBigRect();
        if (!big.IsEmpty())
            DrawFace(painter, "MJ_LARGE1", m_pRule->GetFlippedFace(), big.nLeft, big.nTop, kClassicTileWidth,
                     kClassicTileHeight);
    }
}

// A seat outside the range draws nothing, so RebuildHands can pass on a neighbour that is still
// -1.
void CMJGameBase::DrawHand(QPainter &painter, int32_t nSeat)
{
    if (nSeat == kOwnSeat)
        DrawOwnHand(painter);
    else if (nSeat >= 0 && nSeat < kSeatCount)
        DrawOtherHand(painter, nSeat);
}

void CMJGameBase::DrawOwnHand(QPainter &painter)
{
    const engine::Rect area = GetClassicSeatRect(kOwnSeat);
    // The height is passed separately because raised and dragged tiles are drawn at the top of the
    // area, not at their nY. A highlighted tile shows MJ_JOKER in place of its face.
    auto drawConcealed = [&](const MJTile &tile, int32_t y) {
        if (tile.bHighlight != 0)
            DrawImage(painter, "MJ_JOKER", area.nLeft + tile.nX, area.nTop + y);
        else
            DrawFace(painter, tile.bDisabled != 0 ? "MJ_LARGE2" : "MJ_LARGE1", tile.nFace, area.nLeft + tile.nX,
                     area.nTop + y, kClassicTileWidth, kClassicTileHeight);
    };
    const MJTile *pDragged = nullptr;
    // The row is painted from the last position down to 0, so where tiles overlap the lower
    // position lies on top.
    for (int32_t i = GetRowLimit18() - 1; i >= 0; --i) {
        const MJTile &tile = *GetHandTile(kOwnSeat, i);
        if (tile.bUsed == 0)
            continue;
        if (tile.bInHand == 0) {
            // Melds lie upright; a hidden meld tile shows a flat back.
            if (tile.nShow == kShowBackLying)
                DrawImage(painter, "MJ_BACK1", area.nLeft + tile.nX, area.nTop + tile.nY);
            else
                DrawLyingTile(painter, tile, area.nLeft + tile.nX, area.nTop + tile.nY);
            continue;
        }
        // A tile must be both dragged and raised to be held back for the end; a dragged tile that
        // is not raised is painted in its normal turn.
        if (tile.bDragged != 0 && tile.bRaised != 0) {
            pDragged = &tile;
            continue;
        }
        drawConcealed(tile, tile.bRaised != 0 ? 0 : tile.nY);
    }
    // The tile being dragged goes above all others.
    if (pDragged != nullptr)
        drawConcealed(*pDragged, 0);
}

void CMJGameBase::DrawOtherHand(QPainter &painter, int32_t nSeat)
{
    // There are strips for seats 0 to 2 only. DrawHand must keep sending the own seat to
    // DrawOwnHand, or this index would run past the end.
    static constexpr const char *kStanding[] = {"MJ_SIDE0", "MJ_SIDE1", "MJ_SIDE2"};
    const engine::Rect area = GetClassicSeatRect(nSeat);
    for (int32_t i = 0; i < GetRowLimit18(); ++i) {
        const MJTile &tile = *GetHandTile(nSeat, i);
        if (tile.bUsed == 0)
            continue;
        const int32_t x = area.nLeft + tile.nX;
        const int32_t y = area.nTop + tile.nY;
        // Only a concealed tile with its back standing uses the seat's own bitmap; melds and
        // opened tiles are drawn lying.
        if (tile.bInHand != 0 && tile.nShow == kShowBackStanding)
            DrawImage(painter, kStanding[nSeat], x, y);
        else
            DrawLyingTile(painter, tile, x, y);
    }
}

void CMJGameBase::DrawDiscards(QPainter &painter, int32_t nSeat)
{
    if (nSeat < 0 || nSeat >= kSeatCount)
        return;
    const engine::Rect area = GetDiscardArea(nSeat);
    for (const MJTile &tile : m_discard[static_cast<size_t>(nSeat)]) {
        if (tile.bUsed != 0)
            DrawLyingTile(painter, tile, area.nLeft + tile.nX, area.nTop + tile.nY);
    }
}

void CMJGameBase::DrawFlowers(QPainter &painter, int32_t nSeat)
{
    if (nSeat < 0 || nSeat >= kSeatCount)
        return;
    const engine::Rect area = GetFlowerArea(nSeat);
    for (const MJTile &tile : m_flower[static_cast<size_t>(nSeat)]) {
        if (tile.bUsed != 0)
            DrawLyingTile(painter, tile, area.nLeft + tile.nX, area.nTop + tile.nY);
    }
}

// A set bBack replaces the face with the MJ_HU bitmap, so the tile's value stays hidden.
void CMJGameBase::DrawCurrentTile(QPainter &painter, int32_t nSeat)
{
    const MJTile *pTile = GetCurrentTile(nSeat);
    if (pTile == nullptr || pTile->bUsed == 0)
        return;
    const engine::Rect rect = GetCurrentTileRect(nSeat);
    const int32_t x = rect.nLeft + pTile->nX;
    const int32_t y = rect.nTop + pTile->nY;
    if (pTile->bBack != 0)
        DrawImage(painter, "MJ_HU", x, y);
    else
        DrawFace(painter, "MJ_LARGE1", pTile->nFace, x, y, kClassicTileWidth, kClassicTileHeight);
}

void CMJGameBase::DrawClock(QPainter &painter)
{
    if (m_clock.bShown == 0)
        return;
    const engine::Rect rect = GetClockRect();
    DrawImage(painter, "CLOCK", rect.nLeft, rect.nTop);
    if (const QPixmap *pHand = GetClassicBitmap("CLOCK_HAND")) {
        // The strip holds one 56-pixel square for each pointer value, so a pointer of 2 reads from
        // x 112. A value with no picture leaves the clock without a hand.
        const int32_t nSourceX = kClockHandSize * m_clock.nPointTo;
        if (nSourceX >= 0 && nSourceX + kClockHandSize <= pHand->width())
            painter.drawPixmap(rect.nLeft + m_clock.nHandX, rect.nTop + m_clock.nHandY, *pHand, nSourceX, 0,
                               kClockHandSize, kClockHandSize);
    }
    const QPixmap *pDigits = GetClassicBitmap("CLOCK_DIGIT");
    if (m_clock.bDigits == 0 || pDigits == nullptr)
        return;
    char szSeconds[16];
    // Seconds are padded to two digits and never shown below zero. 7 becomes 07, read from x 0 and
    // x 56 of the digit strip.
    std::snprintf(szSeconds, sizeof szSeconds, "%02d", std::max(m_clock.nSeconds, 0));
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t nDigit = szSeconds[i] - '0';
        painter.drawPixmap(rect.nLeft + m_clock.nDigitX + kDigitStep * i, rect.nTop + m_clock.nDigitY, *pDigits,
                           kDigitW * nDigit, 0, kDigitW, kDigitH);
    }
}

// Repaints one rectangle of the table without flicker. The callback draws in table coordinates as
// DrawTable does, and must repaint whatever reaches into the rectangle, because the background is
// laid over it first.
void CMJGameBase::RepaintThroughBuffer(const engine::Rect &rect, const std::function<void(QPainter &)> &draw)
{
    if (m_pClassicHost == nullptr || rect.IsEmpty())
        return;
    const int32_t w = GetTableWidth();
    const int32_t h = GetTableHeight();
    if (w <= 0 || h <= 0)
        return;
    // The buffer has the size of the whole table so that the drawing methods need no offset. Its
    // pixels start undefined, so only the painted target may be copied out.
    QPixmap buffer(w, h);
    const QRect target = ToQRect(rect);
    {
        // The inner block ends the painter before the buffer is copied; a pixmap should not be
        // read while a painter is still active on it.
        QPainter painter(&buffer);
        painter.setClipRect(target);
        m_pClassicHost->PaintBackground(painter, target);
        draw(painter);
    }
    m_pClassicHost->CopyToScreen(buffer, target);
}

void CMJGameBase::RebuildHands(int32_t nSeat)
{
    RepaintThroughBuffer(GetClassicSeatRect(nSeat), [this, nSeat](QPainter &painter) {
        // The neighbouring hands are drawn again because their tiles may reach into this seat's
        // rectangle, and the fresh background would wipe that part.
        int32_t nFirst = -1;
        int32_t nSecond = -1;
        GetNeighbourSeats(nSeat, nFirst, nSecond);
        DrawHand(painter, nSeat);
        DrawHand(painter, nFirst);
        DrawHand(painter, nSecond);
        DrawDiscards(painter, nSeat);
    });
}

void CMJGameBase::ShowCurrentTile(int32_t nSeat)
{
    RepaintThroughBuffer(GetCurrentTileRect(nSeat), [this, nSeat](QPainter &painter) {
        DrawCurrentTile(painter, nSeat);
        DrawDiscards(painter, nSeat);
        DrawFlowers(painter, nSeat);
    });
}

void CMJGameBase::ShowDiscards(int32_t nSeat)
{
    RepaintThroughBuffer(GetDiscardArea(nSeat), [this, nSeat](QPainter &painter) {
        DrawDiscards(painter, nSeat);
        DrawFlowers(painter, nSeat);
    });
}

// The repainted area is the union of the large flipped tile and the four wall sides. Empty
// rectangles are left out, as their coordinates would otherwise stretch the area.
void CMJGameBase::ShowWall()
{
    engine::Rect rect = GetFlippedTileBigRect();
    for (int32_t nSide = 0; nSide < kSeatCount; ++nSide) {
        const engine::Rect side = GetWallSideRect(nSide);
        if (!side.IsEmpty())
            rect = rect.IsEmpty() ? side : engine::UnionRect(rect, side);
    }
    RepaintThroughBuffer(rect, [this](QPainter &painter) { DrawWall(painter); });
}

void CMJGameBase::ShowCaptions()
{
    RepaintThroughBuffer(GetInfoRect(), [this](QPainter &painter) { DrawCaptions(painter); });
}

void CMJGameBase::ShowFlippedTile()
{
    // The large tile is painted inside DrawWall, so the whole wall is drawn and the clip keeps
    // only this rectangle.
    RepaintThroughBuffer(GetFlippedTileBigRect(), [this](QPainter &painter) { DrawWall(painter); });
}

void CMJGameBase::RefreshClock()
{
    RepaintThroughBuffer(GetClockRect(), [this](QPainter &painter) { DrawClock(painter); });
}

// Blocks the calling thread unless m_classicSleep is set, which then takes over the waiting.
void CMJGameBase::PauseClassic(uint32_t dwMs)
{
    if (m_classicSleep)
        m_classicSleep(dwMs);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(dwMs));
}

// Returns only after all frames have been shown, with 60 ms after each one, and the last frame
// stays on the screen.
void CMJGameBase::AnimateDice(int32_t nDie1, int32_t nDie2)
{
    m_seatLayout.PlaySound(kSoundDice, 1);
    for (int32_t k = 0; k < kDiceFrames; ++k) {
        DrawDiceFrame(nDie1, nDie2, k);
        PauseClassic(kDiceFrameMs);
    }
}

void CMJGameBase::DrawDiceFrame(int32_t nDie1, int32_t nDie2, int32_t nFrame)
{
    // Die values come from the server: only 1-6 have a strip.
    if (nFrame < 0 || nFrame >= kDiceFrames)
        return;
    const engine::Rect rect = GetDiceRect();
    RepaintThroughBuffer(rect, [&](QPainter &painter) {
        // The frames lie side by side in the strip, so the frame number times the frame width
        // gives the source x.
        auto drawDie = [&](int32_t nStrip, int32_t x) {
            const QPixmap *pStrip = GetClassicBitmap("DICE" + std::to_string(nStrip));
            if (pStrip != nullptr)
                painter.drawPixmap(x, rect.nTop, *pStrip, kDiceFrameWidth * nFrame, 0, kDiceFrameWidth,
                                   kDiceFrameHeight);
        };
        if (IsDieValue(nDie1))
            drawDie(nDie1, rect.nLeft);
        // The second die is drawn one frame width to the right from its own strips: a value of 3
        // uses DICE9. A bad value leaves out that die only.
        if (IsDieValue(nDie2))
            drawDie(6 + nDie2, rect.nLeft + kDiceFrameWidth);
    });
}

// Goes round the table twice from the banker, first for the hands and then for the flowers. It
// blocks during the pauses and repaints directly, without waiting for a paint event.
void CMJGameBase::ShowDealtHands()
{
    RestoreWall();
    ShowWall();
    const int32_t nBanker = ChairToSeat(m_pRule != nullptr ? m_pRule->GetBankerChair() : 0);
    const int32_t nChairs = std::clamp(GetChairCount(), 0, kSeatCount);
    const bool bSilent = m_pClassicHost != nullptr && m_pClassicHost->IsSilent();
    int32_t nSeat = nBanker;
    for (int32_t i = 0; i < nChairs; ++i) {
        // Only the banker starts with a tile in position 0, the place of the drawn tile, as the
        // banker discards first.
        for (int32_t nPos = nSeat == nBanker ? 0 : 1; nPos <= kMaxDealTile; ++nPos) {
            if (MJTile *pTile = GetHandTile(nSeat, nPos)) {
                pTile->bUsed = 1;
                pTile->bInHand = 1;
            }
        }
        RebuildHands(nSeat);
        // When the table is silent, a pause of 500 ms takes the place of the deal sound, so the
        // hands still appear one after another.
        if (bSilent)
            PauseClassic(kSilentDealMs);
        else
            m_seatLayout.PlaySound(kSoundDeal, 0);
        nSeat = GetNextSeat(nSeat);
    }
    nSeat = nBanker;
    for (int32_t i = 0; i < nChairs; ++i) {
        ShowFlowerRow(nSeat);
        if (CountFlowers(nSeat) > 0)
            m_seatLayout.PlaySound(kSoundFlowers, 0);
        // The pause follows for a seat without flowers too, so the round keeps the same rhythm.
        PauseClassic(kFlowerPauseMs);
        nSeat = GetNextSeat(nSeat);
    }
}

void CMJGameBase::RestoreHands()
{
    // A snapshot's face of no tile leaves the hands as they were, the drawn
    // tiles too, as the own hand list's does.
    if (!CheckSnapshotOwnHand())
        return;
    // Only position 0 is emptied, at all seats, so that a drawn tile left from before cannot be
    // taken for a current one below.
    for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat) {
        MJTile *pDrawn = GetHandTile(nSeat, 0);
        pDrawn->bUsed = 0;
        pDrawn->bInHand = 0;
    }
    if (m_pRule == nullptr)
        return;
    std::array<int32_t, CGameRule::kHandWords> faces {};
    // The faces start as hidden, and for an onlooker they stay so, because the own hand is never
    // asked for.
    faces.fill(kFaceHidden);
    if (!IsOnlooker())
        m_pRule->GetOwnHandTiles(faces);
    const int32_t nRowLimit = GetRowLimit18();
    const int32_t nTold = GetRestoredHandCount();
    // With this option set, the seat of the chair in state word 13 holds a drawn tile. This must
    // come before the own row is filled, since it decides where that row starts.
    if (m_pRule->TestOption100()) {
        if (MJTile *pDrawn = GetHandTile(ChairToSeat(m_pRule->GetStateWord13()), 0)) {
            pDrawn->bUsed = 1;
            pDrawn->bInHand = 1;
        }
    }
    const int32_t nFirst = HasDrawnTile(kOwnSeat) != 0 ? 0 : 1;
    // With a drawn tile the faces go to positions 0 onwards, without one to 1 onwards: 13 faces
    // then fill 1 to 13. The limit shrinks by the same offset, so the last index stays inside the
    // row.
    const int32_t nCount = std::min(nTold, nRowLimit - nFirst);
    for (int32_t i = 0; i < nCount; ++i) {
        MJTile &tile = *GetHandTile(kOwnSeat, nFirst + i);
        tile.bUsed = 1;
        tile.bInHand = 1;
        tile.nFace = IsOnlooker() ? kFaceHidden : SanitizeFace(faces[static_cast<size_t>(i)]);
    }
    HandRow &row = *GetHandRow(kOwnSeat);
    // Sorting starts at position 1, so the drawn tile keeps its place at 0.
    SortTiles(row, 1, GetLastHandTile(kOwnSeat));
}
