#pragma once
// JPEG 2000 code streams written marker by marker, for the pictures an
// encoder refuses to make: a main header (size, coding style, quantization)
// and tile parts that hold no coded data. Each is a few hundred bytes and
// asks a decoder for whatever its fields say. Used by the tests and by the
// writer of the JPEG 2000 fuzz target's slow inputs.
#include <cstdint>
#include <vector>

namespace fixtures {

struct J2kStreamSpec {
    uint32_t nWidth = 64;
    uint32_t nHeight = 64;
    uint32_t nTileWidth = 64;
    uint32_t nTileHeight = 64;
    uint16_t nComponents = 1;
    uint8_t nSubsampling = 1;     // in both directions, every component
    uint8_t nPrecision = 8;       // bits a sample, every component
    uint8_t nLevels = 5;          // decomposition levels
    uint8_t nCodeBlockExponent = 6;  // code blocks 2^n a side (4 to 10)
    uint8_t nPrecinctExponent = 0;   // 0: no precinct partition; else 2^n a side at every level
    uint16_t nLayers = 1;
    uint32_t nTileParts = 1;      // tile parts written, spread over the tiles in turn
    uint32_t nPartsPerTile = 1;   // tile parts each tile declares
    uint16_t nTilePartLayers = 0;  // 0: no coding style in the tile parts; else a COD of these layers in each
};

class J2kStreamWriter {
public:
    static std::vector<uint8_t> Write(const J2kStreamSpec &spec)
    {
        J2kStreamWriter w;
        w.Marker(0xFF4F);
        w.WriteSize(spec);
        w.WriteCodingStyle(spec);
        w.WriteQuantization(spec);
        const uint32_t nTiles = TileCount(spec);
        for (uint32_t i = 0; i < spec.nTileParts; ++i) {
            const uint32_t nTile = nTiles == 0 ? 0 : i % nTiles;
            const uint32_t nPart = nTiles == 0 ? 0 : i / nTiles;
            w.Marker(0xFF90);
            w.U16(10);
            w.U16(nTile);
            // The tile part is its own header and SOD only.
            w.U32(14 + (spec.nTilePartLayers != 0 ? CodingStyleBytes(spec) : 0));
            w.U8(nPart);
            w.U8(spec.nPartsPerTile);
            if (spec.nTilePartLayers != 0) {
                J2kStreamSpec tileSpec = spec;
                tileSpec.nLayers = spec.nTilePartLayers;
                w.WriteCodingStyle(tileSpec);
            }
            w.Marker(0xFF93);
        }
        w.Marker(0xFFD9);
        return w.m_bytes;
    }

    // The same code stream in a JP2 file: signature and file type boxes,
    // with nPaletteColumns a header box of a grey picture of the stream's
    // size whose palette has that many columns (two entries), then the code
    // stream box.
    static std::vector<uint8_t> WrapInJp2(const std::vector<uint8_t> &stream, uint8_t nPaletteColumns = 0)
    {
        J2kStreamWriter w;
        w.m_bytes = {0x00, 0x00, 0x00, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A,
                     0x00, 0x00, 0x00, 0x14, 'f', 't', 'y', 'p', 'j', 'p', '2', ' ',
                     0x00, 0x00, 0x00, 0x00, 'j', 'p', '2', ' '};
        if (nPaletteColumns != 0)
            w.WriteHeaderBox(stream, nPaletteColumns);
        w.U32(static_cast<uint32_t>(stream.size()) + 8);
        w.m_bytes.insert(w.m_bytes.end(), {'j', 'p', '2', 'c'});
        w.m_bytes.insert(w.m_bytes.end(), stream.begin(), stream.end());
        return w.m_bytes;
    }

