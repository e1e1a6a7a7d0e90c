#pragma once
// Font files mapped once for the whole program. The widgets' fonts and the
// engine's face read one collection file; every mapping of it holds its own
// resident copy of the pages read through it, and a face read through a
// stream copies its tables onto the heap besides. A mapping lives until the
// program ends. Thread-safe.
#include <cstdint>
#include <span>
#include <string>

namespace platform {

// The file's bytes, mapped the first time they are asked for; empty when the
// file cannot be opened, is empty or cannot be mapped.
std::span<const uint8_t> MapFontFileShared(const std::string &path);

// What MapFontFileShared mapped of the file; empty when it mapped nothing.
std::span<const uint8_t> FindSharedFontFile(const std::string &path);

}  // namespace platform
