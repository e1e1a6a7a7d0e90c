#pragma once
// The server side's read of a client's greeting: exactly the u32 length word
// and that many bytes, so the frames behind it are left for the frame
// assembler. Bytes may arrive in any pieces.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The game's greeting is 21 bytes; a length word past this is no greeting.
inline constexpr uint32_t kZelMaxGreetingBytes = 1024;

class ZelGreetingReader {
public:
    enum class Status { NeedMore, Done, Failed };

    // Takes at most the bytes the greeting still needs; *pnConsumed tells how many.
    Status Feed(std::span<const uint8_t> bytes, size_t *pnConsumed);
    Status GetStatus() const { return m_eStatus; }
    // The greeting's bytes after its length word.
    const std::vector<uint8_t> &GetText() const { return m_text; }

private:
    Status m_eStatus = Status::NeedMore;
    uint8_t m_length[4] = {};
    size_t m_nLengthSeen = 0;
    uint32_t m_nDeclared = 0;
    std::vector<uint8_t> m_text;
};
