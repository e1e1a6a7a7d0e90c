#pragma once
// The checked reader every decoder reads its structures through. Fields are
// little-endian unless the name says otherwise. A short read fails the call
// and makes the reader invalid for good (read every field of a structure,
// then test IsValid once); the value of a failed read is 0.
//
// ReadAvailable is the one soft read: it is for pixel data, where a short
// file keeps what was there.
#include <cstddef>
#include <cstdint>
#include <span>

#include "image/PixFile.h"

class PixReader {
public:
    explicit PixReader(PixFile *pFile) : m_pFile(pFile), m_bValid(pFile != nullptr) {}

    bool IsValid() const { return m_bValid; }
    PixFile *GetFile() const { return m_pFile; }

    bool ReadU8(uint8_t &value);
    bool ReadU16(uint16_t &value);
    bool ReadU32(uint32_t &value);
    bool ReadI32(int32_t &value);
    bool ReadU16BE(uint16_t &value);
    bool ReadU32BE(uint32_t &value);
    bool ReadBytes(std::span<uint8_t> bytes);
    // Reads what is there (up to the span's size); returns the count.
    size_t ReadAvailable(std::span<uint8_t> bytes);
    // Moves forward without reading; fails when the result would not fit a
    // 32-bit position.
    bool Skip(uint64_t nBytes);
    // Moves to an absolute position computed by the caller in 64 bits.
    bool SeekTo(uint64_t nPosition);
    int32_t Tell() const;

private:
    bool Fail();

    PixFile *m_pFile;
    bool m_bValid;
};
