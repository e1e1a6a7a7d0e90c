#include "image/PixImageJAS.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "image/OpenJpegLibrary.h"

namespace {

constexpr const char *kNoStream = "error: cannot open standard input";
constexpr const char *kJasUnknownFormat = "error: unknowm format";
constexpr const char *kCannotLoad = "error: cannot load image data";
constexpr const char *kTooManyComponents = "error: too many components";
constexpr const char *kWrongFrame = "wrong frame!";
constexpr const char *kTooLarge = "PIXIMAGE_MAX_MEMORY exceeded";

// A file of more components than this is refused rather than decoded.
constexpr uint32_t kMaxComponents = 64;
constexpr size_t kSignatureBytes = 12;
constexpr uint8_t kJp2Signature[kSignatureBytes] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                                    0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
constexpr uint8_t kCodeStreamSignature[4] = {0xFF, 0x4F, 0xFF, 0x51};  // SOC, then SIZ
// OpenJPEG reads through a buffer of this size.
constexpr OPJ_SIZE_T kStreamBufferBytes = 64 * 1024;

// Where the code stream begins in the PixFile: OpenJPEG's positions count
// from there.
struct StreamSource {
    PixFile *pFile;
    int32_t nStart;
};

OPJ_SIZE_T ReadSource(void *pBuffer, OPJ_SIZE_T nBytes, void *pUserData)
{
    StreamSource *pSource = static_cast<StreamSource *>(pUserData);
    const size_t nRead = pSource->pFile->Read(pBuffer, 1, nBytes);
    return nRead == 0 ? static_cast<OPJ_SIZE_T>(-1) : nRead;
}

bool SeekSource(StreamSource *pSource, int64_t nPosition)
{
    if (nPosition < 0 || nPosition > INT32_MAX)
        return false;
    return pSource->pFile->Seek(static_cast<int32_t>(nPosition), PixFile::SeekSet);
}

OPJ_OFF_T SkipSource(OPJ_OFF_T nBytes, void *pUserData)
{
    StreamSource *pSource = static_cast<StreamSource *>(pUserData);
    const int32_t nHere = pSource->pFile->Tell();
    if (nHere < 0 || nBytes > INT32_MAX || nBytes < INT32_MIN)
        return -1;
    return SeekSource(pSource, static_cast<int64_t>(nHere) + nBytes) ? nBytes : -1;
}

OPJ_BOOL SeekSourceFromStart(OPJ_OFF_T nPosition, void *pUserData)
{
    StreamSource *pSource = static_cast<StreamSource *>(pUserData);
    if (nPosition < 0 || nPosition > INT32_MAX)
        return OPJ_FALSE;
    return SeekSource(pSource, static_cast<int64_t>(pSource->nStart) + nPosition) ? OPJ_TRUE : OPJ_FALSE;
}

struct StreamCloser {
    void operator()(opj_stream_t *pStream) const { GetOpenJpegLibrary().opj_stream_destroy(pStream); }
};
struct CodecCloser {
    void operator()(opj_codec_t *pCodec) const { GetOpenJpegLibrary().opj_destroy_codec(pCodec); }
};
struct ImageCloser {
    void operator()(opj_image_t *pImage) const { GetOpenJpegLibrary().opj_image_destroy(pImage); }
};

opj_stream_t *CreateStream(StreamSource &source)
{
    const OpenJpegLibrary &openjpeg = GetOpenJpegLibrary();
    opj_stream_t *pStream = openjpeg.opj_stream_create(kStreamBufferBytes, OPJ_TRUE);
    if (pStream == nullptr)
        return nullptr;
    const int32_t nSize = source.pFile->Size();
    openjpeg.opj_stream_set_user_data(pStream, &source, nullptr);
    openjpeg.opj_stream_set_user_data_length(
        pStream, nSize > source.nStart ? static_cast<OPJ_UINT64>(nSize - source.nStart) : 0);
    openjpeg.opj_stream_set_read_function(pStream, ReadSource);
    openjpeg.opj_stream_set_skip_function(pStream, SkipSource);
    openjpeg.opj_stream_set_seek_function(pStream, SeekSourceFromStart);
    return pStream;
}

// The type the signature at the current position names, or Unknown. The
// file is put back where it was.
uint32_t DetectType(PixFile *pFile, int32_t nStart)
{
    uint8_t signature[kSignatureBytes] = {};
    const size_t nRead = pFile->Read(signature, 1, sizeof(signature));
    pFile->Seek(nStart, PixFile::SeekSet);
    if (nRead == kSignatureBytes && std::memcmp(signature, kJp2Signature, kSignatureBytes) == 0)
        return PixType::Jp2;
    if (nRead >= sizeof(kCodeStreamSignature) &&
        std::memcmp(signature, kCodeStreamSignature, sizeof(kCodeStreamSignature)) == 0)
        return PixType::Jpc;
    return PixType::Unknown;
}

// OpenJPEG allocates several KiB of coding parameters for every tile the
// size marker declares, before any tile is read: a code stream of a hundred
// bytes declaring 63488 one-row tiles asked for 345 MiB. No picture under
// the layer's cap needs more tiles than this unless its tiles are smaller
// than 64 x 64.
constexpr uint64_t kMaxTiles = 8192;
constexpr uint32_t kBoxHeaderBytes = 8;
constexpr uint32_t kCodeStreamBox = 0x6A703263;  // 'jp2c'
// A JP2 file's code stream box follows a handful of header boxes.
constexpr int kMaxBoxesBeforeCodeStream = 64;
// From the SOC marker: SOC, SIZ, Lsiz, Rsiz, then eight 32-bit fields.
constexpr size_t kSizeMarkerBytes = 2 + 2 + 2 + 2 + 8 * 4;

uint32_t ReadBigEndian32(const uint8_t *p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The position of a JP2 file's code stream, or -1 when no code stream box
// is found among the first boxes.
int64_t FindCodeStream(PixFile *pFile, int32_t nStart)
{
    int64_t nBox = nStart;
    for (int i = 0; i < kMaxBoxesBeforeCodeStream && nBox <= INT32_MAX; ++i) {
        uint8_t header[kBoxHeaderBytes + 8] = {};
        if (!pFile->Seek(static_cast<int32_t>(nBox), PixFile::SeekSet) ||
            pFile->Read(header, 1, sizeof(header)) < kBoxHeaderBytes)
            return -1;
        const uint32_t nLength = ReadBigEndian32(header);
        if (ReadBigEndian32(header + 4) == kCodeStreamBox)
            return nBox + (nLength == 1 ? 16 : kBoxHeaderBytes);
        // A box to the end of the file, or an extended length beyond it, holds
        // no code stream box after it.
        if (nLength < kBoxHeaderBytes)
            return -1;
        nBox += nLength;
    }
    return -1;
}

// What the code stream's size marker declares: the image area and its
// count of tiles; all 0 when it cannot be read, which OpenJPEG then reports
// itself.
struct DeclaredSize {
    uint64_t nWidth = 0;
    uint64_t nHeight = 0;
    uint64_t nTiles = 0;
};

DeclaredSize ReadDeclaredSize(PixFile *pFile, int32_t nStart, uint32_t dwType)
{
    const int64_t nStream = dwType == PixType::Jp2 ? FindCodeStream(pFile, nStart) : nStart;
    uint8_t siz[kSizeMarkerBytes] = {};
    const bool bRead = nStream >= 0 && nStream <= INT32_MAX &&
                       pFile->Seek(static_cast<int32_t>(nStream), PixFile::SeekSet) &&
                       pFile->Read(siz, 1, sizeof(siz)) == sizeof(siz);
    pFile->Seek(nStart, PixFile::SeekSet);
    if (!bRead || std::memcmp(siz, kCodeStreamSignature, sizeof(kCodeStreamSignature)) != 0)
        return {};
    const uint32_t nWidth = ReadBigEndian32(siz + 8), nHeight = ReadBigEndian32(siz + 12);
    const uint32_t nLeft = ReadBigEndian32(siz + 16), nTop = ReadBigEndian32(siz + 20);
    const uint32_t nTileWidth = ReadBigEndian32(siz + 24), nTileHeight = ReadBigEndian32(siz + 28);
    const uint32_t nTileLeft = ReadBigEndian32(siz + 32), nTileTop = ReadBigEndian32(siz + 36);
    DeclaredSize size;
    size.nWidth = nWidth - std::min(nLeft, nWidth);
    size.nHeight = nHeight - std::min(nTop, nHeight);
    if (nTileWidth == 0 || nTileHeight == 0 || nTileLeft >= nWidth || nTileTop >= nHeight)
        return size;
    const uint64_t nAcross = (uint64_t{nWidth} - nTileLeft + nTileWidth - 1) / nTileWidth;
    const uint64_t nDown = (uint64_t{nHeight} - nTileTop + nTileHeight - 1) / nTileHeight;
    size.nTiles = nAcross * nDown;
    return size;
}

uint32_t CeilDivide(uint32_t value, uint32_t divisor)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(value) + divisor - 1) / divisor);
}

