#pragma once
// The rich table the amount and name scenarios play: the client deals
// (chair 0) and draws its winning 4p on its third turn; nobody claims. A
// million points a fan and a million silver a point move each payer's score
// by seven digits and his silver by more than a word holds, which the server
// clamps to ten digits; every name is fifteen characters and a letter.
#include "AcceptanceTable.h"
#include "TextProbe.h"

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr const char *kRichHands[4] = {"N 123m 456m 789m 99p 23p", "147m 147p 147s ESWN",
                                              "147m 147p 147s ESWN", "147m 147p 147s ESWN"};
inline constexpr const char *kRichFront = "D F R D F R D 4p";

inline constexpr const char *kRichTable = "seed = 7\n"
                                          "client = 0\n"
                                          "banker = 0\n"
                                          "turn = 30\n"
                                          "claim = 30\n"
                                          "think = 300\n"
                                          "deal = 1000\n"
                                          "silver = 1000000\n"
                                          "points = 1000000\n"
                                          // Fifteen characters and a letter: 31 bytes.
                                          "seat0 = 100001 东将高手麻将高手麻将高手麻将高A\n"
                                          "seat1 = 200001 南将高手麻将高手麻将高手麻将高B\n"
                                          "seat2 = 200002 西将高手麻将高手麻将高手麻将高C\n"
                                          "seat3 = 200003 北将高手麻将高手麻将高手麻将高D\n";

// The request codes the scenarios wait for at the server.
inline constexpr uint32_t kRichDiscard = 221080, kRichDraw = 229000, kRichHu = 229080;

// The digits of an amount's text.
inline size_t CountDigits(const std::string &strText)
{
    size_t n = 0;
    for (char c : strText)
        n += c >= '0' && c <= '9' ? 1 : 0;
    return n;
}

// The rich table's setup, its texts read through the probe.
inline TableSetup MakeRichTableSetup(const TextProbe &probe)
{
    TableSetup setup;
    setup.strTable = kRichTable;
    for (int n = 0; n < 4; ++n)
        setup.strScenario += "hand " + std::to_string(n) + " " + kRichHands[n] + "\n";
    setup.strScenario += std::string("front ") + kRichFront + "\nbreak 40\n";
    setup.env = probe.Env();
    return setup;
}
