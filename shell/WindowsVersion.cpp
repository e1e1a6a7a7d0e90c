/*
 * Writes fixed constants without asking the system, and returns true.
 */
#include "shell/WindowsVersion.h"

bool GetWindowsVersionFlags(uint32_t &dwFlags)
{
    dwFlags = kVersionNtMajor7Up | kVersionWorkstation;
    return true;
}
