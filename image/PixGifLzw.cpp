#include "image/PixGifLzw.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

namespace {

// Every minimum code size whose first code width (one bit more) stays
// within the 12-bit table decodes; encoders write 2 to 8, a few write more.
constexpr int kMinCodeSize = 2;
constexpr int kMaxCodeSize = 11;

constexpr int kInterlaceStart[4] = {0, 4, 2, 1};
constexpr int kInterlaceStep[4] = {8, 8, 4, 2};

}  // namespace

PixGifLzw::PixGifLzw() : m_readAhead(kReadAheadBytes) {}

void PixGifLzw::Begin(PixFile *pFile)
{
    m_pFile = pFile;
    m_nReadAheadStart = pFile->Tell();
    m_nReadAheadFill = 0;
    m_nReadAheadPos = 0;
    m_bFileEnded = false;
    m_data.clear();
    m_nDataPos = 0;
    m_nBitBuffer = 0;
    m_nBitCount = 0;
    m_nStack = 0;
    m_nPrevCode = -1;
    m_nFirstChar = 0;
    m_nBadCodes = 0;
    m_nLineFill = 0;
    m_nRowsSeen = 0;
    m_nPass = 0;
    m_nNextRow = 0;
}

int PixGifLzw::ReadFileByte()
{
    if (m_nReadAheadPos == m_nReadAheadFill) {
        if (m_bFileEnded)
            return -1;
        m_nReadAheadStart += m_nReadAheadFill;
        m_nReadAheadPos = 0;
        m_nReadAheadFill = static_cast<int>(m_pFile->Read(m_readAhead.data(), 1, m_readAhead.size()));
        if (m_nReadAheadFill == 0) {
            m_bFileEnded = true;
            return -1;
        }
    }
    return m_readAhead[static_cast<size_t>(m_nReadAheadPos++)];
}

// Reads sub-blocks up to the block terminator or the end of the file; a
// block cut short by the end keeps the bytes it had.
void PixGifLzw::GatherBlocks()
{
    // Once per decode the buffer is made as large as the rest of the file
    // (up to a cap): growing it block by block would copy a large frame's
    // data a few times over and touch twice its pages.
    const int64_t nLeft = int64_t{m_pFile->Size()} - (m_nReadAheadStart + m_nReadAheadPos);
    if (nLeft > 0 && m_data.capacity() < static_cast<size_t>(std::min<int64_t>(nLeft, kMaxReservedData)))
        m_data.reserve(static_cast<size_t>(std::min<int64_t>(nLeft, kMaxReservedData)));
    for (;;) {
        const int nLength = ReadFileByte();
        if (nLength <= 0)
            return;
        for (int nLeft = nLength; nLeft > 0;) {
            if (m_nReadAheadPos == m_nReadAheadFill) {
                const int nByte = ReadFileByte();
                if (nByte < 0)
                    return;
                m_data.push_back(static_cast<uint8_t>(nByte));
                --nLeft;
                continue;
            }
            const int nTake = std::min(nLeft, m_nReadAheadFill - m_nReadAheadPos);
            const uint8_t *pFrom = m_readAhead.data() + m_nReadAheadPos;
            m_data.insert(m_data.end(), pFrom, pFrom + nTake);
            m_nReadAheadPos += nTake;
            nLeft -= nTake;
        }
    }
}

// Works on locals: the members would be reloaded after every byte stored
// through a byte pointer.
inline int PixGifLzw::ReadCode()
{
    uint64_t nBits = m_nBitBuffer;
    int nCount = m_nBitCount;
    const int nCodeBits = m_nCodeBits;
    if (nCount < nCodeBits) {
        const uint8_t *pData = m_data.data();
        const size_t nSize = m_data.size();
        size_t nPos = m_nDataPos;
        if (nPos + 8 <= nSize) {
            // Eight bytes read as one word give the codes' bit order (least
            // significant bit first) only where the first byte is the low one.
            static_assert(std::endian::native == std::endian::little, "code bytes are read as a little-endian word");
            uint64_t nWord = 0;
            std::memcpy(&nWord, pData + nPos, 8);
            const int nTake = (63 - nCount) / 8;
            nBits |= (nTake == 8 ? nWord : nWord & ((uint64_t{1} << (8 * nTake)) - 1)) << nCount;
            nCount += 8 * nTake;
            nPos += static_cast<size_t>(nTake);
        } else {
            while (nCount <= 56 && nPos < nSize) {
                nBits |= static_cast<uint64_t>(pData[nPos++]) << nCount;
                nCount += 8;
            }
        }
        m_nDataPos = nPos;
        if (nCount < nCodeBits) {
            m_nBitBuffer = nBits;
            m_nBitCount = nCount;
            return -1;
        }
    }
    const int nCode = static_cast<int>(nBits & ((1u << nCodeBits) - 1));
    m_nBitBuffer = nBits >> nCodeBits;
    m_nBitCount = nCount - nCodeBits;
    return nCode;
}

