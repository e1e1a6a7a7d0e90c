/*
 * Parses three decimal numbers into a colour, or returns the caller's default.
 */
#include "net/testing/FakeCommDlgApp.h"

#include <cstdio>
#include <string>

platform::COLORREF FakeCommDlgApp::ParseRgbString(std::string_view text, platform::COLORREF crDefault)
{
    // sscanf needs a terminated string, which a string_view does not promise.
    const std::string copy(text);
    int nRed = 0;
    int nGreen = 0;
    int nBlue = 0;
    if (std::sscanf(copy.c_str(), "%d %d %d", &nRed, &nGreen, &nBlue) != 3)
        return crDefault;
    return platform::RGB(static_cast<uint8_t>(nRed), static_cast<uint8_t>(nGreen), static_cast<uint8_t>(nBlue));
}
