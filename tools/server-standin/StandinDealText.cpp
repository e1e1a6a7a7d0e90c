/*
 * Reads tile text one character at a time: digits wait in a list until a suit letter sends them
 * through Take, honour letters go through it at once, and '*' takes the next flower face. Copy and
 * flower counts stay in the object between calls, so one object must read all the texts of a deal.
 */
#include "tools/server-standin/StandinDealText.h"

#include "mahjong/rules/TileRules.h"

#include <cstring>

namespace {

constexpr const char *kHonours = "ESWNDFR";
constexpr int32_t kCopies = 4;
constexpr int32_t kFlowerFaces = 8;

}  // namespace

bool StandinDealText::Faces(std::string_view text, std::vector<int32_t> &faces, std::string &strError)
{
    std::vector<int32_t> values;
    for (const char c : text) {
        if (c >= '1' && c <= '9') {
            values.push_back(c - '0');
        } else if (c == 'm' || c == 'p' || c == 's') {
            if (values.empty()) {
                strError = std::string("suit '") + c + "' without values";
                return false;
            }
            const int32_t nSuit = c == 'm' ? 0 : (c == 'p' ? 1 : 2);
            for (int32_t nValue : values)
                if (!Take(nSuit, nValue, faces, strError))
                    return false;
            values.clear();
        } else if (c != '\0' && std::strchr(kHonours, c) != nullptr) {
            // strchr also finds the terminating NUL, hence the test before it. The position gives
            // the value: W stands at index 2, so it is value 3.
            if (!Take(3, int32_t(std::strchr(kHonours, c) - kHonours) + 1, faces, strError))
                return false;
        } else if (c == '*') {
            if (m_nFlowers >= kFlowerFaces) {
                strError = "more than 8 flowers";
                return false;
            }
            faces.push_back(TileRules::kFirstFlowerFace + m_nFlowers++);
        } else if (c != ' ' && c != '\t') {
            strError = std::string("unknown tile '") + c + "'";
            return false;
        }
    }
    if (!values.empty()) {
        strError = "values without a suit";
        return false;
    }
    return true;
}

bool StandinDealText::Take(int32_t nSuit, int32_t nValue, std::vector<int32_t> &faces, std::string &strError)
{
    const int32_t nCopy = m_copies[{nSuit, nValue}]++;
    if (nCopy >= kCopies) {
        strError = "a fifth copy of a tile";
        return false;
    }
    // A suit fills 36 faces, nine for each copy: the second 5s is 36 * 2 + 9 * 1 + 5 - 1 = 85.
    faces.push_back(nSuit < 3 ? 36 * nSuit + 9 * nCopy + nValue - 1
                              : TileRules::kFirstHonourFace + 7 * nCopy + nValue - 1);
    return true;
}
