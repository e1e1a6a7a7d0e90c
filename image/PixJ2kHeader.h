#pragma once
// What a JPEG 2000 code stream asks of its decoder, read by us from its
// markers before OpenJPEG sees it. OpenJPEG sets up coding parameters for
// every tile, component, resolution, precinct, quality layer and code block
// as it reads the headers, so a few hundred bytes can cost seconds and
// hundreds of megabytes before a single sample is decoded; this reader
// refuses such a stream on what it declares. It reads the size marker, the
// coding styles of the main header and of every tile-part header (COD,
// COC: levels, code blocks, precincts, layers) and counts the tile parts;
// it decodes nothing. A marker OpenJPEG would look past by other means than
// its length, or a tile part it cannot read, refuses the stream, so that no
// coding style goes unread. A bare code stream (type 12) starts at the
// file's position, a JP2 file (type 11) is searched for its code stream
// box, and the palette box of its header read: OpenJPEG makes a component
// of every palette column.
#include <cstdint>

#include "image/PixFile.h"
#include "image/PixReader.h"
#include "image/PixTypes.h"

class PixJ2kHeader {
public:
    // Grey, grey with alpha, colour, colour with alpha: a picture the table
    // shows has no more. OpenJPEG sets up every component of every tile at
    // the header, and 256 subsampled components of a 270-byte stream kept
    // it busy for over a minute.
    static constexpr uint32_t kMaxComponents = 4;

    // OpenJPEG's work grows with the samples of every component, and with
    // their bits, each bit plane being coded: coded losslessly, noise took
    // some 190 ns a sample at 8 bits and 200-250 ns at 16 (512 x 512 pixels
    // of one 8-bit component 35-48 ms, of four 8-bit ones 140 ms, of four
    // 16-bit ones 230 ms, 231-281 ms elsewhere); a colour picture of the
    // layer's pixel budget took 450 ms at 20:1 and 570 ms lossless. A
    // stream is held to both caps below, within which every picture, noise
    // coded losslessly included, decodes in some 65 ms at most, well within
    // 100 ms together with the set-up the other bounds here allow. The
    // engine takes no JPEG 2000 file (no extension leads to it).
    //
    // The pixels, an eighth of the layer's budget (512 x 512).
    static constexpr uint64_t kMaxPixels = kMaxDecodedPixels / 8;
    // The samples of all components, each at its own size (subsampling
    // counted), in bytes: one a sample up to 8 bits, two up to 16, four
    // above. Held by the dearest bytes, those of 8-bit samples: 512 x 213
    // pixels of three 8-bit components, 512 x 320 of one 16-bit one.
    static constexpr uint64_t kMaxSampleBytes = 320u << 10;

    // Quality layers times precincts (of every resolution, component and
    // tile): OpenJPEG walks and keeps state for each pair, some 0.2 us and
    // 14 bytes apiece, so 65,535 layers of a 512 x 512 stream took 4.2 s
    // and 321 MiB. A picture of 20 layers in 64 tiles of four components
    // has some 36,000; this allows them within some 15 ms.
    static constexpr uint64_t kMaxLayerPrecincts = 64 * 1024;

    enum class Verdict {
        Fits,
        Unreadable,             // no size marker, or a header that ends inside a marker
        PastPixelBudget,        // the image area passes the layer's pixel budget
        PastFormatBudget,       // or those of JPEG 2000 (kMaxPixels, kMaxSampleBytes)
        TooManyComponents,
        TooManyTileComponents,
        TooManyLevels,          // more decompositions than the tile's smaller side allows
        CodeBlocksTooSmall,     // code blocks (or precincts) smaller than the least we decode
        TooManyTileParts,
        TooManyLayers,          // quality layers times precincts past kMaxLayerPrecincts
    };

    // The file is put back at nStart.
    Verdict Check(PixFile *pFile, int32_t nStart, uint32_t dwType);

    // The image area the size marker declares (0 before it is read).
    uint64_t GetWidth() const { return m_nWidth; }
    uint64_t GetHeight() const { return m_nHeight; }

private:
    struct CodingStyle {
        uint8_t nLevels;
        uint8_t nBlockWidthExponent;
        uint8_t nBlockHeightExponent;
        bool bPrecincts;
        uint16_t nLayers;  // 0 in a COC, which leaves them to the COD
    };
    Verdict CheckStream(PixReader &reader);
    Verdict ReadSize(PixReader &reader);
    Verdict ReadComponents(PixReader &reader, uint32_t nLeft, uint32_t nTop, uint32_t nRight, uint32_t nBottom);
    Verdict ReadMainHeader(PixReader &reader);
    Verdict ReadTileParts(PixReader &reader);
    Verdict ReadMarkersUntil(PixReader &reader, uint16_t nEnd, uint64_t nLimit);
    Verdict ReadCodingStyle(PixReader &reader, uint16_t nMarker);
    Verdict CheckBlocksAndReadPrecincts(PixReader &reader, const CodingStyle &style, uint64_t &nPrecincts) const;
    Verdict CountLayerPrecincts(const CodingStyle &style, uint64_t nPrecincts);
    uint64_t CountPrecincts(uint32_t nLevels, uint32_t nLevel, uint8_t nExponents) const;
    uint32_t GetMostLevels() const;

    uint64_t m_nWidth = 0;
    uint64_t m_nHeight = 0;
    uint64_t m_nTileWidth = 0;
    uint64_t m_nTileHeight = 0;
    uint64_t m_nTiles = 0;
    uint32_t m_nComponents = 0;
    uint64_t m_nSampleBytes = 0;  // of all components at their own size
    int64_t m_nStreamStart = 0;
    // The most layers and the most precincts of one tile's component any
    // coding style declared: their product bounds every style's.
    uint64_t m_nMostLayers = 1;
    uint64_t m_nMostPrecincts = 0;
};
