#include "image/PixJ2kHeader.h"

#include <algorithm>
#include <bit>

#include "image/PixTypes.h"

namespace {

constexpr uint16_t kStartOfCodeStream = 0xFF4F;  // SOC
constexpr uint16_t kSizeMarker = 0xFF51;         // SIZ
constexpr uint16_t kCodingStyle = 0xFF52;        // COD
constexpr uint16_t kComponentStyle = 0xFF53;     // COC
constexpr uint16_t kStartOfTile = 0xFF90;        // SOT
constexpr uint16_t kStartOfData = 0xFF93;        // SOD
constexpr uint16_t kEndOfCodeStream = 0xFFD9;    // EOC

// The marker segments OpenJPEG reads by their length. It looks past any
// other marker by searching for the next one it knows, so the body of an
// unknown segment could hide a coding style from a reader that steps over
// it: a stream with one is refused.
bool IsSteppedOverMarker(uint16_t nMarker)
{
    switch (nMarker) {
    case 0xFF50:  // CAP
    case 0xFF55:  // TLM
    case 0xFF57:  // PLM
    case 0xFF58:  // PLT
    case 0xFF5C:  // QCD
    case 0xFF5D:  // QCC
    case 0xFF5E:  // RGN
    case 0xFF5F:  // POC
    case 0xFF60:  // PPM
    case 0xFF61:  // PPT
    case 0xFF63:  // CRG
    case 0xFF64:  // COM
    case 0xFF74:  // MCT
    case 0xFF75:  // MCC
    case 0xFF77:  // MCO
    case 0xFF78:  // CBD
        return true;
    default:
        return false;
    }
}

// OpenJPEG sets up each component of each tile (its resolutions, bands,
// precincts and code blocks) as it reads the header: some 25 KiB and 30
// microseconds apiece, so 8192 tiles of 64 components took 3.3 s and 610
// MiB. A picture of the pixel budget cut into 64 x 64 tiles has 512 tiles;
// with four components that is 2048. Smaller tiles only waste bytes.
constexpr uint64_t kMaxTileComponents = 2048;

// The least code block side decoded (as a power of two): 16 x 16. Each code
// block costs OpenJPEG its own state whatever it holds, and a picture of
// the budget in 4 x 4 blocks has 131072 of them a component. Encoders
// write 64 x 64 (32 x 32 at the least); a precinct partition narrows the
// blocks of its level to the precinct (half of it above the lowest level),
// and is held to the same side.
constexpr uint32_t kMinCodeBlockExponent = 4;

// Every tile part costs OpenJPEG a record and a copy of its data: 4000
// empty ones took 0.4 s and 95 MiB. An encoder writes one tile part for
// each tile, or one for each resolution or component of it; past this a
// stream is made to cost.
constexpr uint64_t kMaxTileParts = 4096;

// Decompositions: the code stream allows 32, and a level below one pixel a side
// holds nothing.
constexpr uint32_t kMostLevelsAllowed = 32;
constexpr uint32_t kLargestCodeBlockExponent = 10;

constexpr size_t kSignatureBytes = 12;
constexpr uint8_t kJp2Signature[kSignatureBytes] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                                    0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
constexpr uint32_t kBoxHeaderBytes = 8;
constexpr uint32_t kExtendedBoxHeaderBytes = 16;
constexpr uint32_t kCodeStreamBox = 0x6A703263;  // 'jp2c'
constexpr uint32_t kHeaderBox = 0x6A703268;      // 'jp2h', which holds the next
constexpr uint32_t kPaletteBox = 0x70636C72;     // 'pclr': entries (2 bytes), columns (1 byte)
// A JP2 file's code stream box follows a handful of header boxes.
constexpr int kMaxBoxesBeforeCodeStream = 64;
// SIZ after its length: Rsiz, eight 32-bit fields, Csiz; then three bytes a
// component.
constexpr uint32_t kSizeFixedBytes = 2 + 8 * 4 + 2;
constexpr uint32_t kSizeComponentBytes = 3;
constexpr uint32_t kTilePartHeaderBytes = 12;  // SOT, Lsot, Isot, Psot, TPsot, TNsot
constexpr uint8_t kPrecinctsFlag = 0x01;
// The precinct exponents of a level without a partition: one precinct.
constexpr uint8_t kWholeLevelExponents = 0xFF;

// The columns of the palette box among a JP2 header box's boxes (0 when it
// has none): OpenJPEG makes a component of each. nEnd is the header box's end.
bool ReadPaletteColumns(PixReader &reader, uint64_t nBox, uint64_t nEnd, uint32_t &nColumns)
{
    for (int i = 0; i < kMaxBoxesBeforeCodeStream && nBox + kBoxHeaderBytes <= nEnd; ++i) {
        uint32_t nLength = 0, nKind = 0;
        if (!reader.SeekTo(nBox) || !reader.ReadU32BE(nLength) || !reader.ReadU32BE(nKind) || nLength < kBoxHeaderBytes)
            return false;
        uint16_t nEntries = 0;
        uint8_t nPaletteColumns = 0;
        if (nKind == kPaletteBox) {
            if (!reader.ReadU16BE(nEntries) || !reader.ReadU8(nPaletteColumns))
                return false;
            nColumns = std::max<uint32_t>(nColumns, nPaletteColumns);
        }
        nBox += nLength;
    }
    return true;
}

// The position of a JP2 file's code stream, or -1 when no code stream box
// is found among the first boxes; nColumns gets the widest palette of the
// header boxes before it.
int64_t FindCodeStream(PixReader &reader, int32_t nStart, uint32_t &nColumns)
{
    uint64_t nBox = static_cast<uint64_t>(nStart);
    for (int i = 0; i < kMaxBoxesBeforeCodeStream; ++i) {
        uint32_t nLength = 0, nKind = 0;
        if (!reader.SeekTo(nBox) || !reader.ReadU32BE(nLength) || !reader.ReadU32BE(nKind))
            return -1;
        if (nKind == kCodeStreamBox)
            return static_cast<int64_t>(nBox + (nLength == 1 ? kExtendedBoxHeaderBytes : kBoxHeaderBytes));
        // A box to the end of the file, or an extended length, ends the
        // search: the code stream box is not that far in.
        if (nLength < kBoxHeaderBytes)
            return -1;
        if (nKind == kHeaderBox && !ReadPaletteColumns(reader, nBox + kBoxHeaderBytes, nBox + nLength, nColumns))
            return -1;
        nBox += nLength;
    }
    return -1;
}

bool HasJp2Signature(PixReader &reader)
{
    uint8_t signature[kSignatureBytes] = {};
    return reader.ReadBytes(signature) && std::equal(signature, signature + kSignatureBytes, kJp2Signature);
}

uint32_t CeilDivide(uint32_t nValue, uint32_t nDivisor)
{
    return static_cast<uint32_t>((uint64_t{nValue} + nDivisor - 1) / nDivisor);
}

}  // namespace

