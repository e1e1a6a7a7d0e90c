#pragma once
// The LZW stage of the GIF decoder: reads one frame's code-size byte and
// its data sub-blocks from the file and, when given a line sink, hands it
// each decoded line with its frame row counted from the top (in order, or
// in the four interlace passes). Without a sink it only walks the codes,
// which is what the counting pass needs to find the frame's end.
//
// The frame's data sub-blocks are gathered into one buffer first and the
// codes read from it; each code's whole string is written at once, its
// length known from a table, straight into the line when it fits.
//
// Codes never index past the 4096-entry tables, and the decode stack stops
// at 4094 bytes (only chains a hostile file made up can be that long; they
// take the byte-by-byte walk). Afterwards the file stands after the frame's data: after
// its block terminator when the data ended normally, on the ',' of the next
// image when bad codes were met, or at the end of the file.
#include <cstdint>
#include <vector>

#include "image/PixFile.h"

// Receives the decoded lines of one frame, one byte per pixel as the codes
// gave them (not cut to any depth). Each frame row comes at most once; a
// line cut short by the end code holds nCount bytes, fewer than the width.
class PixGifLineSink {
public:
    virtual void StoreLine(uint32_t dwRow, const uint8_t *pLine, uint32_t nCount) = 0;

protected:
    ~PixGifLineSink() = default;
};

class PixGifLzw {
public:
    PixGifLzw();

    // pSink may be null (count only). The frame's width is the line width.
    // False when the frame's minimum code size is missing or outside 2 to
    // 11: nothing was decoded.
    bool DecodeFrame(PixFile *pFile, PixGifLineSink *pSink, uint32_t dwLineWidth, uint32_t dwHeight,
                     bool bInterlaced);
    static bool IsValidCodeSize(int nCodeSize);
    uint32_t GetBadCodeCount() const { return m_nBadCodes; }

private:
    static constexpr int kTableSize = 4096;
    static constexpr int kMaxCodeBits = 12;
    // The stack keeps two bytes of room for the first character and the
    // final character of a string.
    static constexpr int kStackLimit = 4094;
    static constexpr int kReadAheadBytes = 16383;
    // What the data buffer reserves at most ahead of need; larger frames
    // grow it as they come.
    static constexpr int64_t kMaxReservedData = 16 << 20;

    void Begin(PixFile *pFile);
    int ReadFileByte();
    void GatherBlocks();
    int ReadCode();
    void Reposition(int32_t nDataStart);
    void SearchNextImage(int32_t nDataStart);
    void DecodeCodes(int nCodeSize);
    void CountCodes(int nCodeSize);
    bool DecodeKnownCode(int nCode);
    void PushCode(int nCode);
    void EmitString(int nCode, int nLength);
    void EmitBytes(const uint8_t *pBytes, uint32_t nCount);
    void EmitStack();
    void StoreLine();
    int32_t NextRow();

    PixFile *m_pFile = nullptr;
    std::vector<uint8_t> m_readAhead;
    int32_t m_nReadAheadStart = 0;  // file position of m_readAhead[0]
    int m_nReadAheadFill = 0;
    int m_nReadAheadPos = 0;
    bool m_bFileEnded = false;

    std::vector<uint8_t> m_data;  // the frame's sub-blocks, joined
    size_t m_nDataPos = 0;
    uint64_t m_nBitBuffer = 0;
    int m_nBitCount = 0;
    int m_nCodeBits = 0;

    uint8_t m_stack[kTableSize];
    uint8_t m_suffix[kTableSize];
    uint16_t m_prefix[kTableSize];
    // The string length of each code, 0 where unknown: a slot filled from a
    // bad code or left from before a clear walks byte by byte.
    uint16_t m_length[kTableSize];
    uint8_t m_string[kTableSize];
    int m_nStack = 0;
    int m_nNextSlot = 0;
    int m_nLimit = 0;
    int m_nFirstFree = 0;
    int m_nPrevCode = -1;
    uint8_t m_nFirstChar = 0;
    uint32_t m_nBadCodes = 0;

    PixGifLineSink *m_pSink = nullptr;
    int32_t m_nHeight = 0;
    std::vector<uint8_t> m_line;
    uint32_t m_nLineFill = 0;
    bool m_bInterlaced = false;
    int32_t m_nRowsSeen = 0;
    int m_nPass = 0;
    int32_t m_nNextRow = 0;
};
