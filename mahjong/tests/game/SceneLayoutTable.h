/*
 * Derives the table's rectangles in a chain: the centre box gives the wall sides, these give the
 * discard areas, and the pane's edges give the seats, from which the flower and current tile areas
 * follow. Place adds a tile's offset within its row to the matching area, and CheckScene compares
 * the result with each bound, shown entity of a game. Nothing is cached or changed after
 * construction, so the methods can be called in any order. The answers hold only for a game with
 * the same size, layout and own chair as were passed in.
 */
#pragma once
// Where every area and every row place of the engine table must lie, worked
// out here from the layout's own numbers (screen size, the lift, margins,
// the tile cells) and never from the game's code, so that a scene dump can
// be checked against it instead of against an earlier dump of itself.
#include "mahjong/CMJGame.h"
#include "mahjong/MJTile.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

// Seats and sides are relative throughout: 0 is left, 1 top, 2 right and 3 the own seat at the
// bottom. Rectangles are in pane coordinates with y growing downward, while the private place
// helpers give offsets within an area.
class SceneLayoutTable {
public:
    // Stacks on one side of the wall, two tiles each: 34 tiles a side and 136 for four sides.
    static constexpr int32_t kStacks = 17;

    // nOwnChair gives the wall's chair order; the own seat is relative seat 3.
    SceneLayoutTable(int32_t nWidth, int32_t nHeight, bool bSmall, int32_t nOwnChair)
        : W(nWidth), H(nHeight), m_bSmall(bSmall), m_nOwnChair(nOwnChair)
    {
    }

