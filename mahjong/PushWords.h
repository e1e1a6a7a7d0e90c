#pragma once
// Little-endian words of a server push, read through its length: a push
// shorter than the handler's minimum is not valid, and a word past the end
// reads 0, so no handler reads outside the payload.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

class PushWords {
public:
    PushWords(std::span<const uint8_t> payload, size_t nMinBytes)
        : m_payload(payload), m_bValid(payload.size() >= nMinBytes)
    {
    }

    bool IsValid() const { return m_bValid; }
    size_t GetSize() const { return m_payload.size(); }
    int32_t Word(size_t nWord) const
    {
        if (nWord >= m_payload.size() / 4)
            return 0;
        int32_t nValue = 0;
        std::memcpy(&nValue, m_payload.data() + 4 * nWord, 4);
        return nValue;
    }

private:
    std::span<const uint8_t> m_payload;
    bool m_bValid;
};
