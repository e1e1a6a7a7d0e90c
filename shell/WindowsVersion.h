#pragma once
// The Windows version flags the system computes from the running system.
// This build always reports the newest desktop kind, an NT workstation of
// major version 7 or above, so code that chooses by version takes its
// current path.
#include <cstdint>

constexpr uint32_t kVersionNtMajor7Up = 0x10000000;
constexpr uint32_t kVersionWorkstation = 0x20000;

bool GetWindowsVersionFlags(uint32_t &dwFlags);
