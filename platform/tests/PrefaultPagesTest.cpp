#include "platform/PrefaultPages.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

long MinorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// A prefaulted block is written whole without a fault per page, and keeps
// what it held; the same block size left alone faults page by page.
TEST(PrefaultPagesTest, APrefaultedBlockIsWrittenWithoutAFaultPerPage)
{
    constexpr size_t kBytes = 8u << 20;
    std::unique_ptr<char, decltype(&std::free)> pLeft(static_cast<char *>(std::malloc(kBytes)), &std::free);
    std::unique_ptr<char, decltype(&std::free)> pBlock(static_cast<char *>(std::malloc(kBytes)), &std::free);
    ASSERT_NE(pLeft, nullptr);
    ASSERT_NE(pBlock, nullptr);
    pBlock.get()[0] = 'a';
    pBlock.get()[kBytes - 1] = 'z';
    if (!platform::PrefaultForWrite(pBlock.get(), kBytes))
        GTEST_SKIP() << "the system does not make pages present on request";
    EXPECT_EQ(pBlock.get()[0], 'a');
    EXPECT_EQ(pBlock.get()[kBytes - 1], 'z');

    const long nBefore = MinorFaults();
    std::memset(pBlock.get() + 1, 'm', kBytes - 2);
    const long nPrefaulted = MinorFaults() - nBefore;
    std::memset(pLeft.get(), 'm', kBytes);
    const long nLeft = MinorFaults() - nBefore - nPrefaulted;
    // 2,048 pages each; a sanitizer's shadow of the block still faults in
    // both counts.
    EXPECT_LT(nPrefaulted * 4, nLeft);
}

TEST(PrefaultPagesTest, SmallEmptyAndUnalignedBlocksAreLeftAlone)
{
    char small[256] = {};
    EXPECT_FALSE(platform::PrefaultForWrite(small, sizeof small));
    EXPECT_FALSE(platform::PrefaultForWrite(nullptr, 1u << 20));
    std::unique_ptr<char[]> pBlock(new char[(1u << 20) + 3]());
    platform::PrefaultForWrite(pBlock.get() + 3, 1u << 20);
    EXPECT_EQ(pBlock[3], 0);
    EXPECT_EQ(pBlock[(1u << 20) + 2], 0);
}

}  // namespace
