#pragma once
// The CRC-32 of IEEE 802.3 (reflected, init 0xFFFFFFFF, final inversion; the
// value zlib's crc32 gives) that protects every channel frame. Stateless and
// cheap to build: the tables are shared constants.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "net/channel/ZelCpu.h"

class ZelCrc32 {
public:
    // The low nBits bits of dwValue in reverse order; 0 for nBits below 1.
    static uint32_t Reflect(uint32_t dwValue, int nBits);

    // Runs bytes through the register crc (neither inverted on entry nor on exit).
    void Update(std::span<const uint8_t> data, uint32_t &dwCrc) const;

    // The CRC-32 of the bytes; 0 for no bytes (not the 0xFFFFFFFF a bare register would give).
    uint32_t Compute(std::span<const uint8_t> data) const;

    // Table entry i, as the channel has always built it (for tests).
    static uint32_t GetTableEntry(uint8_t i);

    // Process-wide choice of path, for tests and benchmarks.
    static void SetPath(ZelCpuPath ePath) { s_ePath.store(ePath, std::memory_order_relaxed); }

private:
    static std::atomic<ZelCpuPath> s_ePath;
};