void PixGifLzw::Reposition(int32_t nDataStart)
{
    if (m_nBadCodes > 0) {
        SearchNextImage(nDataStart);
        return;
    }
    m_pFile->Seek(m_nReadAheadStart + m_nReadAheadPos, PixFile::SeekSet);
}

// Bad codes mean the sub-block lengths cannot be trusted either: look for
// the next image the way a byte scan would, a block terminator followed by
// the image separator.
void PixGifLzw::SearchNextImage(int32_t nDataStart)
{
    m_pFile->Seek(nDataStart, PixFile::SeekSet);
    int nPrevious = -1;
    for (;;) {
        int nByte = m_pFile->GetC();
        if (nByte < 0)
            return;
        if (nPrevious == 0 && nByte == ',') {
            m_pFile->Seek(-1, PixFile::SeekCur);
            return;
        }
        nPrevious = nByte;
    }
}

bool PixGifLzw::IsValidCodeSize(int nCodeSize)
{
    return nCodeSize >= kMinCodeSize && nCodeSize <= kMaxCodeSize;
}

bool PixGifLzw::DecodeFrame(PixFile *pFile, PixGifLineSink *pSink, uint32_t dwLineWidth, uint32_t dwHeight,
                            bool bInterlaced)
{
    if (pFile == nullptr)
        return false;
    Begin(pFile);
    const int32_t nDataStart = pFile->Tell();
    m_pSink = dwLineWidth > 0 && dwHeight > 0 ? pSink : nullptr;
    m_nHeight = static_cast<int32_t>(std::min<uint32_t>(dwHeight, INT32_MAX));
    m_bInterlaced = bInterlaced;
    if (m_pSink != nullptr)
        m_line.assign(dwLineWidth, 0);
    int nCodeSize = ReadFileByte();
    const bool bValidSize = IsValidCodeSize(nCodeSize);
    if (bValidSize) {
        GatherBlocks();
        if (m_pSink != nullptr)
            DecodeCodes(nCodeSize);
        else
            CountCodes(nCodeSize);
    }
    Reposition(nDataStart);
    m_pSink = nullptr;
    return bValidSize;
}

// The decoder's code walk without its tables: which codes are bad depends
// only on how many slots were filled, so counting needs no string at all.
// The state stays in locals (a tight loop that runs once per frame when the
// file is first scanned).
void PixGifLzw::CountCodes(int nCodeSize)
{
    const int nClear = 1 << nCodeSize;
    const int nEnd = nClear + 1;
    const int nFirstFree = nEnd + 1;
    int nCodeBits = nCodeSize + 1;
    int nLimit = 1 << nCodeBits;
    int nNextSlot = nFirstFree;
    bool bHavePrevious = false;
    m_nCodeBits = nCodeBits;
    for (;;) {
        m_nCodeBits = nCodeBits;
        int nCode = ReadCode();
        if (nCode < 0 || nCode == nEnd)
            return;
        if (nCode == nClear) {
            nCodeBits = nCodeSize + 1;
            nLimit = 1 << nCodeBits;
            nNextSlot = nFirstFree;
            m_nCodeBits = nCodeBits;
            do {
                nCode = ReadCode();
            } while (nCode == nClear);
            if (nCode < 0 || nCode == nEnd)
                return;
            bHavePrevious = false;
        }
        if (!bHavePrevious) {
            bHavePrevious = true;
            continue;
        }
        if (nCode > nNextSlot)
            ++m_nBadCodes;
        if (nNextSlot < nLimit)
            ++nNextSlot;
        if (nNextSlot >= nLimit && nCodeBits < kMaxCodeBits) {
            ++nCodeBits;
            nLimit <<= 1;
        }
    }
}

