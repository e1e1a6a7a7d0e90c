#pragma once
// Checked little-endian reads over bytes from the peer. A read past the end
// fails softly and makes the reader invalid for good (a sticky flag), so a
// parser reads all its fields and tests IsValid() once.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

inline uint32_t ZelLoadU32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void ZelStoreU32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

class ZelByteReader {
public:
    explicit ZelByteReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    uint32_t ReadU32()
    {
        if (!Require(4))
            return 0;
        uint32_t v = ZelLoadU32(m_bytes.data() + m_nPos);
        m_nPos += 4;
        return v;
    }

    std::span<const uint8_t> ReadBytes(size_t n)
    {
        if (!Require(n))
            return {};
        auto view = m_bytes.subspan(m_nPos, n);
        m_nPos += n;
        return view;
    }

    std::span<const uint8_t> ReadRest() { return ReadBytes(GetRemaining()); }

    size_t GetRemaining() const { return m_bValid ? m_bytes.size() - m_nPos : 0; }
    size_t GetPosition() const { return m_nPos; }
    bool IsValid() const { return m_bValid; }

private:
    bool Require(size_t n)
    {
        if (!m_bValid || n > m_bytes.size() - m_nPos) {
            m_bValid = false;
            return false;
        }
        return true;
    }

    std::span<const uint8_t> m_bytes;
    size_t m_nPos = 0;
    bool m_bValid = true;
};