    // The box is centred across and then lifted. A large 1000 x 800 pane gives left 500 - 106 =
    // 394 and top 400 - 60 - 30 = 310. The walls and discards hang on this box, so a change here
    // moves them too.
    engine::Rect Centre() const { return Box(W / 2 - 106, H / 2 - 60 - Lift(), 212, 120); }
    engine::Rect Dice() const { return Box(Centre().nLeft, Centre().nTop + 11, 212, 99); }
    // Each side is longer than the centre's edge and starts at a different corner, so the four
    // overlap like a pinwheel: side 0 is 13 x 17 + 20 = 241 long against a height of 120 and runs
    // on below the box, while side 2 runs on above it.
    engine::Rect WallSide(int32_t s) const
    {
        const engine::Rect c = Centre();
        switch (s) {
        case 0: return {c.nLeft - 22, c.nTop, c.nLeft, c.nTop + 13 * kStacks + 20};
        case 1: return {c.nRight - 17 * kStacks, c.nTop - 36, c.nRight, c.nTop};
        case 2: return {c.nRight, c.nBottom - 13 * kStacks - 20, c.nRight + 22, c.nBottom};
        default: return {c.nLeft, c.nBottom, c.nLeft + 17 * kStacks, c.nBottom + 36};
        }
    }
    // The own seat fits fourteen large tiles plus 12: 768 on the large layout and 600 on the small
    // one. The other seats are 426 long on both.
    int32_t SeatLength(int32_t s) const { return s == 3 ? 14 * LargeWidth() + 12 : 16 * 26 + 10; }
    int32_t SeatDepth(int32_t s) const { return s == 3 ? LargeHeight() + 10 : 23 + 26; }
    engine::Rect Seat(int32_t s) const
    {
        // The button frame the seats keep clear of is the toolbar's, 25 high.
        const int32_t nEdge = m_bSmall ? 10 : 25 + 4;
        const int32_t nMargin = m_bSmall ? 16 : 10;
        const int32_t nLength = SeatLength(s), nDepth = SeatDepth(s);
        // Only the side seats take the lift and the margin, which raise them by 40 on the large
        // layout and 26 on the small one. Seats 1 and 3 are placed from the top and bottom edges.
        const int32_t nSideTop = H / 2 - nLength / 2 - nMargin - Lift();
        switch (s) {
        case 0: return Box(nEdge, nSideTop, nDepth, nLength);
        case 1: return Box(W / 2 - nLength / 2, nEdge, nLength, nDepth);
        case 2: return Box(W - nEdge - nDepth, nSideTop, nDepth, nLength);
        default: return Box(W / 2 - nLength / 2, H - nEdge - nDepth, nLength, nDepth);
        }
    }
    // The sizes come from the lying tiles: ten at a step of 21 with the last one 32 high make 9 x
    // 21 + 32 = 221, two columns of 33 make 66, ten of 26 make 260, and two overlapping rows make
    // 25 + 36 = 61.
    engine::Rect Discards(int32_t s) const
    {
        const int32_t g = m_bSmall ? 2 : 10;
        const int32_t nInset = m_bSmall ? 22 : 30;
        const engine::Rect w = WallSide(s);
        switch (s) {
        case 0: return Box(w.nLeft - g - 66, w.nTop + nInset, 66, 221);
        case 1: return Box(w.nRight - g - 260, w.nTop - g - 61, 260, 61);
        case 2: return Box(w.nRight + g, w.nBottom - nInset - 221, 66, 221);
        default: return Box(w.nLeft + g, w.nBottom + g, 260, 61);
        }
    }
    // The strip lies against the seat's inner edge. On the small layout its position along the
    // seat comes from a neighbouring discard area instead of the seat itself, so a change to
    // Discards moves the small flowers as well.
    engine::Rect Flowers(int32_t s) const
    {
        const engine::Rect a = Seat(s);
        const int32_t nColumn = 8 * 21 + 11, nRow = 8 * 26;
        switch (s) {
        case 0: return Box(a.nRight, m_bSmall ? Discards(1).nTop : a.nTop, 33, nColumn);
        case 1: return Box((m_bSmall ? Discards(2).nRight : a.nRight) - nRow, a.nBottom, nRow, 36);
        case 2: return Box(a.nLeft - 33, (m_bSmall ? Discards(3).nBottom : a.nBottom) - nColumn, 33, nColumn);
        default: return Box(m_bSmall ? Discards(0).nLeft : a.nLeft, a.nTop - 36, nRow, 36);
        }
    }
    // All four seats use the large tile here, 24 in from the seat's inner edge and centred along
    // it.
    engine::Rect CurrentTile(int32_t s) const
    {
        const engine::Rect a = Seat(s);
        const int32_t w = LargeWidth(), h = LargeHeight();
        const int32_t cx = (a.nLeft + a.nRight) / 2, cy = (a.nTop + a.nBottom) / 2;
        switch (s) {
        case 0: return Box(a.nRight + 24, cy - h / 2, w, h);
        case 1: return Box(cx - w / 2, a.nBottom + 24, w, h);
        case 2: return Box(a.nLeft - 24 - w, cy - h / 2, w, h);
        default: return Box(cx - w / 2, a.nTop - 24 - h, w, h);
        }
    }

    // The rectangle an entity bound to the row place must cover: its area
    // plus the place, with the cell of its row. The kinds are the binding's
    // (1 wall, 2 standing hand, 4 flower, 5 discard, 6 current tile); a
    // standing hand tile of another seat shows its back.
    bool Place(int32_t nKind, int32_t nSeat, int32_t nPos, engine::Rect &out) const
    {
        int32_t x = 0, y = 0, w = 0, h = 0;
        engine::Rect area;
        switch (nKind) {
        // A wall index belongs to one side only, so a binding that pairs it with the wrong seat
        // has no place and is reported by CheckScene.
        case kRowWall:
            if (!WallPlace(nSeat, nPos, x, y))
                return false;
            area = WallSide(nSeat);
            w = nSeat == 0 || nSeat == 2 ? 23 : 16;
            h = nSeat == 0 || nSeat == 2 ? 22 : 27;
            break;
        case kRowHandShown:
            HandPlace(nSeat, nPos, x, y);
            area = Seat(nSeat);
            w = nSeat == 3 ? LargeWidth() : nSeat == 1 ? 26 : 19;
            h = nSeat == 3 ? LargeHeight() : nSeat == 1 ? 37 : 49;
            break;
        case kRowFlower:
            if (nPos >= 8)
                return false;
            // Eight places per seat, and seats 1 and 2 count backwards: position 0 is at x = 182
            // for seat 1 and at y = 147 for seat 2.
            x = nSeat == 0 || nSeat == 2 ? 0 : 26 * (nSeat == 1 ? 7 - nPos : nPos);
            y = nSeat == 1 || nSeat == 3 ? 0 : 21 * (nSeat == 2 ? 7 - nPos : nPos);
            area = Flowers(nSeat);
            LyingCell(nSeat, w, h);
            break;
        case kRowDiscard:
            DiscardPlace(nSeat, nPos, x, y);
            area = Discards(nSeat);
            LyingCell(nSeat, w, h);
            break;
        case kRowCurrent:
            // x and y stay 0: a seat has one current tile, so the position plays no part.
            area = CurrentTile(nSeat);
            w = LargeWidth();
            h = LargeHeight();
            break;
        default:
            return false;
        }
        // Written on success only; after a false return the caller's rectangle is as it was.
        out = Box(area.nLeft + x, area.nTop + y, w, h);
        return true;
    }

