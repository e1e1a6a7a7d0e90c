/*
 * Checks ZelDeflate and ZelInflate by round trips and at their edges: empty input, cut or invalid
 * streams, and an output cap. ZelDeflate ends its output with a sync flush rather than a final
 * block, so ZelInflate must accept a stream that never reports its end. The last two tests also
 * cover a properly finished stream and the cap's exact boundary.
 */
#include "net/channel/ZelZlib.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <random>

namespace {

// A 13-byte pattern that rises by one every 50 bytes: it compresses, yet distant parts differ.
std::vector<uint8_t> Sample(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(i * 7 % 13 + (i / 50));
    return v;
}

TEST(ZelZlib, SyncFlushedRoundTripEndsAtTheFlushMarker)
{
    auto data = Sample(100);
    std::vector<uint8_t> deflated;
    ASSERT_TRUE(ZelDeflate(data, deflated));
    // Two header bytes and the four-byte flush marker are the least there can be, and the tail
    // below needs four.
    ASSERT_GE(deflated.size(), 6u);
    EXPECT_EQ(deflated[0], 0x78) << "zlib header";
    // The zlib format requires the first two bytes, read as a big-endian number, to be a multiple
    // of 31.
    EXPECT_EQ((deflated[0] * 256 + deflated[1]) % 31, 0);
    std::vector<uint8_t> tail(deflated.end() - 4, deflated.end());
    EXPECT_EQ(tail, (std::vector<uint8_t>{0x00, 0x00, 0xFF, 0xFF}));

    std::vector<uint8_t> inflated;
    ASSERT_EQ(ZelInflate(deflated, inflated), ZelInflateStatus::Ok);
    EXPECT_EQ(inflated, data);
}

TEST(ZelZlib, LargeInputCrossesTheWorkBlocks)
{
    // The fixed seed gives the same data on every run.
    std::mt19937 rng(7);
    std::vector<uint8_t> data(200000);
    for (auto &b : data)
        b = static_cast<uint8_t>(rng() % 8);  // compressible, but not trivially
    std::vector<uint8_t> deflated, inflated;
    ASSERT_TRUE(ZelDeflate(data, deflated));
    ASSERT_EQ(ZelInflate(deflated, inflated), ZelInflateStatus::Ok);
    EXPECT_EQ(inflated, data);
}

TEST(ZelZlib, EmptyInputFails)
{
    // Starts filled, to show that a failed deflate also clears the output.
    std::vector<uint8_t> out{1, 2};
    EXPECT_FALSE(ZelDeflate({}, out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(ZelInflate({}, out), ZelInflateStatus::Failed);
}

TEST(ZelZlib, CutStreamYieldsItsPrefix)
{
    auto data = Sample(5000);
    std::vector<uint8_t> deflated, inflated;
    ASSERT_TRUE(ZelDeflate(data, deflated));
    // Half a stream still counts as Ok, so the status does not tell a caller that data is missing.
    deflated.resize(deflated.size() / 2);
    ASSERT_EQ(ZelInflate(deflated, inflated), ZelInflateStatus::Ok);
    ASSERT_GT(inflated.size(), 0u);
    ASSERT_LT(inflated.size(), data.size());
    EXPECT_TRUE(std::equal(inflated.begin(), inflated.end(), data.begin()));
}

TEST(ZelZlib, GarbageFailsAndFinishedStreamsKeepTheirLastBytes)
{
    std::vector<uint8_t> out;
    EXPECT_EQ(ZelInflate(std::vector<uint8_t>{0x12, 0x34, 0x56}, out), ZelInflateStatus::Failed);

    auto data = Sample(300);
    std::vector<uint8_t> finished(compressBound(data.size()));
    uLongf nFinished = finished.size();
    // compress() writes a final block and a checksum, so here inflation does reach the stream's
    // end.
    ASSERT_EQ(compress(finished.data(), &nFinished, data.data(), data.size()), Z_OK);
    finished.resize(nFinished);
    ASSERT_EQ(ZelInflate(finished, out), ZelInflateStatus::Ok);
    EXPECT_EQ(out, data);
}

TEST(ZelZlib, InflateStopsAtTheCap)
{
    std::vector<uint8_t> zeros(1 << 20);
    std::vector<uint8_t> deflated, out;
    ASSERT_TRUE(ZelDeflate(zeros, deflated));
    const size_t n = zeros.size();
    // The cap is inclusive: exactly n bytes pass, while n - 1 is too small. SIZE_MAX catches
    // arithmetic on the cap that would wrap.
    const struct {
        size_t nMaxOut;
        ZelInflateStatus eStatus;
    } rows[] = {
        {100000, ZelInflateStatus::TooLarge},
        {n - 1, ZelInflateStatus::TooLarge},
        {n, ZelInflateStatus::Ok},
        {n + 1, ZelInflateStatus::Ok},
        {SIZE_MAX, ZelInflateStatus::Ok},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.nMaxOut);
        EXPECT_EQ(ZelInflate(deflated, out, row.nMaxOut), row.eStatus);
        // Going over the cap leaves the output empty rather than holding a prefix, even though out
        // is reused between rows.
        EXPECT_EQ(out.size(), row.eStatus == ZelInflateStatus::Ok ? n : 0);
        if (row.eStatus == ZelInflateStatus::Ok)
            EXPECT_EQ(out, zeros);
    }
}

}  // namespace
