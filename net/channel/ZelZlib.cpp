#include "net/channel/ZelZlib.h"

#include <zlib.h>

#include <algorithm>

namespace {

// Work areas as the channel has always used them: input in 32 KiB blocks into
// 4 KiB output pieces when deflating, the reverse when inflating.
constexpr size_t kDeflateInputBlock = 32768;
constexpr size_t kDeflateOutputPiece = 4096;
constexpr size_t kInflateInputBlock = 4096;
constexpr size_t kInflateOutputPiece = 32768;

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

// Returns false once the output passes nMaxOut; sets bEnded at the end of a
// finished stream, whose last bytes are kept.
bool InflateBlock(z_stream &stream, std::span<const uint8_t> block, std::vector<uint8_t> &out,
                  size_t nMaxOut, bool &bEnded)
{
    uint8_t piece[kInflateOutputPiece];
    stream.next_in = const_cast<Bytef *>(block.data());
    stream.avail_in = static_cast<uInt>(block.size());
    do {
        stream.next_out = piece;
        stream.avail_out = sizeof(piece);
        int nResult = inflate(&stream, Z_SYNC_FLUSH);
        size_t nProduced = sizeof(piece) - stream.avail_out;
        if (nProduced > nMaxOut - out.size())
            return false;
        out.insert(out.end(), piece, piece + nProduced);
        if (nResult == Z_STREAM_END)
            bEnded = true;
        if (nResult != Z_OK)
            return true;
    } while (stream.avail_out == 0);
    return true;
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

ZelInflateStatus ZelInflate(std::span<const uint8_t> data, std::vector<uint8_t> &out, size_t nMaxOut)
{
    out.clear();
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return ZelInflateStatus::Failed;
    bool bEnded = false;
    for (size_t nPos = 0; nPos < data.size() && !bEnded; nPos += kInflateInputBlock) {
        auto block = data.subspan(nPos, std::min(kInflateInputBlock, data.size() - nPos));
        if (!InflateBlock(stream, block, out, nMaxOut, bEnded)) {
            inflateEnd(&stream);
            out.clear();
            return ZelInflateStatus::TooLarge;
        }
    }
    inflateEnd(&stream);
    return out.empty() ? ZelInflateStatus::Failed : ZelInflateStatus::Ok;
}