void PixGifLzw::DecodeCodes(int nCodeSize)
{
    const int nClear = 1 << nCodeSize;
    const int nEnd = nClear + 1;
    m_nFirstFree = nEnd + 1;
    m_nCodeBits = nCodeSize + 1;
    m_nLimit = 1 << m_nCodeBits;
    m_nNextSlot = m_nFirstFree;
    // A code may name a slot this frame never filled (one past a bad code
    // does): it must find a root there, not what an earlier frame or the
    // stack left, or the prefix walk would leave the tables.
    for (int nCode = 0; nCode < kTableSize; ++nCode) {
        m_suffix[nCode] = nCode < nClear ? static_cast<uint8_t>(nCode) : 0;
        m_prefix[nCode] = 0;
        m_length[nCode] = nCode < nClear ? 1 : 0;
    }
    for (;;) {
        int nCode = ReadCode();
        if (nCode < 0)
            return;  // the partial line is dropped
        if (nCode == nEnd)
            break;
        if (nCode == nClear) {
            m_nCodeBits = nCodeSize + 1;
            m_nLimit = 1 << m_nCodeBits;
            // Slots from before the clear keep their bytes (a bad code may
            // still reach them) but their chains change as slots refill.
            std::fill(m_length + m_nFirstFree, m_length + std::max(m_nNextSlot, m_nFirstFree), uint16_t{0});
            m_nNextSlot = m_nFirstFree;
            do {
                nCode = ReadCode();
            } while (nCode == nClear);
            if (nCode < 0)
                return;
            if (nCode == nEnd)
                break;
            m_nPrevCode = -1;
        }
        if (m_nPrevCode < 0) {
            // The first code after a clear (or a stream without one) is a
            // root; anything else there cannot be decoded.
            if (nCode >= m_nNextSlot)
                nCode = 0;
            m_nPrevCode = nCode;
            m_nFirstChar = m_suffix[nCode < nClear ? nCode : 0];
            if (m_pSink != nullptr) {
                m_stack[m_nStack++] = m_nFirstChar;
                EmitStack();
            }
            continue;
        }
        if (!DecodeKnownCode(nCode))
            PushCode(nCode);
    }
    if (m_pSink != nullptr && m_nLineFill > 0)
        StoreLine();
}

// The common case inline: a code already in the table whose string length
// is known and fits in the rest of the line is written there straight from
// the table, last byte first, and its slot filled. False (nothing done) for
// everything else, which PushCode handles.
inline bool PixGifLzw::DecodeKnownCode(int nCode)
{
    const int nNext = m_nNextSlot;
    if (nCode >= nNext || m_pSink == nullptr)
        return false;
    const uint32_t nLength = m_length[nCode];
    const uint32_t nFill = m_nLineFill;
    if (nLength == 0 || nFill + nLength > m_line.size())
        return false;
    uint8_t *pOut = m_line.data() + nFill;
    int nWalk = nCode;
    for (uint32_t i = nLength; i-- > 1;) {
        pOut[i] = m_suffix[nWalk];
        nWalk = m_prefix[nWalk];
    }
    const uint8_t nFirst = m_suffix[nWalk];
    pOut[0] = nFirst;
    const int nPrev = m_nPrevCode;
    if (nNext < m_nLimit) {
        m_suffix[nNext] = nFirst;
        m_prefix[nNext] = static_cast<uint16_t>(nPrev);
        const int nPrevLength = nPrev < nNext ? m_length[nPrev] : 0;
        m_length[nNext] = nPrevLength != 0 && nPrevLength + 2 < kStackLimit ? static_cast<uint16_t>(nPrevLength + 1) : 0;
        m_nNextSlot = nNext + 1;
        if (nNext + 1 >= m_nLimit && m_nCodeBits < kMaxCodeBits) {
            ++m_nCodeBits;
            m_nLimit <<= 1;
        }
    } else if (m_nCodeBits < kMaxCodeBits) {
        ++m_nCodeBits;
        m_nLimit <<= 1;
    }
    m_nPrevCode = nCode;
    m_nFirstChar = nFirst;
    m_nLineFill = nFill + nLength;
    if (m_nLineFill == m_line.size())
        StoreLine();
    return true;
}