// Each component's samples are held by OpenJPEG as 32-bit words: a
// header whose components would need more than the layer holds as a
// picture is refused before anything is decoded. OpenJPEG holds all of
// them at once, so their sum is bounded too, by what four full components
// (colour and alpha) of a picture of the pixel budget take.
constexpr uint64_t kMaxAllComponentsBytes = 4 * kMaxDecodedPixels * sizeof(OPJ_INT32);

bool ComponentsFit(const opj_image_t &image)
{
    if (image.x1 < image.x0 || image.y1 < image.y0)
        return false;
    uint64_t nTotal = 0;
    for (uint32_t i = 0; i < image.numcomps; ++i) {
        const opj_image_comp_t &comp = image.comps[i];
        if (comp.dx == 0 || comp.dy == 0)
            return false;
        const uint64_t nWidth = CeilDivide(image.x1, comp.dx) - static_cast<uint64_t>(CeilDivide(image.x0, comp.dx));
        const uint64_t nHeight = CeilDivide(image.y1, comp.dy) - static_cast<uint64_t>(CeilDivide(image.y0, comp.dy));
        const uint64_t nBytes = nWidth * nHeight * sizeof(OPJ_INT32);
        nTotal += nBytes;
        if (nBytes > PIXIMAGE_MAX_MEMORY || nTotal > kMaxAllComponentsBytes)
            return false;
    }
    return true;
}