PixJ2kHeader::Verdict PixJ2kHeader::Check(PixFile *pFile, int32_t nStart, uint32_t dwType)
{
    PixReader reader(pFile);
    if (pFile == nullptr || nStart < 0)
        return Verdict::Unreadable;
    m_nStreamStart = nStart;
    uint32_t nPaletteColumns = 0;
    if (dwType == PixType::Jp2) {
        const bool bSigned = HasJp2Signature(reader);
        m_nStreamStart = bSigned ? FindCodeStream(reader, nStart, nPaletteColumns) : -1;
    }
    Verdict eVerdict = Verdict::Unreadable;
    if (m_nStreamStart >= 0 && reader.SeekTo(static_cast<uint64_t>(m_nStreamStart)))
        eVerdict = CheckStream(reader);
    if (eVerdict == Verdict::Fits && nPaletteColumns > kMaxComponents)
        eVerdict = Verdict::TooManyComponents;
    pFile->Seek(nStart, PixFile::SeekSet);
    return eVerdict;
}

PixJ2kHeader::Verdict PixJ2kHeader::CheckStream(PixReader &reader)
{
    uint16_t nMarker = 0;
    if (!reader.ReadU16BE(nMarker) || nMarker != kStartOfCodeStream)
        return Verdict::Unreadable;
    Verdict eVerdict = ReadSize(reader);
    if (eVerdict == Verdict::Fits)
        eVerdict = ReadMainHeader(reader);
    if (eVerdict == Verdict::Fits)
        eVerdict = ReadTileParts(reader);
    return eVerdict;
}

