#pragma once
// Pages of 64 KiB (the most a page fuzz input holds), each filled with one
// pattern that costs the text browser's layout far more than its bytes:
// spans and tables, nesting, pictures, sizes in CSS, style sheets whose
// selectors hide in strings, comments and at-rules, long runs of text. The
// page view's tests hold each to the page reader's limits, the page bench
// times each, and the page fuzz target keeps each as a slow input.
#include <QString>
#include <string>
#include <vector>

struct CostlyPage {
    enum class Picture { Small, Huge };
    std::string strName;  // also the file name of its slow input
    QString page;         // shown as UTF-8
    Picture ePicture = Picture::Small;  // what every picture request gets
};

std::vector<CostlyPage> MakeCostlyPages();
// Pages of nBytes of UTF-8, each one pattern whose cost once grew faster
// than its length: one tag of a single attribute repeated, a sheet of
// compounds of 2,000 classes over blocks 31 deep, the characters the text
// cursor takes for frames of its own. The page bench shows each at two
// sizes to show its cost grows with the length at most.
std::vector<CostlyPage> MakeRepeatedPatternPages(qsizetype nBytes);
// The page as bytes the view receives: UTF-8, declared so.
std::string GetCostlyPageBody(const CostlyPage &page);
