/*
 * Builds integers of fixed byte order from a file's bytes and keeps one validity flag across
 * calls. The integer reads go through ReadBytes, where a short read clears the flag through Fail;
 * after that, reads, skips and seeks refuse without touching the file.
 */
#include "image/PixReader.h"

#include <climits>

bool PixReader::Fail()
{
    m_bValid = false;
    return false;
}

bool PixReader::ReadBytes(std::span<uint8_t> bytes)
{
    if (!m_bValid)
        return false;
    if (bytes.empty())
        return true;
    // With an element size of 1 the result is a byte count, so any shortfall shows.
    if (m_pFile->Read(bytes.data(), 1, bytes.size()) != bytes.size())
        return Fail();
    return true;
}

size_t PixReader::ReadAvailable(std::span<uint8_t> bytes)
{
    if (!m_bValid || bytes.empty())
        return 0;
    // A short count leaves the reader valid, so the caller must compare it with what it asked for.
    return m_pFile->Read(bytes.data(), 1, bytes.size());
}

bool PixReader::ReadU8(uint8_t &value)
{
    value = 0;
    return ReadBytes(std::span<uint8_t>(&value, 1));
}

bool PixReader::ReadU16(uint16_t &value)
{
    uint8_t bytes[2] = {};
    bool bOk = ReadBytes(bytes);
    // Bytes 34 12 give 0x1234.
    value = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    return bOk;
}

bool PixReader::ReadU32(uint32_t &value)
{
    uint8_t bytes[4] = {};
    bool bOk = ReadBytes(bytes);
    // Each byte is widened before its shift, since a high byte moved up 24 places could overflow a
    // signed int.
    value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
            (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return bOk;
}

bool PixReader::ReadI32(int32_t &value)
{
    uint32_t dwValue = 0;
    bool bOk = ReadU32(dwValue);
    value = static_cast<int32_t>(dwValue);
    return bOk;
}

bool PixReader::ReadU16BE(uint16_t &value)
{
    uint8_t bytes[2] = {};
    bool bOk = ReadBytes(bytes);
    value = static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
    return bOk;
}

bool PixReader::ReadU32BE(uint32_t &value)
{
    uint8_t bytes[4] = {};
    bool bOk = ReadBytes(bytes);
    value = (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
            (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
    return bOk;
}

bool PixReader::Skip(uint64_t nBytes)
{
    if (!m_bValid)
        return false;
    int32_t nHere = m_pFile->Tell();
    if (nHere < 0)
        return Fail();
    return SeekTo(static_cast<uint64_t>(nHere) + nBytes);
}

bool PixReader::SeekTo(uint64_t nPosition)
{
    if (!m_bValid)
        return false;
    // The range is tested before the cast, which could otherwise turn a large position into a
    // wrong one.
    if (nPosition > INT32_MAX || !m_pFile->Seek(static_cast<int32_t>(nPosition), PixFile::SeekSet))
        return Fail();
    return true;
}

int32_t PixReader::Tell() const
{
    return m_pFile == nullptr ? -1 : m_pFile->Tell();
}
