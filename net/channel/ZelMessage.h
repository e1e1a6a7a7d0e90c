#pragma once
// A message as the application sees it: [ZelAppHeader, 6 words][u32 d][d bytes].
// Word 1 of the header is the code (request code, reply status, push code);
// the other words travel unchanged.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr size_t kZelAppHeaderBytes = 24;
inline constexpr size_t kZelMessageHeadBytes = kZelAppHeaderBytes + 4;

struct ZelAppHeader {
    std::array<uint32_t, 6> dwWords{};

    uint32_t GetCode() const { return dwWords[1]; }
    static ZelAppHeader ForCode(uint32_t dwCode)
    {
        ZelAppHeader header;
        header.dwWords[1] = dwCode;
        return header;
    }
    bool operator==(const ZelAppHeader &) const = default;
};

struct ZelMessage {
    ZelAppHeader header;
    std::vector<uint8_t> data;
};

std::vector<uint8_t> ZelBuildMessageBlock(const ZelAppHeader &header, std::span<const uint8_t> data);

// False when the block is shorter than its head or d runs past its end;
// bytes beyond the d data bytes are ignored.
bool ZelParseMessageBlock(std::span<const uint8_t> block, ZelMessage &message);
