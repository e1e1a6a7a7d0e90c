#pragma once
// Deals written as tiles: "123m 55s ESW" is 1-3 of characters, two 5s of
// bamboo and three winds; E S W N are the winds, D F R the dragons and '*' a
// flower. Each tile takes the next free copy of its kind, so the hands and
// draws of one deal never share a face.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class StandinDealText {
public:
    // Appends the faces of the text; false with the reason for an unknown
    // character, a value without its suit, a fifth copy or a ninth flower.
    bool Faces(std::string_view text, std::vector<int32_t> &faces, std::string &strError);

private:
    bool Take(int32_t nSuit, int32_t nValue, std::vector<int32_t> &faces, std::string &strError);

    std::map<std::pair<int32_t, int32_t>, int32_t> m_copies;
    int32_t m_nFlowers = 0;
};