PixJ2kHeader::Verdict PixJ2kHeader::ReadSize(PixReader &reader)
{
    uint16_t nMarker = 0, nLength = 0, nCapabilities = 0, nComponents = 0;
    uint32_t nRight = 0, nBottom = 0, nLeft = 0, nTop = 0;
    uint32_t nTileWidth = 0, nTileHeight = 0, nTileLeft = 0, nTileTop = 0;
    reader.ReadU16BE(nMarker);
    reader.ReadU16BE(nLength);
    reader.ReadU16BE(nCapabilities);
    for (uint32_t *pField : {&nRight, &nBottom, &nLeft, &nTop, &nTileWidth, &nTileHeight, &nTileLeft, &nTileTop})
        reader.ReadU32BE(*pField);
    reader.ReadU16BE(nComponents);
    if (!reader.IsValid() || nMarker != kSizeMarker || nRight <= nLeft || nBottom <= nTop || nTileWidth == 0 ||
        nTileHeight == 0 || nTileLeft > nLeft || nTileTop > nTop || nComponents == 0 ||
        nLength != 2 + kSizeFixedBytes + kSizeComponentBytes * uint32_t{nComponents})
        return Verdict::Unreadable;
    m_nWidth = nRight - nLeft;
    m_nHeight = nBottom - nTop;
    m_nTileWidth = std::min<uint64_t>(nTileWidth, m_nWidth);
    m_nTileHeight = std::min<uint64_t>(nTileHeight, m_nHeight);
    m_nComponents = nComponents;
    m_nTiles = uint64_t{CeilDivide(nRight - nTileLeft, nTileWidth)} * CeilDivide(nBottom - nTileTop, nTileHeight);
    if (!IsWithinPixelBudget(m_nWidth, m_nHeight))
        return Verdict::PastPixelBudget;
    if (m_nWidth * m_nHeight > kMaxPixels)
        return Verdict::PastFormatBudget;
    if (m_nComponents > kMaxComponents)
        return Verdict::TooManyComponents;
    const Verdict eVerdict = ReadComponents(reader, nLeft, nTop, nRight, nBottom);
    if (eVerdict != Verdict::Fits)
        return eVerdict;
    if (m_nSampleBytes > kMaxSampleBytes)
        return Verdict::PastFormatBudget;
    if (m_nTiles * m_nComponents > kMaxTileComponents)
        return Verdict::TooManyTileComponents;
    return Verdict::Fits;
}

// Each component: its precision (Ssiz: the sign in the top bit, the bits
// less one below) and its subsampling across and down. The samples are
// counted at the component's own size, in the bytes OpenJPEG's decoder
// works through for each: one up to 8 bits, two up to 16, four above.
PixJ2kHeader::Verdict PixJ2kHeader::ReadComponents(PixReader &reader, uint32_t nLeft, uint32_t nTop, uint32_t nRight,
                                                   uint32_t nBottom)
{
    m_nSampleBytes = 0;
    for (uint32_t i = 0; i < m_nComponents; ++i) {
        uint8_t nPrecision = 0, nAcross = 0, nDown = 0;
        reader.ReadU8(nPrecision);
        reader.ReadU8(nAcross);
        reader.ReadU8(nDown);
        if (!reader.IsValid() || nAcross == 0 || nDown == 0)
            return Verdict::Unreadable;
        const uint32_t nBits = (nPrecision & 0x7Fu) + 1;
        const uint64_t nBytes = nBits <= 8 ? 1 : nBits <= 16 ? 2 : 4;
        const uint64_t nWidth = CeilDivide(nRight, nAcross) - CeilDivide(nLeft, nAcross);
        const uint64_t nHeight = CeilDivide(nBottom, nDown) - CeilDivide(nTop, nDown);
        m_nSampleBytes += nWidth * nHeight * nBytes;
    }
    return Verdict::Fits;
}

// The main header runs from the size marker to the first tile part.
PixJ2kHeader::Verdict PixJ2kHeader::ReadMainHeader(PixReader &reader)
{
    return ReadMarkersUntil(reader, kStartOfTile, UINT64_MAX);
}

