#pragma once
// A request body as the server reads it: a zeroed block of fixed length,
// filled with little-endian words and NUL-terminated GBK texts at fixed
// offsets. The offsets are the program's own constants; a field that would
// not fit is left out rather than written past the end.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class IGameConnectionApp;

class CRequestBody {
public:
    // Bytes of the RequestHead {own user id, room id, table number, own chair}.
    static constexpr size_t kHeadBytes = 16;

    explicit CRequestBody(size_t nBytes) : m_bytes(nBytes, 0) {}

    void PutU32(size_t nOffset, uint32_t dwValue);
    void PutI32(size_t nOffset, int32_t nValue) { PutU32(nOffset, static_cast<uint32_t>(nValue)); }
    // The text up to its first NUL, at most nField - 1 bytes of it, then a
    // NUL; a GBK character that would be cut in two, or a lead byte that
    // ends the text without its partner, is left out.
    void PutText(size_t nOffset, size_t nField, std::string_view gbk);
    void PutBytes(size_t nOffset, std::span<const uint8_t> bytes);
    void PutHead(const IGameConnectionApp &app);

    std::span<const uint8_t> GetBytes() const { return m_bytes; }
    std::span<uint8_t> GetWritable() { return m_bytes; }
    size_t GetSize() const { return m_bytes.size(); }

private:
    bool Fits(size_t nOffset, size_t nLength) const;

    std::vector<uint8_t> m_bytes;
};
