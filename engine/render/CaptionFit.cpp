/*
 * Chooses a character size, spacing and pen position so that a caption of one- and two-byte
 * characters fits a box, shortening the caption in place when it cannot. CaptionFit repeats
 * RunAttempt, which lays out one row, tries two rows where allowed, and reports Retry after
 * cutting the text. FitState carries the requested margins and the shortened mark between
 * attempts, while a fixed size cuts the caption within a single attempt. Each byte counts as half
 * the character size in width.
 */
#include "engine/render/CaptionFit.h"

#include <algorithm>

namespace engine {

namespace {

// Captions shorter than this many pixels are shortened, however small the box.
constexpr int32_t kMinCaptionSize = 12;
// Shortening keeps at least this many bytes ahead of the "..".
constexpr size_t kShortestDotted = 4;

enum class Attempt { Fitted, Retry, Emptied };

struct FitState {
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    // A margin of 0 asks for one derived from the character size, worked out anew in each attempt.
    int32_t nMarginX = 0;
    int32_t nMarginY = 0;
    int32_t nFixedSize = 0;
    int32_t nHorizontal = 0;  // hm
    int32_t nVertical = 0;    // vm
    int32_t nParity = 0;      // k, 0 until the caption was first shortened
    CaptionPen pen;
};

struct CharacterCount {
    int32_t nSingle = 0;  // after taking the first character away from its kind
    int32_t nDouble = 0;
    bool bAnySingle = false;
    bool bAnyDouble = false;
};

bool IsHighByte(char byte)
{
    // Where char is signed, a high byte is negative and would never reach 0x80 without the cast.
    return static_cast<uint8_t>(byte) >= 0x80;
}

// The fitting was worked out on 32-bit words, some of its divisions on
// unsigned ones: a negative numerator wraps to a huge quotient, which the
// callers' signed min and max then handle. Numerators come in 64 bits and
// are cut to 32 as the 32-bit arithmetic would have wrapped them.
int32_t DivideUnsigned(int64_t nNumerator, int64_t nDivisor)
{
    // For example -6 / 2 becomes 4294967290 / 2 = 2147483645. A divisor of 0, as from a row
    // without gaps, gives 0.
    auto dwDivisor = static_cast<uint32_t>(nDivisor);
    if (dwDivisor == 0)
        return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(nNumerator) / dwDivisor);
}

// Needs at least four bytes; both callers ensure more. An odd count of high bytes among the last
// four is taken as a two-byte character straddling the cut, so three bytes go instead of four.
// ABCDEFGH becomes "ABCD..". nParity ends between 1 and 5, never 0, and so also marks the caption
// as shortened.
void ShortenWithDots(std::string &caption, int32_t &nParity)
{
    size_t n = caption.size();
    int32_t nHigh = static_cast<int32_t>(std::count_if(caption.end() - 4, caption.end(), IsHighByte));
    nParity = 5 - nHigh;
    caption.resize(nParity % 2 == 0 ? n - 3 : n - 4);
    caption += "..";
}

CharacterCount CountCharacters(const std::string &caption)
{
    CharacterCount count;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (IsHighByte(caption[i])) {
            ++count.nDouble;
            count.bAnyDouble = true;
            // Skips the second byte unexamined, since it may itself be below 0x80.
            ++i;
        } else {
            ++count.nSingle;
            count.bAnySingle = true;
        }
    }
    if (!caption.empty())
        --(IsHighByte(caption[0]) ? count.nDouble : count.nSingle);
    return count;
}

// A fixed size cannot shrink, so the caption does; false once it is empty.
bool ShrinkToFixedSize(const FitState &state, int32_t nSize, std::string &caption, int32_t &nParity)
{
    // Width 100, margins of 10 and size 20 leave 100 - 20 - 90 = -10 for nine bytes; cut to seven,
    // the room is 10.
    auto GetRoom = [&] {
        return int64_t{state.nWidth} - 2 * int64_t{state.nHorizontal} -
               DivideUnsigned(int64_t{nSize} * static_cast<int64_t>(caption.size()), 2);
    };
    while (GetRoom() < 0) {
        size_t n = caption.size();
        if (n <= 2) {
            caption.clear();
            return false;
        }
        // Three or four bytes keep just their first character, whole and without dots.
        if (n <= kShortestDotted)
            caption.resize(IsHighByte(caption[0]) ? 2 : 1);
        else
            ShortenWithDots(caption, nParity);
    }
    return true;
}