// Each marker segment gives its length: those but the coding styles are
// stepped over. nLimit is the first position past the header.
PixJ2kHeader::Verdict PixJ2kHeader::ReadMarkersUntil(PixReader &reader, uint16_t nEnd, uint64_t nLimit)
{
    for (;;) {
        const int32_t nHere = reader.Tell();
        uint16_t nMarker = 0, nLength = 0;
        if (nHere < 0 || !reader.ReadU16BE(nMarker))
            return Verdict::Unreadable;
        if (nMarker == nEnd)
            return Verdict::Fits;
        if (!reader.ReadU16BE(nLength) || nLength < 2 || (nMarker >> 8) != 0xFF ||
            static_cast<uint64_t>(nHere) + 2 + nLength > nLimit)
            return Verdict::Unreadable;
        if (nMarker == kCodingStyle || nMarker == kComponentStyle) {
            const Verdict eVerdict = ReadCodingStyle(reader, nMarker);
            if (eVerdict != Verdict::Fits)
                return eVerdict;
        } else if (!IsSteppedOverMarker(nMarker)) {
            return Verdict::Unreadable;
        }
        if (!reader.SeekTo(static_cast<uint64_t>(nHere) + 2 + nLength))
            return Verdict::Unreadable;
    }
}

// COD: Scod, progression order, layers (2 bytes), transform; COC: the
// component (one byte below 257 components), Scoc. Both then: levels,
// code block width and height, code block style, wavelet, and with the
// precincts flag one byte of precinct exponents a level.
PixJ2kHeader::Verdict PixJ2kHeader::ReadCodingStyle(PixReader &reader, uint16_t nMarker)
{
    uint8_t nComponent = 0, nStyle = 0, nIgnored = 0;
    CodingStyle style{};
    if (nMarker == kComponentStyle)
        reader.ReadU8(nComponent);
    reader.ReadU8(nStyle);
    if (nMarker == kCodingStyle) {
        reader.ReadU8(nIgnored);
        reader.ReadU16BE(style.nLayers);
        reader.ReadU8(nIgnored);
        if (style.nLayers == 0)
            return Verdict::Unreadable;
    }
    reader.ReadU8(style.nLevels);
    reader.ReadU8(style.nBlockWidthExponent);
    reader.ReadU8(style.nBlockHeightExponent);
    reader.Skip(2);
    style.bPrecincts = (nStyle & kPrecinctsFlag) != 0;
    if (!reader.IsValid())
        return Verdict::Unreadable;
    uint64_t nPrecincts = 0;
    const Verdict eVerdict = CheckBlocksAndReadPrecincts(reader, style, nPrecincts);
    return eVerdict == Verdict::Fits ? CountLayerPrecincts(style, nPrecincts) : eVerdict;
}

// The levels and code blocks of a coding style checked, then its precinct
// partition read (a byte a level) and checked; nPrecincts gets the
// precincts of one component of the largest tile, all levels together.
PixJ2kHeader::Verdict PixJ2kHeader::CheckBlocksAndReadPrecincts(PixReader &reader, const CodingStyle &style,
                                                                 uint64_t &nPrecincts) const
{
    if (style.nLevels > GetMostLevels())
        return Verdict::TooManyLevels;
    const uint32_t nBlockWidth = style.nBlockWidthExponent + 2u, nBlockHeight = style.nBlockHeightExponent + 2u;
    if (nBlockWidth > kLargestCodeBlockExponent || nBlockHeight > kLargestCodeBlockExponent)
        return Verdict::Unreadable;
    if (nBlockWidth < kMinCodeBlockExponent || nBlockHeight < kMinCodeBlockExponent)
        return Verdict::CodeBlocksTooSmall;
    for (uint32_t nLevel = 0; nLevel <= style.nLevels; ++nLevel) {
        uint8_t nPrecinct = kWholeLevelExponents;
        if (style.bPrecincts && !reader.ReadU8(nPrecinct))
            return Verdict::Unreadable;
        nPrecincts += CountPrecincts(style.nLevels, nLevel, nPrecinct);
        if (!style.bPrecincts)
            continue;
        // Above the lowest level a precinct's code blocks lie in one of its
        // bands, half its side.
        const uint32_t nHalving = nLevel == 0 ? 0 : 1;
        const uint32_t nWidth = nPrecinct & 0x0Fu, nHeight = nPrecinct >> 4;
        if (nWidth < kMinCodeBlockExponent + nHalving || nHeight < kMinCodeBlockExponent + nHalving)
            return Verdict::CodeBlocksTooSmall;
    }
    return Verdict::Fits;
}

