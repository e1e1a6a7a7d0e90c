#pragma once
// The machine identifier the program sends to the game server: the hex text
// of the Ethernet adapters' addresses, or else a random one kept in the
// shared ini's [SYSTEM] UniqueID.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// The collection buffer of adapter addresses: 21 whole 6-byte addresses.
constexpr size_t kMacBufferBytes = 128;
// The identifier's text field is 32 bytes.
constexpr size_t kMachineIdChars = 31;
constexpr size_t kRandomIdChars = 30;

using AdapterList = std::vector<std::array<uint8_t, 6>>;

// Appends each address to the zeroed buffer while a whole one still fits and
// returns the number of adapters in the list.
int CollectMacAddresses(const AdapterList &adapters, std::array<uint8_t, kMacBufferBytes> &buffer);

// Fills the buffer from the kernel's random source; false when it cannot.
bool RandomBytes(std::span<uint8_t> buffer);

// When strText is empty: 30 random hex characters into it. False when the
// text was not empty or no random bytes could be had.
bool MakeRandomUniqueId(std::string &strText, const std::function<bool(std::span<uint8_t>)> &random = RandomBytes);

// Where GetMachineUniqueId takes its inputs from; tests replace them.
struct MachineIdSources {
    std::function<AdapterList()> getAdapters;
    std::function<bool(std::span<uint8_t>)> getRandom;
    std::string strSharedIniPath;
};
MachineIdSources GetDefaultMachineIdSources();

std::string GetMachineUniqueId(const MachineIdSources &sources = GetDefaultMachineIdSources());