// Each row holds n / 4 two-byte characters. A 100 x 80 box with n = 8 and no margins gives min(200
// / 6, 80 / 3) = 26, against 20 in one row, then pitch 11, nX 13, nY 9 and row space 10.
void FitTwoRows(FitState &state, int32_t n, const CharacterCount &count, TextStyle &style)
{
    int32_t nWidth = state.nWidth;
    int32_t nHeight = state.nHeight;
    int32_t nSize2 = state.nMarginX != 0 ? DivideUnsigned(4 * (int64_t{nWidth} - 2 * int64_t{state.nHorizontal}), n)
                                         : DivideUnsigned(2 * int64_t{nWidth}, n / 2 + 2);
    int32_t nLimit2 = state.nMarginY != 0 ? (nHeight - 2 * state.nVertical) / 2 : nHeight / 3;
    nSize2 = std::min(nSize2, nLimit2);
    if (state.nMarginX == 0)
        state.nHorizontal = nSize2 / 2;
    if (state.nMarginY == 0)
        state.nVertical = nSize2 / 2;
    // Two rows must not be smaller than one; returning here keeps the one-row style and pen.
    if (nSize2 < style.nSize)
        return;
    int32_t nSize = (nSize2 / 2) * 2;
    int32_t nGaps = count.nDouble - 1;
    int32_t nQuarter = DivideUnsigned(int64_t{nSize} * n, 4);
    int32_t nEdge = std::max(state.nHorizontal, DivideUnsigned(int64_t{nWidth} - nQuarter, nGaps + 2));
    state.pen.nY = std::max(state.nMarginY, (nHeight - 2 * nSize) / 3);
    int32_t nPitch = n == 4 ? 0 : DivideUnsigned(int64_t{nWidth} - 2 * int64_t{nEdge} - nQuarter, nGaps);
    style.nSize = nSize;
    style.nPitch = nPitch;
    style.nRowSpace = nHeight - 2 * (nSize + state.pen.nY);
    state.pen.nX = DivideUnsigned(int64_t{nWidth} - int64_t{nGaps} * nPitch - nQuarter, 2);
    style.nLeftMargin = state.pen.nX;
}

Attempt RunAttempt(FitState &state, std::string &caption, TextStyle &style)
{
    int32_t nWidth = state.nWidth;
    int32_t nHeight = state.nHeight;
    if (state.nMarginX != 0)
        state.nHorizontal = state.nMarginX;
    if (state.nMarginY != 0)
        state.nVertical = state.nMarginY;
    auto n = static_cast<int32_t>(caption.size());
    // Without a margin, the half-size space at each end counts as two more bytes: width 100 and n
    // = 8 give 200 / 10 = 20.
    int32_t nFit = state.nMarginX != 0 ? DivideUnsigned(2 * (int64_t{nWidth} - 2 * int64_t{state.nHorizontal}), n)
                                       : DivideUnsigned(2 * int64_t{nWidth}, int64_t{n} + 2);
    int32_t nLimit = state.nMarginY != 0 ? nHeight - 2 * state.nVertical : static_cast<int32_t>(nHeight / 1.5);
    nFit = std::min(nFit, nLimit);
    if (state.nMarginX == 0)
        state.nHorizontal = nFit / 2;
    if (state.nMarginY == 0)
        state.nVertical = nFit / 4;
    int32_t nSize = state.nFixedSize != 0 ? state.nFixedSize : nFit;
    nSize = (nSize / 2) * 2;
    style.nSize = nSize;
    // A 100 x 80 box gives max(12, 80 / 5) = 16.
    int32_t nMinimum = std::max(kMinCaptionSize, std::min(nWidth, nHeight) / 5);
    if (state.nFixedSize != 0) {
        if (!ShrinkToFixedSize(state, nSize, caption, state.nParity))
            return Attempt::Emptied;
        n = static_cast<int32_t>(caption.size());
    }
    CharacterCount count = CountCharacters(caption);
    int32_t nGaps = count.nSingle + 2 * count.nDouble;
    int32_t nHalf = DivideUnsigned(int64_t{nSize} * n, 2);
    // Spare width is shared equally by the gaps and both edges, but an edge never drops below the
    // margin.
    int32_t nEdge = std::max(state.nHorizontal, DivideUnsigned(int64_t{nWidth} - nHalf, int64_t{nGaps} + 2));
    state.pen.nY = (nHeight - nSize) / 2;
    bool bSpread = n > 2 || (n == 2 && count.bAnySingle);
    int32_t nPitch = bSpread ? DivideUnsigned(int64_t{nWidth} - 2 * int64_t{nEdge} - nHalf, nGaps) : 0;
    style.nPitch = nPitch;
    style.nRowSpace = 0;
    state.pen.nX = DivideUnsigned(int64_t{nWidth} - int64_t{nGaps} * nPitch - nHalf, 2);
    style.nLeftMargin = state.pen.nX;
    if (!count.bAnySingle && n % 4 == 0 && state.nParity == 0 && state.nFixedSize == 0)
        FitTwoRows(state, n, count, style);
    // Four bytes or fewer are accepted at whatever size results, which also keeps ShortenWithDots
    // within its limit.
    if (style.nSize >= nMinimum || n <= 4 || state.nFixedSize != 0)
        return Attempt::Fitted;
    ShortenWithDots(caption, state.nParity);
    return caption.empty() ? Attempt::Emptied : Attempt::Retry;
}

}  // namespace

CaptionPen CaptionFit(int32_t nWidth, int32_t nHeight, std::string &caption, TextStyle &style, int32_t nMarginX,
                      int32_t nMarginY, int32_t nFixedSize)
{
    caption.resize(caption.find('\0') == std::string::npos ? caption.size() : caption.find('\0'));
    FitState state;
    state.nWidth = nWidth;
    state.nHeight = nHeight;
    state.nMarginX = nMarginX;
    state.nMarginY = nMarginY;
    state.nFixedSize = nFixedSize;
    if (caption.empty())
        return state.pen;
    Attempt eAttempt = Attempt::Retry;
    // Ends because each Retry has made the caption at least one byte shorter.
    while (eAttempt == Attempt::Retry)
        eAttempt = RunAttempt(state, caption, style);
    return state.pen;
}

}  // namespace engine
