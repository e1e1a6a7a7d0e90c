/*
 * Checks the adapter addresses and the random bytes that the platform layer supplies. The
 * addresses are compared with a second reading taken straight from Linux sysfs, so the expected
 * values come from the machine that runs the test. The random bytes have no expected value; they
 * are tested for signs of a short fill.
 */
#include "platform/MachineIdentity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

// The same addresses as the kernel lists them in sysfs: links of type 1
// (Ethernet) with a non-zero address.
std::set<std::array<uint8_t, 6>> ReadEthernetAddressesFromSysfs()
{
    std::set<std::array<uint8_t, 6>> addresses;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty set instead of an
    // exception.
    for (const auto &entry : std::filesystem::directory_iterator("/sys/class/net", error)) {
        // Stays 0 when the type cannot be read, and the link is then skipped.
        int nType = 0;
        std::ifstream(entry.path() / "type") >> nType;
        std::string text;
        std::ifstream(entry.path() / "address") >> text;
        // The %x conversion writes an unsigned int, so the parts are read wide and narrowed to
        // bytes afterwards.
        std::array<unsigned, 6> parts {};
        if (nType != 1 || std::sscanf(text.c_str(), "%x:%x:%x:%x:%x:%x", &parts[0], &parts[1], &parts[2], &parts[3],
                                      &parts[4], &parts[5]) != 6)
            continue;
        std::array<uint8_t, 6> address {};
        std::transform(parts.begin(), parts.end(), address.begin(), [](unsigned part) { return uint8_t(part); });
        if (address != std::array<uint8_t, 6> {})
            addresses.insert(address);
    }
    return addresses;
}

TEST(MachineIdentityTest, AdapterAddressesAreTheEthernetLinks)
{
    auto addresses = platform::GetAdapterAddresses();
    // As sets, the two lists may differ in order and in repeats.
    std::set<std::array<uint8_t, 6>> found(addresses.begin(), addresses.end());
    EXPECT_EQ(found, ReadEthernetAddressesFromSysfs());
}

TEST(MachineIdentityTest, RandomBytesFillTheWholeBuffer)
{
    // Two 4 KiB draws that agree, or a tail left at zero, would mean a short fill.
    std::array<uint8_t, 4096> first {};
    std::array<uint8_t, 4096> second {};
    ASSERT_TRUE(platform::GetRandomBytes(first));
    ASSERT_TRUE(platform::GetRandomBytes(second));
    EXPECT_NE(first, second);
    EXPECT_TRUE(std::any_of(first.end() - 16, first.end(), [](uint8_t byte) { return byte != 0; }));
    // An empty buffer counts as filled.
    EXPECT_TRUE(platform::GetRandomBytes({}));
}

}  // namespace
