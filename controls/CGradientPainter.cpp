/*
 * Splits a run of colour stops into solid bands and fills them along one axis of a rectangle. Draw
 * picks the axis and band limit, then goes through GetBands and BuildBands to MakeSegmentBands,
 * which appends the bands between two neighbouring stops. Bands carry lengths but no positions, so
 * Draw finds each place by adding lengths up from nFrom, and the list must stay in order. SetStops
 * keeps at least one stop and one share fewer than stops, which the other methods rely on.
 */
#include "controls/CGradientPainter.h"

#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cstdlib>

namespace {

// A + (int)(j * (B - A) / k) per channel, truncated toward zero and kept to
// 8 bits.
platform::COLORREF BlendStep(platform::COLORREF crA, platform::COLORREF crB, int j, int k)
{
    // From 200 to 100 with j = 1 and k = 3 a channel becomes 200 - 33 = 167. The caller keeps j
    // below k, so crB itself starts only the next segment.
    platform::COLORREF cr = 0;
    for (int nChannel = 0; nChannel < 3; ++nChannel) {
        int a = platform::GetColorChannel(crA, nChannel);
        int b = platform::GetColorChannel(crB, nChannel);
        int c = a + static_cast<int>(static_cast<int64_t>(j) * (b - a) / k);
        cr |= static_cast<platform::COLORREF>(c & 0xFF) << (8 * nChannel);
    }
    return cr;
}

int GetLargestChannelDifference(platform::COLORREF crA, platform::COLORREF crB)
{
    int k = 0;
    for (int nChannel = 0; nChannel < 3; ++nChannel)
        k = std::max(k, std::abs(platform::GetColorChannel(crB, nChannel) -
                                 platform::GetColorChannel(crA, nChannel)));
    return k;
}

}  // namespace

CGradientPainter::CGradientPainter()
{
    // One black stop makes m_stops.front() and size() - 1 valid from the start.
    SetStops({0});
}

void CGradientPainter::SetStops(std::initializer_list<platform::COLORREF> colours)
{
    if (colours.size() == 0)
        return;
    m_stops.assign(colours.begin(), colours.end());
    size_t nSegments = m_stops.size() - 1;
    m_shares.assign(nSegments, nSegments == 0 ? 0.0 : 100.0 / static_cast<double>(nSegments));
}

QRect CGradientPainter::GetBandRect(const QRect &rect, int nMode, int a, int b)
{
    int nLeft = rect.x();
    int nTop = rect.y();
    int nRight = rect.x() + rect.width();
    int nBottom = rect.y() + rect.height();
    // Reversed modes measure from the far edge: with x 10 and width 100, [0, 20) right to left
    // starts at 90. Unknown modes run left to right.
    switch (nMode) {
    case kRightToLeft:
        return QRect(nRight - b, nTop, b - a, rect.height());
    case kTopToBottom:
        return QRect(nLeft, nTop + a, rect.width(), b - a);
    case kBottomToTop:
        return QRect(nLeft, nBottom - b, rect.width(), b - a);
    default:
        return QRect(nLeft + a, nTop, b - a, rect.height());
    }
}

void CGradientPainter::Draw(QPainter &painter, const QRect &rect, int nFrom, int nTo, int nPhase,
                            GradientDevice eDevice) const
{
    bool bVertical = m_nMode == kTopToBottom || m_nMode == kBottomToTop;
    int nLength = bVertical ? rect.height() : rect.width();
    if (nTo == -1)
        nTo = nLength;
    if (eDevice == GradientDevice::FewColours) {
        painter.fillRect(GetBandRect(rect, m_nMode, nFrom, nTo), platform::ColorrefToQColor(m_stops.front()));
        return;
    }
    // The scale stretches the gradient, not nTo: at 2.0 the rectangle shows only its first half.
    int nPainted = static_cast<int>(static_cast<float>(nLength) * m_fScale);
    uint32_t nMaxBands = eDevice == GradientDevice::Palette ? kPaletteBands : kUnlimitedBands;
    GradientBandList bands;
    GetBands(bands, nPhase, nPainted, nFrom, nTo, nMaxBands);
    int nPos = nFrom;
    for (const GradientBand &band : bands) {
        // A band ending exactly at nFrom has length 0.
        if (band.second > 0)
            painter.fillRect(GetBandRect(rect, m_nMode, nPos, nPos + band.second),
                             platform::ColorrefToQColor(band.first));
        nPos += band.second;
    }
}

void CGradientPainter::GetBands(GradientBandList &list, int /*nPhase*/, int nLength, int nFrom, int nTo,
                                uint32_t nMaxBands) const
{
    BuildBands(list, nLength, nFrom, nTo, nMaxBands);
}

void CGradientPainter::BuildBands(GradientBandList &list, int nLength, int nFrom, int nTo, uint32_t nMaxBands) const
{
    size_t nSegments = m_stops.size() - 1;
    if (nSegments == 0) {
        list.emplace_back(m_stops.front(), nTo - nFrom);
        return;
    }
    uint32_t nPerSegment = nMaxBands / static_cast<uint32_t>(nSegments);
    double fShare = 0;
    int nStart = 0;
    for (size_t i = 0; i < nSegments; ++i) {
        fShare += m_shares[i];
        // The last segment takes nLength itself, so rounding loses no pixel: 100 pixels and three
        // segments end at 33, 66 and 100.
        int nEnd = i + 1 == nSegments ? nLength : static_cast<int>(nLength * fShare * 0.01);
        // Limits are passed relative to the segment: nFrom 40 in the segment from 33 becomes 7.
        if (nEnd >= nFrom)
            MakeSegmentBands(list, m_stops[i], m_stops[i + 1], nEnd - nStart, std::max(nStart, nFrom) - nStart,
                             std::min(nEnd, nTo) - nStart, nPerSegment);
        if (nEnd >= nTo)
            return;
        nStart = nEnd;
    }
}

void CGradientPainter::MakeSegmentBands(GradientBandList &list, platform::COLORREF crA, platform::COLORREF crB,
                                        int nLength, int nFrom, int nTo, uint32_t nMaxBands) const
{
    // The band count is the least of colour steps, limit and pixels: black to white over 100
    // pixels gives 100 bands, over 510 gives 255 bands of 2.
    int64_t k = GetLargestChannelDifference(crA, crB);
    k = std::min<int64_t>(k, nMaxBands);
    k = std::min<int64_t>(k, nLength);
    // Equal colours give 0, which would divide by zero below.
    k = std::max<int64_t>(k, 1);
    double fStep = static_cast<double>(nLength) / static_cast<double>(k);
    for (int j = 0; j < k; ++j) {
        int a = static_cast<int>(j * fStep);
        int b = j + 1 == k ? nLength : static_cast<int>((j + 1) * fStep);
        if (b < nFrom)
            continue;
        list.emplace_back(BlendStep(crA, crB, j, static_cast<int>(k)), std::min(b, nTo) - std::max(a, nFrom));
        if (b >= nTo)
            return;
    }
}
