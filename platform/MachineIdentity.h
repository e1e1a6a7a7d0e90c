#pragma once
// What the machine identifier is made from: the hardware addresses of the
// Ethernet adapters and random bytes from the kernel.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// Every Ethernet adapter's non-zero 6-byte address, in the kernel's order;
// empty when there is none (loopback and other link types are left out).
std::vector<std::array<uint8_t, 6>> GetAdapterAddresses();

// Fills out from the kernel's random source; false when it cannot.
bool GetRandomBytes(std::span<uint8_t> out);

}  // namespace platform
