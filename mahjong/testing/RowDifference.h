#pragma once
// Compares a row of faces as one side shows it with the row the table holds,
// in any order; the tests that play against the stand-in table report each
// difference as one line.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Empty when both hold the same faces; otherwise "<what>: <shower> faces /
// table faces", both sorted.
inline std::string RowDifference(const std::string &strWhat, const std::string &strShower,
                                 std::vector<int32_t> shown, std::vector<int32_t> held)
{
    std::sort(shown.begin(), shown.end());
    std::sort(held.begin(), held.end());
    if (shown == held)
        return {};
    std::string line = strWhat + ": " + strShower;
    for (int32_t n : shown)
        line += " " + std::to_string(n);
    line += " / table";
    for (int32_t n : held)
        line += " " + std::to_string(n);
    return line;
}
