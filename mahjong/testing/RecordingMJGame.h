#pragma once
// A base-level game object for tests: seat areas, the rule flag word and
// the flipped tile's rectangle are set by the test, and the calls into the
// layers above (claims, discard, flower, operate bar) are recorded.
#include "mahjong/CMJGameBase.h"

#include <array>
#include <string>
#include <vector>

class RecordingMJGame : public CMJGameBase {
public:
    using CMJGameBase::CMJGameBase;

    engine::Rect GetSeatRect(int32_t nSeat) const override
    {
        return nSeat >= 0 && nSeat < kSeatCount ? m_seatRects[static_cast<size_t>(nSeat)] : engine::Rect {};
    }
    uint32_t GetRuleFlags() const override { return m_dwRuleFlags; }

    std::array<engine::Rect, kSeatCount> m_seatRects {};
    uint32_t m_dwRuleFlags = 0;
    engine::Rect m_flippedRect {};
    std::vector<std::string> m_calls;

protected:
    int32_t ExecuteChi() override { return Note("chi"); }
    int32_t ExecuteConcealedGang(int32_t nFace) override { return Note("concealed gang " + std::to_string(nFace)); }
    int32_t ExecuteAddedGang(int32_t nFace) override { return Note("added gang " + std::to_string(nFace)); }
    int32_t ReplaceOwnFlower(int32_t nPos) override { return Note("flower " + std::to_string(nPos)); }
    int32_t DiscardOwnTile(int32_t nPos) override { return Note("discard " + std::to_string(nPos)); }
    void HideOperateBar() override { Note("hide operate bar"); }
    engine::Rect GetFlippedTileRect() const override { return m_flippedRect; }
    void ShowFlippedTileLarge() override { Note("show flipped"); }

private:
    int32_t Note(std::string text)
    {
        m_calls.push_back(std::move(text));
        return 1;
    }
};
