/*
 * Two independent readers of kernel data: one walks the interface list and copies out the link
 * addresses that pass its filters, the other repeats getrandom until the buffer is full.
 */
#include "platform/MachineIdentity.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if_arp.h>
#include <sys/random.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

constexpr size_t kEthernetAddressBytes = 6;

}  // namespace

std::vector<std::array<uint8_t, 6>> GetAdapterAddresses()
{
    std::vector<std::array<uint8_t, 6>> addresses;
    ifaddrs *pList = nullptr;
    if (getifaddrs(&pList) != 0)
        return addresses;
    for (const ifaddrs *pEntry = pList; pEntry != nullptr; pEntry = pEntry->ifa_next) {
        // An interface can be listed without an address, so null is tested first; only an
        // AF_PACKET entry holds the sockaddr_ll the cast below relies on.
        if (pEntry->ifa_addr == nullptr || pEntry->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto *pLink = reinterpret_cast<const sockaddr_ll *>(pEntry->ifa_addr);
        if (pLink->sll_hatype != ARPHRD_ETHER || pLink->sll_halen != kEthernetAddressBytes)
            continue;
        std::array<uint8_t, 6> address {};
        std::memcpy(address.data(), pLink->sll_addr, kEthernetAddressBytes);
        if (std::any_of(address.begin(), address.end(), [](uint8_t byte) { return byte != 0; }))
            addresses.push_back(address);
    }
    freeifaddrs(pList);
    return addresses;
}

bool GetRandomBytes(std::span<uint8_t> out)
{
    // getrandom may deliver less than asked: with 300 bytes wanted and 256 delivered, out shrinks
    // to the last 44 and the loop asks again.
    while (!out.empty()) {
        ssize_t nRead = getrandom(out.data(), out.size(), 0);
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead <= 0)
            return false;
        out = out.subspan(static_cast<size_t>(nRead));
    }
    return true;
}

}  // namespace platform
