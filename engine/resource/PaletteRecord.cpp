/*
 * Fills a fixed-size palette from loose colours or from ".quad" bytes and finds the entry closest
 * to a colour. Both ways of filling cut the count to what the source holds and clear the table
 * before copying, so nothing of an earlier palette survives a refill. The search walks only the
 * counted entries, never the zero padding, which would otherwise pass for black.
 */
#include "engine/resource/PaletteRecord.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

// A search starts from this distance; only closer entries are taken.
constexpr int32_t kFarthestDistance = 1000000;

// Cubing 255 gives 16581375, so three channels summed still fit int32_t.
int32_t CubeDistance(int32_t nDelta)
{
    return std::abs(nDelta * nDelta * nDelta);
}

}  // namespace

void PaletteRecord::Set(std::span<const uint8_t> colors, int nCount, std::string_view name)
{
    std::memset(m_szName, 0, sizeof m_szName);
    std::copy_n(name.begin(), std::min(name.size(), kNameBytes - 1), m_szName);
    size_t nEntries = static_cast<size_t>(std::clamp(nCount, 0, static_cast<int>(kMaxColors)));
    nEntries = std::min(nEntries, colors.size() / 3);
    // The colours passed in must not point into this record's own table, as it is zeroed before
    // the copy.
    std::memset(m_colors, 0, sizeof m_colors);
    std::copy_n(colors.begin(), nEntries * 3, m_colors);
    m_dwCount = static_cast<uint32_t>(nEntries);
}

bool PaletteRecord::Load(std::span<const uint8_t> quad)
{
    if (quad.size() < kQuadColorsOffset)
        return false;
    std::copy_n(quad.begin(), kNameBytes, m_szName);
    // A name filling all 32 bytes would run into the count.
    m_szName[kNameBytes - 1] = '\0';
    // Low byte first: 0x10 0x01 gives 272, which the next line cuts to 256 or fewer.
    size_t nCount = quad[kQuadCountOffset] | static_cast<size_t>(quad[kQuadCountOffset + 1]) << 8;
    nCount = std::min({nCount, kMaxColors, (quad.size() - kQuadColorsOffset) / 3});
    std::memset(m_colors, 0, sizeof m_colors);
    std::copy_n(quad.begin() + kQuadColorsOffset, nCount * 3, m_colors);
    m_dwCount = static_cast<uint32_t>(nCount);
    return true;
}

uint32_t PaletteRecord::NearestIndex(COLORREF color) const
{
    int32_t nRed = static_cast<int32_t>(color & 0xFF);
    int32_t nGreen = static_cast<int32_t>((color >> 8) & 0xFF);
    int32_t nBlue = static_cast<int32_t>((color >> 16) & 0xFF);
    uint32_t dwBest = 0;
    int32_t nBestDistance = kFarthestDistance;
    for (uint32_t i = 0; i < m_dwCount; ++i) {
        const uint8_t *pEntry = m_colors + i * 3;
        int32_t nDistance = CubeDistance(nRed - pEntry[0]) + CubeDistance(nGreen - pEntry[1]) +
                            CubeDistance(nBlue - pEntry[2]);
        if (nDistance == 0)
            return i;
        // The strict comparison keeps the earlier of two equally distant entries; one channel off
        // by 100 already makes 1000000 and is refused.
        if (nDistance < nBestDistance) {
            dwBest = i;
            nBestDistance = nDistance;
        }
    }
    return dwBest;
}

std::string PaletteRecord::GetName() const
{
    return std::string(m_szName, strnlen(m_szName, kNameBytes));
}

}  // namespace engine
