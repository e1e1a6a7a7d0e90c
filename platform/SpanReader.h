#pragma once
// Little-endian reads over a byte span that cannot run past its end: parsers
// of files and of the peer's bytes read through it. A read that does not fit
// returns zeros (or an empty span) and makes the reader invalid for good (a
// sticky flag), so a parser reads a whole structure and tests IsValid() once.
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

class SpanReader {
public:
    explicit SpanReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    uint8_t ReadU8()
    {
        std::span<const uint8_t> bytes = ReadBytes(1);
        return bytes.empty() ? 0 : bytes[0];
    }
    uint16_t ReadU16()
    {
        std::span<const uint8_t> bytes = ReadBytes(2);
        return bytes.empty() ? 0 : static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    }
    uint32_t ReadU32()
    {
        std::span<const uint8_t> bytes = ReadBytes(4);
        if (bytes.empty())
            return 0;
        return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
               static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    }
    // 64-bit, so that a count made of two header words cannot wrap.
    std::span<const uint8_t> ReadBytes(uint64_t nCount)
    {
        if (!m_bValid || nCount > m_bytes.size() - m_nPosition) {
            m_bValid = false;
            return {};
        }
        std::span<const uint8_t> bytes = m_bytes.subspan(m_nPosition, static_cast<size_t>(nCount));
        m_nPosition += static_cast<size_t>(nCount);
        return bytes;
    }
    std::span<const uint8_t> ReadRest() { return ReadBytes(GetRemaining()); }

    bool IsValid() const { return m_bValid; }
    size_t GetPosition() const { return m_nPosition; }
    // 0 once the reader is invalid.
    size_t GetRemaining() const { return m_bValid ? m_bytes.size() - m_nPosition : 0; }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_nPosition = 0;
    bool m_bValid = true;
};

}  // namespace platform