void PixGifLzw::PushCode(int nCode)
{
    const int nThisCode = nCode;
    bool bRepeat = false;  // the string of the previous code and its first byte again
    if (nCode >= m_nNextSlot) {
        if (nCode > m_nNextSlot)
            ++m_nBadCodes;
        bRepeat = true;
        nCode = m_nPrevCode;
    }
    const int nLength = m_length[nCode];
    if (m_pSink != nullptr) {
        if (nLength != 0) {
            // The first byte of a known string is its root's: the last one
            // the walk writes.
            const uint8_t nRepeatChar = m_nFirstChar;
            EmitString(nCode, nLength);
            if (bRepeat)
                EmitBytes(&nRepeatChar, 1);
        } else {
            if (bRepeat)
                m_stack[m_nStack++] = m_nFirstChar;
            while (nCode >= m_nFirstFree && m_nStack < kStackLimit) {
                m_stack[m_nStack++] = m_suffix[nCode];
                nCode = m_prefix[nCode];
            }
            // A chain cut by the stack limit leaves a table code here; its
            // low byte stands in for the root.
            m_nFirstChar = nCode < m_nFirstFree ? m_suffix[nCode] : static_cast<uint8_t>(nCode);
            m_stack[m_nStack++] = m_nFirstChar;
        }
    }
    if (m_nNextSlot < m_nLimit) {
        m_suffix[m_nNextSlot] = m_nFirstChar;
        m_prefix[m_nNextSlot] = static_cast<uint16_t>(m_nPrevCode);
        const int nPrevLength = m_nPrevCode < m_nNextSlot ? m_length[m_nPrevCode] : 0;
        m_length[m_nNextSlot] =
            nPrevLength != 0 && nPrevLength + 2 < kStackLimit ? static_cast<uint16_t>(nPrevLength + 1) : 0;
        ++m_nNextSlot;
    }
    if (m_nNextSlot >= m_nLimit && m_nCodeBits < kMaxCodeBits) {
        ++m_nCodeBits;
        m_nLimit <<= 1;
    }
    m_nPrevCode = nThisCode;
    if (m_pSink != nullptr && m_nStack > 0)
        EmitStack();
}

// Writes the string of a code whose length is known, last byte first, into
// the line when it fits there and through m_string otherwise; leaves its
// first byte in m_nFirstChar.
void PixGifLzw::EmitString(int nCode, int nLength)
{
    const uint32_t nCount = static_cast<uint32_t>(nLength);
    const bool bInLine = m_nLineFill + nCount <= m_line.size();
    uint8_t *pOut = bInLine ? m_line.data() + m_nLineFill : m_string;
    for (uint32_t i = nCount; i-- > 1;) {
        pOut[i] = m_suffix[nCode];
        nCode = m_prefix[nCode];
    }
    pOut[0] = m_suffix[nCode];
    m_nFirstChar = pOut[0];
    if (!bInLine) {
        EmitBytes(m_string, nCount);
        return;
    }
    m_nLineFill += nCount;
    if (m_nLineFill == m_line.size())
        StoreLine();
}

void PixGifLzw::EmitBytes(const uint8_t *pBytes, uint32_t nCount)
{
    const uint32_t nWidth = static_cast<uint32_t>(m_line.size());
    while (nCount > 0) {
        const uint32_t nTake = std::min(nCount, nWidth - m_nLineFill);
        std::memcpy(m_line.data() + m_nLineFill, pBytes, nTake);
        m_nLineFill += nTake;
        pBytes += nTake;
        nCount -= nTake;
        if (m_nLineFill == nWidth)
            StoreLine();
    }
}

void PixGifLzw::EmitStack()
{
    const uint32_t nWidth = static_cast<uint32_t>(m_line.size());
    while (m_nStack > 0) {
        m_line[m_nLineFill++] = m_stack[--m_nStack];
        if (m_nLineFill == nWidth)
            StoreLine();
    }
}

int32_t PixGifLzw::NextRow()
{
    const int32_t nHeight = m_nHeight;
    if (!m_bInterlaced)
        return m_nRowsSeen < nHeight ? m_nRowsSeen++ : -1;
    if (m_nPass >= 4)
        return -1;
    int32_t nRow = m_nNextRow;
    m_nNextRow += kInterlaceStep[m_nPass];
    while (m_nPass < 4 && m_nNextRow >= nHeight) {
        ++m_nPass;
        if (m_nPass < 4)
            m_nNextRow = kInterlaceStart[m_nPass];
    }
    return nRow;
}

void PixGifLzw::StoreLine()
{
    const uint32_t nFill = std::min<uint32_t>(m_nLineFill, static_cast<uint32_t>(m_line.size()));
    m_nLineFill = 0;
    const int32_t nRow = NextRow();
    if (nRow < 0)
        return;
    m_pSink->StoreLine(static_cast<uint32_t>(nRow), m_line.data(), nFill);
}
