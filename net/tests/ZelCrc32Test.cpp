/*
 * Checks the CRC-32 code against known values and zlib, on both the portable and the carry-less
 * multiply path, and then the worker that checksums a buffer or a file while reporting progress.
 * The worker tests collect its callbacks in a Recorded and look at them after Join, which also
 * returns the CRC.
 */
#include "net/channel/ZelCrc32.h"
#include "net/channel/ZelCrcWorker.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace {

// Sets the static path before each test and skips the accelerated run where the processor lacks
// the instruction.
class ZelCrc32Paths : public ::testing::TestWithParam<ZelCpuPath> {
protected:
    void SetUp() override
    {
        if (GetParam() == ZelCpuPath::Accelerated && !ZelCpuHasClmul())
            GTEST_SKIP() << "no carry-less multiply on this processor";
        ZelCrc32::SetPath(GetParam());
    }
    // Puts back the automatic choice, since the path is shared with the tests that run later.
    void TearDown() override { ZelCrc32::SetPath(ZelCpuPath::Auto); }
};

TEST_P(ZelCrc32Paths, KnownValues)
{
    ZelCrc32 crc;
    const std::string digits = "123456789";
    EXPECT_EQ(crc.Compute({reinterpret_cast<const uint8_t *>(digits.data()), digits.size()}), 0xCBF43926u);
    const uint8_t zero = 0;
    EXPECT_EQ(crc.Compute({&zero, 1}), 0xD202EF8Du);
    EXPECT_EQ(crc.Compute({}), 0u) << "no bytes give 0, not the bare register";
}

// Every length around the 16- and 64-byte steps of the fast paths, at
// unaligned starts, against zlib's value.
TEST_P(ZelCrc32Paths, MatchesZlibAcrossLengthsAndOffsets)
{
    // A fixed seed keeps the data the same from run to run, so a failing length can be reproduced.
    std::mt19937 rng(1);
    std::vector<uint8_t> data(5000);
    for (auto &b : data)
        b = static_cast<uint8_t>(rng());
    ZelCrc32 crc;
    for (size_t nStart : {0u, 1u, 3u}) {
        for (size_t n = 1; n < 300; ++n) {
            auto view = std::span<const uint8_t>(data).subspan(nStart, n);
            ASSERT_EQ(crc.Compute(view), crc32(0, view.data(), static_cast<uInt>(n))) << "n=" << n;
        }
    }
    EXPECT_EQ(crc.Compute(data), crc32(0, data.data(), static_cast<uInt>(data.size())));

    // Update works on the raw register: the caller starts it at all ones and inverts it at the
    // end, both of which Compute does itself. Inverting between the two calls would break the
    // chain. The cut at 777 is 12 * 64 + 9, so the first part leaves a tail and the second starts
    // at an odd offset.
    uint32_t dwRegister = 0xFFFFFFFF;
    crc.Update(std::span<const uint8_t>(data).first(777), dwRegister);
    crc.Update(std::span<const uint8_t>(data).subspan(777), dwRegister);
    EXPECT_EQ(~dwRegister, crc.Compute(data)) << "updates chain";
}

INSTANTIATE_TEST_SUITE_P(, ZelCrc32Paths, ::testing::Values(ZelCpuPath::Portable, ZelCpuPath::Accelerated));

TEST(ZelCrc32, TableAndReflect)
{
    // The table belongs to the bit-reversed polynomial 0xEDB88320, which the Reflect check below
    // derives from 0x04C11DB7.
    EXPECT_EQ(ZelCrc32::GetTableEntry(0), 0u);
    EXPECT_EQ(ZelCrc32::GetTableEntry(1), 0x77073096u);
    EXPECT_EQ(ZelCrc32::GetTableEntry(255), 0x2D02EF8Du);
    // Reflect mirrors only the given number of low bits: in 8 bits, bit 0 moves to bit 7. A width
    // of 0 gives 0.
    EXPECT_EQ(ZelCrc32::Reflect(0x1, 8), 0x80u);
    EXPECT_EQ(ZelCrc32::Reflect(0x04C11DB7, 32), 0xEDB88320u);
    EXPECT_EQ(ZelCrc32::Reflect(0xFF, 0), 0u);
}

// The callbacks write under the lock because they may come from another thread; the tests read
// without it, after Join.
struct Recorded {
    std::mutex lock;
    std::vector<int> positions;
    std::vector<std::pair<int, int>> ranges;
    std::vector<uint32_t> done;
};

// The callbacks refer to rec itself and not to a copy, so it must live until the worker has been
// joined.
ZelCrcProgress RecordInto(Recorded &rec)
{
    return {[&](int lo, int hi) { std::lock_guard g(rec.lock); rec.ranges.emplace_back(lo, hi); },
            [&](int p) { std::lock_guard g(rec.lock); rec.positions.push_back(p); },
            [&](uint32_t c) { std::lock_guard g(rec.lock); rec.done.push_back(c); }};
}

TEST(ZelCrcWorker, ReportsTheShareBeforeEachBlock)
{
    // Two blocks of 102400 bytes and a rest of 45200. The shares before the blocks are 0, 102400 /
    // 250000 = 40 % and 204800 / 250000 = 81 %, rounded down; 100 is not reported.
    std::vector<uint8_t> data(250000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i);
    Recorded rec;
    ZelCrcWorker worker;
    ASSERT_TRUE(worker.StartBuffer(data, RecordInto(rec)));
    uint32_t dwCrc = worker.Join();
    EXPECT_EQ(dwCrc, ZelCrc32().Compute(data));
    EXPECT_EQ(rec.ranges, (std::vector<std::pair<int, int>>{{0, 100}}));
    // The reset to 0, then one position per 102400-byte block.
    EXPECT_EQ(rec.positions, (std::vector<int>{0, 0, 40, 81}));
    EXPECT_EQ(rec.done, std::vector<uint32_t>{dwCrc});
    // An empty buffer is refused at the start, unlike a missing file below.
    EXPECT_FALSE(ZelCrcWorker().StartBuffer({}, {}));
}

TEST(ZelCrcWorker, ChecksumsAFileAndTreatsAMissingOneAsEmpty)
{
    // The process id in the name keeps test runs at the same time from sharing a file.
    auto path = std::filesystem::temp_directory_path() / ("zelcrc_" + std::to_string(::getpid()));
    std::vector<uint8_t> data(204800 + 10, 0x5A);
    {
        FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(data.data(), 1, data.size(), f);
        // Closing flushes the data, so the worker sees the whole file.
        std::fclose(f);
    }
    Recorded rec;
    ZelCrcWorker worker;
    ASSERT_TRUE(worker.StartFile(path.string(), RecordInto(rec)));
    EXPECT_EQ(worker.Join(), ZelCrc32().Compute(data));
    // For a file the share is taken after each block: 102400 of 204810 bytes is 49 %, 204800 is 99
    // %, and the last 10 bytes make 100. The 0 in front is the reset.
    EXPECT_EQ(rec.positions, (std::vector<int>{0, 49, 99, 100}));
    std::filesystem::remove(path);

    ZelCrcWorker missing;
    // The start succeeds even though the file does not exist, and the result is the CRC of no
    // bytes. A caller that must know whether the file is there has to check for itself.
    ASSERT_TRUE(missing.StartFile((path.string() + ".none"), {}));
    EXPECT_EQ(missing.Join(), 0u);
}

}  // namespace
