/*
 * Decodes JPEG 2000 pictures, boxed or as a bare code stream, through OpenJPEG. Decode tells the
 * two apart by signature and has the declared sizes checked before the library is loaded. It then
 * gives OpenJPEG a stream whose callbacks read the PixFile, with positions counted from where the
 * picture begins. Three components alike in size and precision become one 24-bit picture;
 * otherwise the components count as grey frames and the frame index picks the one delivered. The
 * owners of stream, codec and image free them through the library, so they are made only after it
 * has loaded.
 */
#include "image/PixImageJAS.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "image/OpenJpegLibrary.h"
#include "image/PixJ2kHeader.h"

namespace {

constexpr const char *kNoStream = "error: cannot open standard input";
constexpr const char *kJasUnknownFormat = "error: unknowm format";
constexpr const char *kCannotLoad = "error: cannot load image data";
constexpr const char *kTooManyComponents = "error: too many components";
constexpr const char *kWrongFrame = "wrong frame!";
constexpr const char *kTooManyTileComponents = "error: too many tiles for its components";
constexpr const char *kTooManyLevels = "error: more resolution levels than the tile size allows";
constexpr const char *kCodeBlocksTooSmall = "error: code blocks or precincts too small";
constexpr const char *kTooManyTileParts = "error: too many tile parts";
constexpr const char *kTooManyLayers = "error: too many quality layers for its precincts";
constexpr const char *kPastFormatBudget = "error: picture too large to decode in time";

constexpr size_t kSignatureBytes = 12;
constexpr uint8_t kJp2Signature[kSignatureBytes] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                                    0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
constexpr uint8_t kCodeStreamSignature[4] = {0xFF, 0x4F, 0xFF, 0x51};  // SOC, then SIZ
// OpenJPEG reads through a buffer of this size.
constexpr OPJ_SIZE_T kStreamBufferBytes = 64 * 1024;

// Where the code stream begins in the PixFile: OpenJPEG's positions count
// from there.
struct StreamSource {
    // Borrowed: the stream is given no free function, so destroying it leaves the file open.
    PixFile *pFile;
    int32_t nStart;
};

// A short read is passed on as it is; only a read of nothing becomes -1, which OpenJPEG takes as
// the end of the stream.
OPJ_SIZE_T ReadSource(void *pBuffer, OPJ_SIZE_T nBytes, void *pUserData)
{
    StreamSource *pSource = static_cast<StreamSource *>(pUserData);
    const size_t nRead = pSource->pFile->Read(pBuffer, 1, nBytes);
    return nRead == 0 ? static_cast<OPJ_SIZE_T>(-1) : nRead;
}

// Takes a position in the file itself, not in the code stream. PixFile seeks with 32-bit
// positions, so a larger one is refused here rather than cut by the cast.
bool SeekSource(StreamSource *pSource, int64_t nPosition)
{
    if (nPosition < 0 || nPosition > INT32_MAX)
        return false;
    return pSource->pFile->Seek(static_cast<int32_t>(nPosition), PixFile::SeekSet);
}

// Moves relative to the current position and returns the distance moved, or -1. At 100, a skip of
// 50 seeks to 150 and returns 50; a skip of -200 would land at -100, which SeekSource refuses.
// Bounding nBytes first keeps the 64-bit sum from overflowing.
OPJ_OFF_T SkipSource(OPJ_OFF_T nBytes, void *pUserData)
{
    StreamSource *pSource = static_cast<StreamSource *>(pUserData);
    const int32_t nHere = pSource->pFile->Tell();
    if (nHere < 0 || nBytes > INT32_MAX || nBytes < INT32_MIN)
        return -1;
    return SeekSource(pSource, static_cast<int64_t>(nHere) + nBytes) ? nBytes : -1;
}

// With the code stream starting at 1000, position 20 seeks to 1020 in the file. Both terms fit 32
// bits, so the sum is exact in 64 bits, and SeekSource refuses it if it passes INT32_MAX.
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

// The stream keeps a pointer to source, so source must outlive it. Null is returned only when
// OpenJPEG cannot make the stream.
opj_stream_t *CreateStream(StreamSource &source)
{
    const OpenJpegLibrary &openjpeg = GetOpenJpegLibrary();
    opj_stream_t *pStream = openjpeg.opj_stream_create(kStreamBufferBytes, OPJ_TRUE);
    if (pStream == nullptr)
        return nullptr;
    const int32_t nSize = source.pFile->Size();
    openjpeg.opj_stream_set_user_data(pStream, &source, nullptr);
    // The length counts from the start of the picture: a file of 5000 bytes starting at 1000 gives
    // 4000. A start at or past the end gives 0 instead of a negative difference turned into a huge
    // unsigned length.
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
    // Needs only four bytes, so a file too short for the longer signature can still match here.
    if (nRead >= sizeof(kCodeStreamSignature) &&
        std::memcmp(signature, kCodeStreamSignature, sizeof(kCodeStreamSignature)) == 0)
        return PixType::Jpc;
    return PixType::Unknown;
}

// DecodeColor and DecodeGrey index data by w and h without a check of their own, so a component
// without samples has to be stopped before them.
bool ComponentIsComplete(const opj_image_comp_t &comp)
{
    return comp.data != nullptr && comp.w > 0 && comp.h > 0;
}

// A sample brought to 8 bits: shifted, then cut to its low byte as a
// byte-sized pixel setter would (signed samples wrap).
uint8_t SampleToByte(OPJ_INT32 sample, uint32_t nShift)
{
    // With a shift of 4, the 12-bit sample 4095 becomes 255. A signed -2048 becomes -128 and is
    // stored as 128.
    return static_cast<uint8_t>(sample >> nShift);
}

uint32_t ShiftFor(uint32_t nPrecision)
{
    // Precision 12 gives a shift of 4; 8 bits or fewer give 0, so such samples keep their value.
    // The cap of 31 is there because shifting a 32-bit value by 32 or more is undefined.
    return nPrecision > 8 ? std::min<uint32_t>(nPrecision - 8, 31) : 0;
}

// sYCC to RGB at the components' own precision, clamped to its range.
void YccToRgb(const OPJ_INT32 ycc[3], uint32_t nPrecision, bool bSigned, OPJ_INT32 rgb[3])
{
    // For 8 bits half is 128: unsigned samples have their chroma centred on 128 and range over 0
    // to 255, signed ones are centred on 0 and range over -128 to 127. Unsigned Y 100, Cb 128, Cr
    // 228 gives red 240, green 29, blue 100.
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

// The type argument is ignored: the signature alone decides which codec is used and which type the
// picture gets.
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
    // Before OpenJPEG is asked for anything: reading the header sets up the
    // picture, its tiles and their code blocks.
    if (!CheckDeclared(pFile, source.nStart, dwType))
        return false;
    // A machine without OpenJPEG cannot read the format: the file is not
    // to blame, so the failure is an unsupported one.
    if (OpenJpegLibrary::Load() == nullptr) {
        SetLastError(kCannotLoad, PixErrorKind::Unsupported);
        return false;
    }
    const OpenJpegLibrary &openjpeg = GetOpenJpegLibrary();
    // Declared after source and before codec and image, so on return the image goes first, then
    // the codec, then the stream, while source still exists.
    std::unique_ptr<opj_stream_t, StreamCloser> stream(CreateStream(source));
    if (!stream) {
        SetLastError(kNoStream, PixErrorKind::OutOfMemory);
        return false;
    }
    std::unique_ptr<opj_codec_t, CodecCloser> codec(
        openjpeg.opj_create_decompress(dwType == PixType::Jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    opj_dparameters_t parameters;
    openjpeg.opj_set_default_decoder_parameters(&parameters);
    opj_image_t *pRawImage = nullptr;
    if (!codec || !openjpeg.opj_setup_decoder(codec.get(), &parameters) ||
        !openjpeg.opj_read_header(stream.get(), codec.get(), &pRawImage)) {
        // No owner holds the image yet, so this path frees it by hand; the pointer began as null
        // and may still be null.
        openjpeg.opj_image_destroy(pRawImage);
        SetLastError(kCannotLoad, PixErrorKind::Corrupt);
        return false;
    }
    // In the size check below, the start corner is cut to the end corner before subtracting: x0 =
    // 10 with x1 = 4 gives width 0, not a wrapped number.
    std::unique_ptr<opj_image_t, ImageCloser> image(pRawImage);
    // OpenJPEG read the size marker checked above; a header it took
    // otherwise is not decoded.
    if (image->numcomps == 0 || image->numcomps > PixJ2kHeader::kMaxComponents ||
        !CheckPixelBudget(uint64_t{image->x1} - std::min(image->x0, image->x1),
                          uint64_t{image->y1} - std::min(image->y0, image->y1))) {
        SetLastError(kCannotLoad, PixErrorKind::Corrupt);
        return false;
    }
    // The decode may add components (a palette's columns) the header had not.
    if (!openjpeg.opj_decode(codec.get(), stream.get(), image.get()) || image->numcomps == 0 ||
        image->numcomps > PixJ2kHeader::kMaxComponents) {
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
    // DecodeColor applies the first component's size and precision to all three, so a mismatch
    // would make it read past the smaller ones. A picture with half-size chroma therefore goes to
    // DecodeGrey, as does one with four components.
    const bool bColor = image->numcomps == 3 && pComps[1].w == pComps[0].w && pComps[2].w == pComps[0].w &&
                        pComps[1].h == pComps[0].h && pComps[2].h == pComps[0].h &&
                        pComps[1].prec == pComps[0].prec && pComps[2].prec == pComps[0].prec;
    return bColor ? DecodeColor(*image, dwType) : DecodeGrey(*image, dwType);
}

bool PixImageJAS::CheckDeclared(PixFile *pFile, int32_t nStart, uint32_t dwType)
{
    PixJ2kHeader header;
    switch (header.Check(pFile, nStart, dwType)) {
    case PixJ2kHeader::Verdict::Fits: return true;
    case PixJ2kHeader::Verdict::Unreadable: SetLastError(kCannotLoad, PixErrorKind::Corrupt); return false;
    // Sets no error of its own: the result is that of CheckPixelBudget on the declared size.
    case PixJ2kHeader::Verdict::PastPixelBudget: return CheckPixelBudget(header.GetWidth(), header.GetHeight());
    case PixJ2kHeader::Verdict::PastFormatBudget:
        SetLastError(kPastFormatBudget, PixErrorKind::TooLarge);
        return false;
    case PixJ2kHeader::Verdict::TooManyComponents:
        SetLastError(kTooManyComponents, PixErrorKind::Unsupported);
        return false;
    case PixJ2kHeader::Verdict::TooManyTileComponents:
        SetLastError(kTooManyTileComponents, PixErrorKind::TooLarge);
        return false;
    case PixJ2kHeader::Verdict::TooManyLevels: SetLastError(kTooManyLevels, PixErrorKind::Corrupt); return false;
    case PixJ2kHeader::Verdict::CodeBlocksTooSmall:
        SetLastError(kCodeBlocksTooSmall, PixErrorKind::Unsupported);
        return false;
    case PixJ2kHeader::Verdict::TooManyTileParts:
        SetLastError(kTooManyTileParts, PixErrorKind::TooLarge);
        return false;
    case PixJ2kHeader::Verdict::TooManyLayers:
        SetLastError(kTooManyLayers, PixErrorKind::TooLarge);
        return false;
    }
    // Reached only by a verdict outside the cases above, which counts as a refusal.
    return false;
}

// Relies on the caller having matched the three components; only the first one's size, precision
// and sign are looked at.
bool PixImageJAS::DecodeColor(const opj_image &image, uint32_t dwType)
{
    const opj_image_comp_t *pComps = image.comps;
    const uint32_t dwWidth = pComps[0].w;
    const uint32_t dwHeight = pComps[0].h;
    if (Create(dwWidth, dwHeight, 24, dwType) == nullptr)
        return false;
    const uint32_t nShift = ShiftFor(pComps[0].prec);
    // Only a picture marked sYCC is converted; samples in another colour space are taken as red,
    // green and blue as they stand.
    const bool bYcc = image.color_space == OPJ_CLRSPC_SYCC;
    for (uint32_t y = 0; y < dwHeight; ++y) {
        // OpenJPEG's rows run from the top, the picture's from the bottom: with a height of 10,
        // sample row 0 goes to row 9.
        uint8_t *pRow = GetBits(dwHeight - 1 - y);
        const size_t nFirst = static_cast<size_t>(y) * dwWidth;
        for (uint32_t x = 0; x < dwWidth; ++x) {
            OPJ_INT32 rgb[3] = {pComps[0].data[nFirst + x], pComps[1].data[nFirst + x], pComps[2].data[nFirst + x]};
            if (bYcc) {
                const OPJ_INT32 ycc[3] = {rgb[0], rgb[1], rgb[2]};
                // Conversion comes before the shift to 8 bits, because its offset and limits are
                // worked out from the full precision.
                YccToRgb(ycc, pComps[0].prec, pComps[0].sgnd != 0, rgb);
            }
            // Pixels are stored blue first, so the components go in reverse order.
            pRow[3 * x] = SampleToByte(rgb[2], nShift);
            pRow[3 * x + 1] = SampleToByte(rgb[1], nShift);
            pRow[3 * x + 2] = SampleToByte(rgb[0], nShift);
        }
    }
    return true;
}

bool PixImageJAS::DecodeGrey(const opj_image &image, uint32_t dwType)
{
    // Set before the frame check, so the count is known even when the requested frame does not
    // exist.
    SetNumFrames(static_cast<int32_t>(image.numcomps));
    const int32_t nFrame = GetFrameIndex();
    // The negative test comes first, since the cast would turn -1 into a huge index. With four
    // components, frames 0 to 3 pass.
    if (nFrame < 0 || static_cast<uint32_t>(nFrame) >= image.numcomps) {
        SetLastError(kWrongFrame, PixErrorKind::Unsupported);
        return false;
    }
    // The delivered component's own size and precision: subsampled
    // components are smaller than the first one.
    const opj_image_comp_t &comp = image.comps[nFrame];
    // The depth follows the precision up to 8 bits: 12-bit samples ask for 8 and are shifted down
    // by 4 below, while 1-bit samples ask for 1 and go in unshifted as palette indexes.
    if (Create(comp.w, comp.h, std::min<uint32_t>(comp.prec, 8), dwType) == nullptr)
        return false;
    SetGrayPalette();
    const uint32_t nShift = ShiftFor(comp.prec);
    for (uint32_t y = 0; y < comp.h; ++y) {
        // The row offset is widened before multiplying, so it cannot wrap at 32 bits where size_t
        // is larger.
        const OPJ_INT32 *pSamples = comp.data + static_cast<size_t>(y) * comp.w;
        const int32_t nRow = static_cast<int32_t>(comp.h - 1 - y);
        for (uint32_t x = 0; x < comp.w; ++x)
            SetPixelIndex(static_cast<int32_t>(x), nRow, SampleToByte(pSamples[x], nShift));
    }
    return true;
}