bool ComponentIsComplete(const opj_image_comp_t &comp)
{
    return comp.data != nullptr && comp.w > 0 && comp.h > 0;
}

// A sample brought to 8 bits: shifted, then cut to its low byte as a
// byte-sized pixel setter would (signed samples wrap).
uint8_t SampleToByte(OPJ_INT32 sample, uint32_t nShift)
{
    return static_cast<uint8_t>(sample >> nShift);
}

uint32_t ShiftFor(uint32_t nPrecision)
{
    return nPrecision > 8 ? std::min<uint32_t>(nPrecision - 8, 31) : 0;
}

// sYCC to RGB at the components' own precision, clamped to its range.
void YccToRgb(const OPJ_INT32 ycc[3], uint32_t nPrecision, bool bSigned, OPJ_INT32 rgb[3])
{
    const double half = std::ldexp(1.0, static_cast<int>(nPrecision) - 1);
    const double offset = bSigned ? 0.0 : half;
    const double minimum = bSigned ? -half : 0.0;
    const double maximum = bSigned ? half - 1 : 2 * half - 1;
    const double y = ycc[0], cb = ycc[1] - offset, cr = ycc[2] - offset;
    const double values[3] = {y + 1.402 * cr, y - 0.344136 * cb - 0.714136 * cr, y + 1.772 * cb};
    for (int i = 0; i < 3; ++i)
        rgb[i] = static_cast<OPJ_INT32>(std::lround(std::clamp(values[i], minimum, maximum)));
}

}  // namespace