    // Every bound and shown tile entity of the game against its place; the
    // lines that differ, empty when all agree.
    std::string CheckScene(const CMJGame &game) const
    {
        std::ostringstream out;
        for (size_t i = 1; i < CMJGame::kBindingCount; ++i) {
            const CMJGame::EntityBinding &b = game.GetBinding(i);
            // Of the binding's words, 0 is the kind, 2 the seat and 3 the position in the row.
            const int32_t nKind = b.words[0];
            // Lying hand tiles (melds, laid-open hands) are placed by the
            // meld forms, not by this layout.
            if (nKind == 0 || nKind == kRowHandHidden || b.pEntity == nullptr || b.pEntity->IsShown() == 0)
                continue;
            engine::Rect r;
            // A binding without a place adds a line and the loop goes on, so one run lists all the
            // differences.
            if (!Place(nKind, b.words[2], b.words[3], r)) {
                out << "kind " << nKind << " seat " << b.words[2] << " pos " << b.words[3] << ": no place\n";
                continue;
            }
            // The entity's centre is the corner plus half the cell plus 1.
            const int32_t cx = r.nLeft + (r.nRight - r.nLeft) / 2 + 1;
            // The half is rounded down before the 1 is added: a wall tile 27 high has its centre
            // at top + 13 + 1.
            const int32_t cy = r.nTop + (r.nBottom - r.nTop) / 2 + 1;
            const engine::GameEntity &e = *b.pEntity;
            if (e.GetX() != cx || e.GetY() != cy || e.GetWidth() != r.nRight - r.nLeft ||
                e.GetHeight() != r.nBottom - r.nTop) {
                out << "kind " << nKind << " seat " << b.words[2] << " pos " << b.words[3] << ": centre " << e.GetX()
                    << "," << e.GetY() << " size " << e.GetWidth() << "x" << e.GetHeight() << ", expected " << cx << ","
                    << cy << " size " << r.nRight - r.nLeft << "x" << r.nBottom - r.nTop << "\n";
            }
        }
        return out.str();
    }

private:
    static engine::Rect Box(int32_t l, int32_t t, int32_t w, int32_t h) { return {l, t, l + w, t + h}; }
    int32_t Lift() const { return m_bSmall ? 10 : 30; }
    int32_t LargeWidth() const { return m_bSmall ? 42 : 54; }
    int32_t LargeHeight() const { return m_bSmall ? 60 : 77; }
    static void LyingCell(int32_t nSeat, int32_t &w, int32_t &h)
    {
        // Tiles of the side seats lie sideways, so they are wider than those of the top and bottom
        // seats.
        w = nSeat == 0 || nSeat == 2 ? 33 : 26;
        h = nSeat == 0 || nSeat == 2 ? 32 : 36;
    }
    // Relative seat to chair, as the seat geometry gives it for four chairs.
    int32_t ChairOfSide(int32_t s) const { return (m_nOwnChair + s + 1) % 4; }
    bool WallPlace(int32_t nSide, int32_t i, int32_t &x, int32_t &y) const
    {
        // Each chair owns 34 indexes in a row. With own chair 0, side 0 belongs to chair 1 and
        // holds 34 to 67; index 37 is then the lower tile of stack 1. Stacks run up the left side,
        // right along the top, down the right side and left along the bottom, so the wall index
        // goes clockwise round the table.
        const int32_t nFirst = 2 * kStacks * ChairOfSide(nSide);
        if (i < nFirst || i >= nFirst + 2 * kStacks)
            return false;
        const int32_t k = (i - nFirst) / 2;
        const bool bLower = (i - nFirst) % 2 == 1;
        const engine::Rect side = WallSide(nSide);
        switch (nSide) {
        case 0: {
            // Stack 0 is at the bottom: y is 208 - 13 x k, which reaches 0 at the last stack, k =
            // 16.
            const int32_t nUpper = side.nBottom - side.nTop - 13 * k - 2 * 10 - 13;
            x = 0;
            y = bLower ? nUpper + 10 - 1 : nUpper;
            break;
        }
        case 1:
            x = 17 * k;
            y = bLower ? 10 : 0;
            break;
        case 2:
            x = 0;
            y = 13 * k + (bLower ? 10 : 0);
            break;
        default:
            x = side.nRight - side.nLeft - 17 * (k + 1);
            y = bLower ? 10 : 0;
            break;
        }
        return true;
    }
    void HandPlace(int32_t nSeat, int32_t i, int32_t &x, int32_t &y) const
    {
        // Position 0 is at the bottom for seat 0, left for seat 1, top for seat 2 and right for
        // seat 3. The own tiles go from x = 702 down to 0 at position 13 on the large layout,
        // leaving 12 free at the right.
        switch (nSeat) {
        case 0: x = 0, y = SeatLength(0) - 12 - 26 * (i + 1) - 23; break;
        case 1: x = 26 * i + 10, y = 0; break;
        case 2: x = SeatDepth(2) - 19, y = 26 * i + 12; break;
        default: x = SeatLength(3) - 12 - LargeWidth() * (i + 1), y = 10; break;
        }
    }
    static void DiscardPlace(int32_t nSeat, int32_t p, int32_t &x, int32_t &y)
    {
        // The first twenty lie flat in two rows of ten, the row next to the wall filling first; at
        // seat 3 that is y = 0, then y = 25.
        if (p < 20) {
            const int32_t i = p < 10 ? p : p - 10;
            const bool bFirst = p < 10;
            switch (nSeat) {
            case 0: x = bFirst ? 33 : 0, y = 21 * i; break;
            case 1: x = 26 * (9 - i), y = bFirst ? 25 : 0; break;
            case 2: x = bFirst ? 0 : 33, y = 21 * (9 - i); break;
            default: x = 26 * i, y = bFirst ? 0 : 25; break;
            }
            return;
        }
        // The next nine lie on top, each across the joint of two tiles below, so the own ones
        // start half a tile in, at x = 13.
        if (p < 29) {
            const int32_t k = p - 20;
            switch (nSeat) {
            case 0: x = 16, y = 10 - 4 + 21 * k; break;
            case 1: x = 26 * (9 - k) - 13, y = 12 - 4; break;
            case 2: x = 16, y = 21 * (8 - k) + 4; break;
            default: x = 26 * k + 13, y = 12 - 4; break;
            }
            return;
        }
        // From 29 on the tiles are shifted by another half: the own row starts at x = 26, across
        // the joint of the tiles at 13 and 39.
        const int32_t j = p - 29;
        switch (nSeat) {
        case 0: x = 16, y = 21 * (j + 1) - 4; break;
        case 1: x = 26 * (8 - j), y = 0; break;
        case 2: x = 16, y = 21 * (7 - j) + 4; break;
        default: x = 26 * j + 26, y = 0; break;
        }
    }

    int32_t W;
    int32_t H;
    bool m_bSmall;
    // Only the wall depends on this, through ChairOfSide; the other areas and places are the same
    // for every own chair.
    int32_t m_nOwnChair;
};
