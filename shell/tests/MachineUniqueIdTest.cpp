/*
 * Checks how the machine's id is chosen: from the network adapters if there are any, else from the
 * ini file, else from random bytes that are then stored. The adapter list, the random source and
 * the ini path are passed in together, so each result is fixed in advance.
 */
#include "shell/MachineUniqueId.h"

#include "platform/IniFile.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

namespace {

AdapterList MakeAdapters(size_t n)
{
    AdapterList adapters;
    for (size_t i = 0; i < n; ++i)
        adapters.push_back({ 0x02, 0x11, 0x22, 0x33, 0x44, uint8_t(i + 1) });
    return adapters;
}

// The random bytes are 0xA0, 0xA1 and so on. The counter is written through the pointer, so it
// must outlive the returned sources.
MachineIdSources MakeSources(size_t nAdapters, const std::string &strIni, int *pnRandomCalls = nullptr)
{
    return { [nAdapters] { return MakeAdapters(nAdapters); },
             [pnRandomCalls](std::span<uint8_t> out) {
                 if (pnRandomCalls != nullptr)
                     ++*pnRandomCalls;
                 for (size_t i = 0; i < out.size(); ++i)
                     out[i] = uint8_t(0xA0 + i);
                 return true;
             },
             strIni };
}

TEST(MachineUniqueId, AdaptersGiveTheirHexPaddedWithZeros)
{
    platform::testing::TempDir dir;
    // One address gives 12 hex digits and 19 zeros, two give 24 and 7: 31 characters either way.
    EXPECT_EQ(GetMachineUniqueId(MakeSources(1, dir.GetPath() + "qarn.ini")), "021122334401" + std::string(19, '0'));
    EXPECT_EQ(GetMachineUniqueId(MakeSources(2, dir.GetPath() + "qarn.ini")),
              "021122334401" "021122334402" + std::string(7, '0'));
}

TEST(MachineUniqueId, CollectionStopsWhenTheBufferIsFull)
{
    std::array<uint8_t, kMacBufferBytes> buffer {};
    // The return value counts all 25 adapters, not the 21 addresses stored.
    EXPECT_EQ(CollectMacAddresses(MakeAdapters(25), buffer), 25);
    // 21 whole addresses fit; the two bytes after them stay zero.
    EXPECT_EQ(buffer[20 * 6 + 5], 21);
    EXPECT_EQ(buffer[126], 0);
    EXPECT_EQ(buffer[127], 0);
}

TEST(MachineUniqueId, WithoutAdaptersTheStoredIdOrANewRandomOne)
{
    platform::testing::TempDir dir;
    std::string strIni = dir.Write("qarn.ini", "[SYSTEM]\r\nUniqueID=  stored-id  \r\n");
    int nRandomCalls = 0;
    EXPECT_EQ(GetMachineUniqueId(MakeSources(0, strIni, &nRandomCalls)), "stored-id");
    // A stored id, trimmed of its spaces, must be used without drawing random bytes.
    EXPECT_EQ(nRandomCalls, 0);

    std::string strEmpty = dir.GetPath() + "empty.ini";
    std::string strId = GetMachineUniqueId(MakeSources(0, strEmpty, &nRandomCalls));
    // Fifteen bytes, A0 to AE, make these 30 digits.
    EXPECT_EQ(strId, "a0a1a2a3a4a5a6a7a8a9aaabacadae");
    // The new id is written back, so that the next call finds it instead of making another.
    EXPECT_EQ(platform::GetPrivateProfileString("SYSTEM", "UniqueID", "", strEmpty), strId);
}

TEST(MachineUniqueId, RandomIdOnlyIntoAnEmptyText)
{
    std::string strText = "x";
    EXPECT_FALSE(MakeRandomUniqueId(strText));
    strText.clear();
    EXPECT_TRUE(MakeRandomUniqueId(strText));
    EXPECT_EQ(strText.size(), kRandomIdChars);
}

}  // namespace