bool PixImageJAS::Decode(PixFile *pFile, uint32_t)
{
    if (pFile == nullptr)
        return false;
    // A file without bytes has no position; it fails as an unknown format.
    StreamSource source{pFile, std::max(pFile->Tell(), 0)};
    // The signature first: the dispatch offers pictures of every other
    // format to this decoder too, and they must not load OpenJPEG.
    const uint32_t dwType = DetectType(pFile, source.nStart);
    if (dwType == PixType::Unknown) {
        SetLastError(kJasUnknownFormat, PixErrorKind::Unsupported);
        return false;
    }
    // A machine without OpenJPEG cannot read the format: the file is not
    // to blame, so the failure is an unsupported one.
    if (OpenJpegLibrary::Load() == nullptr) {
        SetLastError(kCannotLoad, PixErrorKind::Unsupported);
        return false;
    }
    const OpenJpegLibrary &openjpeg = GetOpenJpegLibrary();
    std::unique_ptr<opj_stream_t, StreamCloser> stream(CreateStream(source));
    if (!stream) {
        SetLastError(kNoStream, PixErrorKind::OutOfMemory);
        return false;
    }
    // Both before OpenJPEG reads the header, which allocates for the
    // picture and its tiles.
    const DeclaredSize declared = ReadDeclaredSize(pFile, source.nStart, dwType);
    if (!CheckPixelBudget(declared.nWidth, declared.nHeight))
        return false;
    if (declared.nTiles > kMaxTiles) {
        SetLastError(kTooLarge, PixErrorKind::TooLarge);
        return false;
    }
    std::unique_ptr<opj_codec_t, CodecCloser> codec(
        openjpeg.opj_create_decompress(dwType == PixType::Jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    opj_dparameters_t parameters;
    openjpeg.opj_set_default_decoder_parameters(&parameters);
    opj_image_t *pRawImage = nullptr;
    if (!codec || !openjpeg.opj_setup_decoder(codec.get(), &parameters) ||
        !openjpeg.opj_read_header(stream.get(), codec.get(), &pRawImage)) {
        openjpeg.opj_image_destroy(pRawImage);
        SetLastError(kCannotLoad, PixErrorKind::Corrupt);
        return false;
    }
    std::unique_ptr<opj_image_t, ImageCloser> image(pRawImage);
    if (image->numcomps > kMaxComponents) {
        SetLastError(kTooManyComponents, PixErrorKind::Unsupported);
        return false;
    }
    // The image area holds every component, subsampled ones smaller.
    if (!CheckPixelBudget(uint64_t{image->x1} - std::min(image->x0, image->x1),
                          uint64_t{image->y1} - std::min(image->y0, image->y1)))
        return false;
    if (!ComponentsFit(*image)) {
        SetLastError(kTooLarge, PixErrorKind::TooLarge);
        return false;
    }
    if (!openjpeg.opj_decode(codec.get(), stream.get(), image.get()) || image->numcomps == 0) {
        SetLastError(kCannotLoad, PixErrorKind::Corrupt);
        return false;
    }
    // The picture is complete once decoded; the end step only reads the
    // boxes after the code stream, whose faults do not matter here.
    openjpeg.opj_end_decompress(codec.get(), stream.get());
    for (uint32_t i = 0; i < image->numcomps; ++i) {
        if (!ComponentIsComplete(image->comps[i])) {
            SetLastError(kCannotLoad, PixErrorKind::Corrupt);
            return false;
        }
    }
    const opj_image_comp_t *pComps = image->comps;
    const bool bColor = image->numcomps == 3 && pComps[1].w == pComps[0].w && pComps[2].w == pComps[0].w &&
                        pComps[1].h == pComps[0].h && pComps[2].h == pComps[0].h &&
                        pComps[1].prec == pComps[0].prec && pComps[2].prec == pComps[0].prec;
    return bColor ? DecodeColor(*image, dwType) : DecodeGrey(*image, dwType);
}

bool PixImageJAS::DecodeColor(const opj_image &image, uint32_t dwType)
{
    const opj_image_comp_t *pComps = image.comps;
    const uint32_t dwWidth = pComps[0].w;
    const uint32_t dwHeight = pComps[0].h;
    if (Create(dwWidth, dwHeight, 24, dwType) == nullptr)
        return false;
    const uint32_t nShift = ShiftFor(pComps[0].prec);
    const bool bYcc = image.color_space == OPJ_CLRSPC_SYCC;
    for (uint32_t y = 0; y < dwHeight; ++y) {
        uint8_t *pRow = GetBits(dwHeight - 1 - y);
        const size_t nFirst = static_cast<size_t>(y) * dwWidth;
        for (uint32_t x = 0; x < dwWidth; ++x) {
            OPJ_INT32 rgb[3] = {pComps[0].data[nFirst + x], pComps[1].data[nFirst + x], pComps[2].data[nFirst + x]};
            if (bYcc) {
                const OPJ_INT32 ycc[3] = {rgb[0], rgb[1], rgb[2]};
                YccToRgb(ycc, pComps[0].prec, pComps[0].sgnd != 0, rgb);
            }
            pRow[3 * x] = SampleToByte(rgb[2], nShift);
            pRow[3 * x + 1] = SampleToByte(rgb[1], nShift);
            pRow[3 * x + 2] = SampleToByte(rgb[0], nShift);
        }
    }
    return true;
}

bool PixImageJAS::DecodeGrey(const opj_image &image, uint32_t dwType)
{
    SetNumFrames(static_cast<int32_t>(image.numcomps));
    const int32_t nFrame = GetFrameIndex();
    if (nFrame < 0 || static_cast<uint32_t>(nFrame) >= image.numcomps) {
        SetLastError(kWrongFrame, PixErrorKind::Unsupported);
        return false;
    }
    // The delivered component's own size and precision: subsampled
    // components are smaller than the first one.
    const opj_image_comp_t &comp = image.comps[nFrame];
    if (Create(comp.w, comp.h, std::min<uint32_t>(comp.prec, 8), dwType) == nullptr)
        return false;
    SetGrayPalette();
    const uint32_t nShift = ShiftFor(comp.prec);
    for (uint32_t y = 0; y < comp.h; ++y) {
        const OPJ_INT32 *pSamples = comp.data + static_cast<size_t>(y) * comp.w;
        const int32_t nRow = static_cast<int32_t>(comp.h - 1 - y);
        for (uint32_t x = 0; x < comp.w; ++x)
            SetPixelIndex(static_cast<int32_t>(x), nRow, SampleToByte(pSamples[x], nShift));
    }
    return true;
}
