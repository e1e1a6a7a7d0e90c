#pragma once
// A named palette of up to 256 colours, each red, green, blue. The registry
// keeps the ".quad" palettes in these by name, and ".pps" images with a
// shared palette point at Colors() of one (which stays put while the
// registry's map holds it). Colours past the count are zero, so an index
// from a pixel can always be looked up.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace engine {

using COLORREF = uint32_t;  // 0x00BBGGRR

class PaletteRecord {
public:
    static constexpr size_t kMaxColors = 256;
    static constexpr size_t kNameBytes = 32;
    // ".quad" layout: name, u16 count, then count entries of three bytes.
    static constexpr size_t kQuadCountOffset = 32;
    static constexpr size_t kQuadColorsOffset = 34;

    // Copies count entries (cut to 0..256) and the name (cut to 31 bytes).
    void Set(std::span<const uint8_t> colors, int nCount, std::string_view name);
    // Fills the record from ".quad" bytes. Fewer than 34 bytes fail and change
    // nothing; otherwise the count is cut to 256 and to the colours present.
    bool Load(std::span<const uint8_t> quad);

    // The first entry at the smallest distance |dr³|+|dg³|+|db³|; entries at
    // 1000000 or more never win, so such a colour gives 0.
    uint32_t NearestIndex(COLORREF color) const;

    const uint8_t *Colors() const { return m_colors; }
    uint32_t GetCount() const { return m_dwCount; }
    // The name up to its terminator.
    std::string GetName() const;

private:
    char m_szName[kNameBytes] = {};
    uint8_t m_colors[kMaxColors * 3] = {};
    uint32_t m_dwCount = 0;
};

}  // namespace engine
