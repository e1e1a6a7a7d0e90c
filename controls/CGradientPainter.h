#pragma once
// A multi-stop linear gradient painted as solid bands, one band per colour
// step, so a whole gradient costs one fill per band. The band list is a pure
// function of the stops, the length and the band limit; Draw only walks it.
#include "platform/qt/SystemColors.h"

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

class QPainter;
class QRect;

// One solid band: its colour and its length in pixels, in painting order.
using GradientBand = std::pair<platform::COLORREF, int>;
using GradientBandList = std::vector<GradientBand>;

// What the target device can show. Everything here draws on a true-colour
// surface; the other two exist so the palette limit and the few-colour
// fallback can be tested.
enum class GradientDevice {
    TrueColour,
    Palette,     // at most kPaletteBands bands in all
    FewColours,  // no palette and under 8 bits a pixel: the first stop only
};

class CGradientPainter {
public:
    enum Mode { kLeftToRight = 0, kRightToLeft = 1, kTopToBottom = 2, kBottomToTop = 3 };

    // The band count a palette device allows, leaving room for the
    // desktop's reserved entries.
    static constexpr uint32_t kPaletteBands = 236;
    static constexpr uint32_t kUnlimitedBands = UINT32_MAX;

    CGradientPainter();
    virtual ~CGradientPainter() = default;

    // n >= 1 colours; the segment shares become equal. An empty list keeps
    // the stops as they were.
    void SetStops(std::initializer_list<platform::COLORREF> colours);
    const std::vector<platform::COLORREF> &GetStops() const { return m_stops; }

    // Paints [nFrom, nTo) of the gradient laid over the rectangle's length;
    // nTo -1 is the whole length. Only phase 0 exists in this program; any
    // other phase is painted as 0.
    virtual void Draw(QPainter &painter, const QRect &rect, int nFrom, int nTo, int nPhase,
                      GradientDevice eDevice = GradientDevice::TrueColour) const;
    virtual void GetBands(GradientBandList &list, int nPhase, int nLength, int nFrom, int nTo,
                          uint32_t nMaxBands) const;
    virtual void BuildBands(GradientBandList &list, int nLength, int nFrom, int nTo, uint32_t nMaxBands) const;
    virtual void MakeSegmentBands(GradientBandList &list, platform::COLORREF crA, platform::COLORREF crB, int nLength,
                                  int nFrom, int nTo, uint32_t nMaxBands) const;

    // The rectangle of [a, b) along the gradient in rect for the mode.
    static QRect GetBandRect(const QRect &rect, int nMode, int a, int b);

    int m_nMode = kLeftToRight;  // written directly by owners, as the system does
    float m_fScale = 1.0f;

private:
    std::vector<platform::COLORREF> m_stops;
    std::vector<double> m_shares;  // percent of the length per segment
};
