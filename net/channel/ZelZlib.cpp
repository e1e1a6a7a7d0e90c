#include "net/channel/ZelZlib.h"

#include <zlib.h>

#include <algorithm>

#include "platform/LargePages.h"

namespace {

// Work areas as the channel has always used them: input in 32 KiB blocks into
// 4 KiB output pieces when deflating; 4 KiB input blocks when inflating.
constexpr size_t kDeflateInputBlock = 32768;
constexpr size_t kDeflateOutputPiece = 4096;
constexpr size_t kInflateInputBlock = 4096;
// Outputs up to this size are inflated on the heap.
constexpr size_t kInflateMappedFrom = size_t(1) << 20;

// Runs one input block through deflate; a zlib error ends the block.
void DeflateBlock(z_stream &stream, std::span<const uint8_t> block, std::vector<uint8_t> &out)
{
    uint8_t piece[kDeflateOutputPiece];
    stream.next_in = const_cast<Bytef *>(block.data());
    stream.avail_in = static_cast<uInt>(block.size());
    do {
        stream.next_out = piece;
        stream.avail_out = sizeof(piece);
        int nResult = deflate(&stream, Z_SYNC_FLUSH);
        size_t nProduced = sizeof(piece) - stream.avail_out;
        out.insert(out.end(), piece, piece + nProduced);
        if (nResult != Z_OK || nProduced == 0)
            return;
    } while (stream.avail_out == 0);
}

// Runs one input block through inflate into the rest of the output room;
// the room ends a byte past the cap, so filling it means the stream passed
// the cap. A zlib error ends the block; bEnded is set at the end of a
// finished stream, whose last bytes are kept.
void InflateBlock(z_stream &stream, std::span<const uint8_t> block, bool &bEnded)
{
    stream.next_in = const_cast<Bytef *>(block.data());
    stream.avail_in = static_cast<uInt>(block.size());
    if (inflate(&stream, Z_SYNC_FLUSH) == Z_STREAM_END)
        bEnded = true;
}

}  // namespace

bool ZelDeflate(std::span<const uint8_t> data, std::vector<uint8_t> &out)
{
    out.clear();
    z_stream stream{};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK)
        return false;
    for (size_t nPos = 0; nPos < data.size(); nPos += kDeflateInputBlock)
        DeflateBlock(stream, data.subspan(nPos, std::min(kDeflateInputBlock, data.size() - nPos)), out);
    deflateEnd(&stream);
    return !out.empty();
}

// The output goes straight into fresh pages as large as the cap allows,
// mapped in large pages: a stream touches only what it writes, a few faults
// back all of it, and nothing is copied until the stream is known to fit.
// A stream that passes the cap is refused after one byte more; growing a
// heap block piece by piece instead faulted in and copied some three times
// the cap for every such stream.
ZelInflateStatus ZelInflate(std::span<const uint8_t> data, std::vector<uint8_t> &out, size_t nMaxOut)
{
    out.clear();
    nMaxOut = std::min(nMaxOut, kZelMaxMessageBytes);
    const size_t nRoom = nMaxOut + 1;
    // A small room is the output itself, which a mapping would only slow.
    platform::LargePages pages;
    const bool bMapped = nRoom > kInflateMappedFrom;
    if (bMapped && !pages.Reset(nRoom))
        return ZelInflateStatus::Failed;
    if (!bMapped)
        out.resize(nRoom);
    uint8_t *pOut = bMapped ? static_cast<uint8_t *>(pages.Data()) : out.data();
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        out.clear();
        return ZelInflateStatus::Failed;
    }
    stream.next_out = pOut;
    stream.avail_out = static_cast<uInt>(nRoom);
    bool bEnded = false;
    for (size_t nPos = 0; nPos < data.size() && !bEnded && stream.avail_out != 0; nPos += kInflateInputBlock)
        InflateBlock(stream, data.subspan(nPos, std::min(kInflateInputBlock, data.size() - nPos)), bEnded);
    const size_t nFilled = nRoom - stream.avail_out;
    inflateEnd(&stream);
    if (nFilled > nMaxOut) {
        out.clear();
        return ZelInflateStatus::TooLarge;
    }
    if (bMapped)
        out.assign(pOut, pOut + nFilled);
    else
        out.resize(nFilled);
    return out.empty() ? ZelInflateStatus::Failed : ZelInflateStatus::Ok;
}
