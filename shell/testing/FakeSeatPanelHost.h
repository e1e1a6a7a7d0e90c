/*
 * The panel's questions are answered from arrays, a map and fields the test fills, while its
 * requests to show a seat or repaint a rectangle go to two separate lists. Those lists keep the
 * order within each kind, not between the two kinds.
 */
#pragma once
// A seat panel host whose answers a test sets, recording the captions the
// engine view was asked to show and the rectangles the classic view was
// asked to repaint.
#include "shell/ISeatPanelHost.h"

#include <array>
#include <map>
#include <vector>

class FakeSeatPanelHost : public ISeatPanelHost {
public:
    const UserRecord *GetSeatRecord(int nChair) const override
    {
        // A chair counts as taken only once its record has a nonzero user id; until then it gives
        // null, just like a chair out of range.
        if (nChair < 0 || nChair >= static_cast<int>(m_records.size()) || m_records[static_cast<size_t>(nChair)].nUserId == 0)
            return nullptr;
        return &m_records[static_cast<size_t>(nChair)];
    }
    const CGameRule *GetGameRule() const override { return m_pRule; }
    engine::Rect GetSeatRect(int32_t nSeat) const override
    {
        // A seat outside 0 to 3 gets a default rectangle instead of an error.
        return nSeat >= 0 && nSeat < 4 ? m_seatRects[static_cast<size_t>(nSeat)] : engine::Rect {};
    }
    void ShowSeatText(int32_t nSeat) override { m_shownSeats.push_back(nSeat); }
    void RedrawTableRect(const engine::Rect &rect) override { m_redrawn.push_back(rect); }
    const QPixmap *GetBitmapRes(const std::string &strName) override
    {
        const auto it = m_bitmaps.find(strName);
        // A missing name gives null and is not added to the map. The pointer refers to the stored
        // picture, so the entry must outlive its use.
        return it != m_bitmaps.end() ? &it->second : nullptr;
    }
    std::string GetProgramDir() const override { return m_strProgramDir; }
    std::string GetGameIniPath() const override { return m_strIniPath; }

    std::array<UserRecord, 4> m_records {};
    const CGameRule *m_pRule = nullptr;
    std::array<engine::Rect, 4> m_seatRects {};
    std::vector<int32_t> m_shownSeats;
    std::vector<engine::Rect> m_redrawn;
    std::map<std::string, QPixmap> m_bitmaps;
    std::string m_strProgramDir = "/opt/mj/";
    std::string m_strIniPath;
};