// The precincts of one resolution level (0 the lowest of nLevels
// decompositions) of one component of the largest tile, their exponents as
// the precinct byte gives them (width in the low four bits).
uint64_t PixJ2kHeader::CountPrecincts(uint32_t nLevels, uint32_t nLevel, uint8_t nExponents) const
{
    const uint32_t nShift = nLevels - nLevel;
    const uint64_t nWidth = (m_nTileWidth + (uint64_t{1} << nShift) - 1) >> nShift;
    const uint64_t nHeight = (m_nTileHeight + (uint64_t{1} << nShift) - 1) >> nShift;
    const uint32_t nWidthExponent = nExponents & 0x0Fu, nHeightExponent = nExponents >> 4;
    const uint64_t nAcross = (nWidth + (uint64_t{1} << nWidthExponent) - 1) >> nWidthExponent;
    const uint64_t nDown = (nHeight + (uint64_t{1} << nHeightExponent) - 1) >> nHeightExponent;
    return std::max<uint64_t>(nAcross, 1) * std::max<uint64_t>(nDown, 1);
}

// Every style is counted as if it held for every component of every tile,
// with the most layers any COD declared: a COC's component takes the
// layers of the COD, which may come after it.
PixJ2kHeader::Verdict PixJ2kHeader::CountLayerPrecincts(const CodingStyle &style, uint64_t nPrecincts)
{
    m_nMostLayers = std::max<uint64_t>(m_nMostLayers, style.nLayers);
    m_nMostPrecincts = std::max(m_nMostPrecincts, nPrecincts);
    const uint64_t nTileComponents = m_nTiles * m_nComponents;
    return m_nMostLayers * m_nMostPrecincts * nTileComponents > kMaxLayerPrecincts ? Verdict::TooManyLayers
                                                                                   : Verdict::Fits;
}

// A level halves the tile; past log2 of its smaller side the levels hold
// less than a pixel, and OpenJPEG sets up each of them for every component
// of every tile.
uint32_t PixJ2kHeader::GetMostLevels() const
{
    const uint64_t nSide = std::max<uint64_t>(std::min(m_nTileWidth, m_nTileHeight), 1);
    return std::min<uint32_t>(static_cast<uint32_t>(std::bit_width(nSide) - 1), kMostLevelsAllowed);
}

// Each tile part: SOT, its header of marker segments up to SOD, and its
// data; Psot is the length of all three, 0 for a last part that runs to
// the end of the stream.
PixJ2kHeader::Verdict PixJ2kHeader::ReadTileParts(PixReader &reader)
{
    int64_t nPart = reader.Tell() - 2;  // on the SOT the main header ended at
    for (uint64_t nCount = 1;; ++nCount) {
        if (nCount > kMaxTileParts)
            return Verdict::TooManyTileParts;
        uint16_t nLength = 0, nTile = 0;
        uint32_t nPartLength = 0;
        uint8_t nIndex = 0, nParts = 0;
        reader.ReadU16BE(nLength);
        reader.ReadU16BE(nTile);
        reader.ReadU32BE(nPartLength);
        reader.ReadU8(nIndex);
        reader.ReadU8(nParts);
        // A part whose header does not read hides what follows it: OpenJPEG
        // would search on for the next marker it knows.
        if (!reader.IsValid() || nPart < 0 || nLength != kTilePartHeaderBytes - 2 ||
            (nPartLength != 0 && nPartLength < kTilePartHeaderBytes + 2))
            return Verdict::Unreadable;
        const uint64_t nEnd = nPartLength == 0 ? UINT64_MAX : static_cast<uint64_t>(nPart) + nPartLength;
        const Verdict eVerdict = ReadMarkersUntil(reader, kStartOfData, nEnd);
        if (eVerdict != Verdict::Fits)
            return eVerdict;
        // The last part, or one whose data the file cuts short, ends the
        // stream; after any other comes the next part or the stream's end.
        uint16_t nMarker = 0;
        if (nPartLength == 0 || !reader.SeekTo(nEnd) || !reader.ReadU16BE(nMarker))
            return Verdict::Fits;
        if (nMarker != kStartOfTile)
            return nMarker == kEndOfCodeStream ? Verdict::Fits : Verdict::Unreadable;
        nPart = static_cast<int64_t>(nEnd);
    }
}
