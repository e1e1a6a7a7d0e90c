#pragma once
// The few fields the request operations take from a server reply. Replies
// are untrusted: a field is read only when the reply holds it whole, and a
// result block is filled as far as the reply goes and zeroed after that.
#include <cstdint>
#include <span>

// Word 0 (server version high) and word 1 (low); false under 8 bytes.
bool ReadVersionReply(std::span<const uint8_t> reply, uint32_t &dwHigh, uint32_t &dwLow);
// Word 0; false (and dwValue untouched) under 4 bytes.
bool ReadReplyWord0(std::span<const uint8_t> reply, uint32_t &dwValue);
void CopyReplyResult(std::span<const uint8_t> reply, std::span<uint8_t> result);