    static uint32_t TileCount(const J2kStreamSpec &spec)
    {
        if (spec.nTileWidth == 0 || spec.nTileHeight == 0)
            return 0;
        return ((spec.nWidth + spec.nTileWidth - 1) / spec.nTileWidth) *
               ((spec.nHeight + spec.nTileHeight - 1) / spec.nTileHeight);
    }

private:
    void U8(uint32_t v) { m_bytes.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v)
    {
        U8(v >> 8);
        U8(v);
    }
    void U32(uint32_t v)
    {
        U16(v >> 16);
        U16(v);
    }
    void Marker(uint16_t nMarker) { U16(nMarker); }

    void WriteSize(const J2kStreamSpec &spec)
    {
        Marker(0xFF51);
        U16(38 + 3u * spec.nComponents);
        U16(0);  // capabilities
        for (uint32_t field : {spec.nWidth, spec.nHeight, 0u, 0u, spec.nTileWidth, spec.nTileHeight, 0u, 0u})
            U32(field);
        U16(spec.nComponents);
        for (uint16_t i = 0; i < spec.nComponents; ++i) {
            U8(static_cast<uint8_t>(spec.nPrecision - 1));  // unsigned
            U8(spec.nSubsampling);
            U8(spec.nSubsampling);
        }
    }

    static uint32_t CodingStyleBytes(const J2kStreamSpec &spec)
    {
        return 14 + (spec.nPrecinctExponent != 0 ? spec.nLevels + 1u : 0u);
    }

    // ihdr (the size from the stream's SIZ, one 8-bit component), colr
    // (greyscale), pclr.
    void WriteHeaderBox(const std::vector<uint8_t> &stream, uint8_t nColumns)
    {
        const uint32_t nPaletteBytes = 8 + 3 + nColumns + 2u * nColumns;
        U32(8 + 22 + 15 + nPaletteBytes);
        m_bytes.insert(m_bytes.end(), {'j', 'p', '2', 'h'});
        U32(22);
        m_bytes.insert(m_bytes.end(), {'i', 'h', 'd', 'r'});
        m_bytes.insert(m_bytes.end(), stream.begin() + 12, stream.begin() + 16);  // Ysiz
        m_bytes.insert(m_bytes.end(), stream.begin() + 8, stream.begin() + 12);   // Xsiz
        U16(1);
        m_bytes.insert(m_bytes.end(), {7, 7, 0, 0});  // 8 bits, wavelet, colour space known, no rights
        U32(15);
        m_bytes.insert(m_bytes.end(), {'c', 'o', 'l', 'r', 1, 0, 0});
        U32(17);  // greyscale
        U32(nPaletteBytes);
        m_bytes.insert(m_bytes.end(), {'p', 'c', 'l', 'r'});
        U16(2);
        U8(nColumns);
        for (uint32_t i = 0; i < nColumns; ++i)
            U8(7);
        for (uint32_t i = 0; i < 2u * nColumns; ++i)
            U8(i);
    }

    void WriteCodingStyle(const J2kStreamSpec &spec)
    {
        const bool bPrecincts = spec.nPrecinctExponent != 0;
        Marker(0xFF52);
        U16(12 + (bPrecincts ? spec.nLevels + 1u : 0u));
        U8(bPrecincts ? 1 : 0);
        U8(0);  // layer, resolution, component, position
        U16(spec.nLayers);
        U8(0);  // no component transform
        U8(spec.nLevels);
        U8(spec.nCodeBlockExponent - 2u);
        U8(spec.nCodeBlockExponent - 2u);
        U8(0);  // code block style
        U8(1);  // reversible 5-3 wavelet
        for (uint32_t i = 0; bPrecincts && i <= spec.nLevels; ++i)
            U8(spec.nPrecinctExponent * 0x11u);
    }

    void WriteQuantization(const J2kStreamSpec &spec)
    {
        // No quantization: one exponent for each sub-band.
        const uint32_t nBands = 3u * spec.nLevels + 1;
        Marker(0xFF5C);
        U16(3 + nBands);
        U8(0x40);  // two guard bits
        for (uint32_t i = 0; i < nBands; ++i)
            U8(0x40);
    }

    std::vector<uint8_t> m_bytes;
};

}  // namespace fixtures
