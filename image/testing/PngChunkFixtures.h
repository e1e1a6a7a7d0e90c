#pragma once
// PNG files laid out chunk by chunk, for what libpng's writer will not make:
// compressed text chunks that inflate to megabytes, and image data whose
// compressed stream runs on far past the picture's last row. Shared by the
// decoder's tests and the decode benchmark.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "image/testing/ImageFixtures.h"

namespace fixtures {

inline void AppendU32BE(Bytes &out, uint32_t value)
{
    for (int nShift = 24; nShift >= 0; nShift -= 8)
        out.push_back(static_cast<uint8_t>(value >> nShift));
}

inline uint32_t ReadU32BE(const uint8_t *p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

inline void AppendPngChunk(Bytes &file, const char *szType, const Bytes &data)
{
    AppendU32BE(file, static_cast<uint32_t>(data.size()));
    const size_t nStart = file.size();
    file.insert(file.end(), szType, szType + 4);
    file.insert(file.end(), data.begin(), data.end());
    AppendU32BE(file, static_cast<uint32_t>(crc32(0, file.data() + nStart, static_cast<uInt>(file.size() - nStart))));
}

// Deflates nZeros zero bytes into the stream, ending with a full flush (the
// output byte-aligned, nothing after it refers back past it).
inline void DeflateZeros(z_stream &stream, Bytes &out, size_t nZeros)
{
    static const Bytes kZeros(64 << 10, 0);
    uint8_t buffer[16 << 10];
    do {
        const size_t nTake = std::min(nZeros, kZeros.size());
        nZeros -= nTake;
        stream.next_in = const_cast<uint8_t *>(kZeros.data());
        stream.avail_in = static_cast<uInt>(nTake);
        const int nFlush = nZeros == 0 ? Z_FULL_FLUSH : Z_NO_FLUSH;
        do {
            stream.next_out = buffer;
            stream.avail_out = sizeof(buffer);
            deflate(&stream, nFlush);
            out.insert(out.end(), buffer, buffer + (sizeof(buffer) - stream.avail_out));
        } while (stream.avail_out == 0);
    } while (nZeros > 0);
}

// A whole zlib stream of nZeros zero bytes.
inline Bytes ZlibOfZeros(size_t nZeros)
{
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    Bytes out;
    DeflateZeros(stream, out, nZeros);
    uint8_t buffer[64];
    stream.next_in = nullptr;
    stream.avail_in = 0;
    stream.next_out = buffer;
    stream.avail_out = sizeof(buffer);
    deflate(&stream, Z_FINISH);
    out.insert(out.end(), buffer, buffer + (sizeof(buffer) - stream.avail_out));
    deflateEnd(&stream);
    return out;
}

inline Bytes StartOnePixelGreyPng(uint8_t nValue, Bytes &idat)
{
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    AppendU32BE(header, 1);
    AppendU32BE(header, 1);
    header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey, not interlaced
    AppendPngChunk(file, "IHDR", header);
    const uint8_t row[] = {0, nValue};  // filter type 0, the sample
    uLongf nSize = compressBound(sizeof(row));
    idat.assign(nSize, 0);
    compress(idat.data(), &nSize, row, sizeof(row));
    idat.resize(nSize);
    return file;
}

// A 1 x 1 grey picture of nValue behind compressed text chunks ("zTXt" or
// "iTXt") filling the file to about nFileBytes, each inflating to
// nInflatedBytes (libpng's default cap per chunk is 8,000,000).
inline Bytes MakePngOfTextChunks(const char *szType, size_t nFileBytes, uint8_t nValue,
                                 size_t nInflatedBytes = 7'900'000)
{
    Bytes idat;
    Bytes file = StartOnePixelGreyPng(nValue, idat);
    Bytes data = {'k', 0};
    if (std::strcmp(szType, "iTXt") == 0)
        data.insert(data.end(), {1, 0, 0, 0});  // compressed, method 0, no language, no translated keyword
    else
        data.push_back(0);  // method 0
    const Bytes text = ZlibOfZeros(nInflatedBytes);
    data.insert(data.end(), text.begin(), text.end());
    while (file.size() + data.size() + 12 + idat.size() + 24 <= nFileBytes)
        AppendPngChunk(file, szType, data);
    AppendPngChunk(file, "IDAT", idat);
    AppendPngChunk(file, "IEND", {});
    return file;
}

// The picture of a PNG made by libpng (MakePng) with its compressed stream
// going on past the rows: some nTrailingBytes of data that inflate about a
// thousand times, then the stream's proper end, in image data chunks of
// 64 KiB.
inline Bytes WithTrailingStream(const Bytes &png, size_t nTrailingBytes)
{
    // The chunks before the image data, the image data, the chunks after.
    Bytes before(png.begin(), png.begin() + 8), compressed, after;
    for (size_t n = 8; n + 12 <= png.size();) {
        const uint32_t nLength = ReadU32BE(&png[n]);
        const std::string type(png.begin() + static_cast<long>(n) + 4, png.begin() + static_cast<long>(n) + 8);
        const auto first = png.begin() + static_cast<long>(n), last = first + 12 + nLength;
        Bytes &part = compressed.empty() ? before : after;
        if (type == "IDAT")
            compressed.insert(compressed.end(), first + 8, first + 8 + nLength);
        else
            part.insert(part.end(), first, last);
        n += 12 + nLength;
    }
    Bytes raw(compressed.size() * 1100 + 1024);
    uLongf nRaw = raw.size();
    uncompress(raw.data(), &nRaw, compressed.data(), compressed.size());
    raw.resize(nRaw);

    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    Bytes streamBytes;
    uint8_t buffer[16 << 10];
    stream.next_in = raw.data();
    stream.avail_in = static_cast<uInt>(raw.size());
    do {
        stream.next_out = buffer;
        stream.avail_out = sizeof(buffer);
        deflate(&stream, Z_FULL_FLUSH);
        streamBytes.insert(streamBytes.end(), buffer, buffer + (sizeof(buffer) - stream.avail_out));
    } while (stream.avail_out == 0);
    // One mebibyte of zeros deflated after a full flush refers to nothing
    // before it, so its bytes repeated are a valid continuation.
    constexpr size_t kSegmentZeros = 1 << 20;
    Bytes segment;
    DeflateZeros(stream, segment, kSegmentZeros);
    deflateEnd(&stream);
    const Bytes zeros(kSegmentZeros, 0);
    const uLong nSegmentAdler = adler32(adler32(0, nullptr, 0), zeros.data(), kSegmentZeros);
    uLong nAdler = adler32(adler32(0, nullptr, 0), raw.data(), static_cast<uInt>(raw.size()));
    for (size_t nAdded = 0; nAdded < nTrailingBytes; nAdded += segment.size()) {
        streamBytes.insert(streamBytes.end(), segment.begin(), segment.end());
        nAdler = adler32_combine(nAdler, nSegmentAdler, kSegmentZeros);
    }
    streamBytes.insert(streamBytes.end(), {0x01, 0x00, 0x00, 0xFF, 0xFF});  // last block: stored, empty
    AppendU32BE(streamBytes, static_cast<uint32_t>(nAdler));

    Bytes file = before;
    constexpr size_t kChunkBytes = 64 << 10;
    for (size_t n = 0; n < streamBytes.size(); n += kChunkBytes) {
        const auto first = streamBytes.begin() + static_cast<long>(n);
        AppendPngChunk(file, "IDAT", Bytes(first, first + static_cast<long>(std::min(kChunkBytes, streamBytes.size() - n))));
    }
    file.insert(file.end(), after.begin(), after.end());
    return file;
}

}  // namespace fixtures
