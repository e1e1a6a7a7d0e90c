#pragma once
// Text helpers of the controls. Texts are GBK bytes.
#include <string>
#include <string_view>

// ASCII letters only, as the system's case-insensitive compares of 8-bit text
// fold them; the bytes of two-byte characters stay as they are.
std::string LowerAscii(std::string_view text);
