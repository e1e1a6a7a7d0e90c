/*
 * Writes requests, button changes and other outgoing actions as text into m_calls, in the order
 * they happen, so that a test can compare whole sequences. The requests report success without
 * sending anything; only the gang request has an answer the test can set. The clock, information
 * and dice rectangles are all worked out from the centre panel, so they move with it.
 */
#pragma once
// A game object of the base layer only, as the classic view hosts it: it
// reports view mode 1, lays the table out with the classic geometry, gives
// the clock, information and dice rectangles their classic places, and
// records the calls that the other layers of the table carry out.
#include "mahjong/CMJGameBase.h"
#include "mahjong/rules/CGameRule.h"

#include <string>
#include <vector>

class ClassicTestGame : public CMJGameBase {
public:
    using CMJGameBase::CMJGameBase;

    engine::Rect GetSeatRect(int32_t nSeat) const override { return GetClassicSeatRect(nSeat); }
    // A square set 10 in from the panel's left edge and centred vertically: a panel 20 taller than
    // the clock puts it 10 below the top.
    engine::Rect GetClockRect() const override
    {
        const engine::Rect panel = GetCentreRect();
        const int32_t x = panel.nLeft + 10;
        const int32_t y = panel.nTop + (panel.nBottom - panel.nTop - kClockSize) / 2;
        return {x, y, x + kClockSize, y + kClockSize};
    }
    engine::Rect GetInfoRect() const override
    {
        const engine::Rect panel = GetCentreRect();
        const engine::Rect clock = GetClockRect();
        // Repeats the clock's left margin on its right side, so the area starts 10 after the clock
        // and takes the rest of the panel.
        return {clock.nRight + (clock.nLeft - panel.nLeft), panel.nTop, panel.nRight, panel.nBottom};
    }
    engine::Rect GetDiceRect() const override
    {
        const engine::Rect panel = GetCentreRect();
        return {panel.nLeft, panel.nTop + 11, panel.nLeft + 212, panel.nTop + 11 + kDiceFrameHeight};
    }

    // ---- the other layers, recorded ----
    void OnTurnTimeout() override { Note("timeout"); }
    // Not recorded, as Note changes the object and this method is const. Action 3 gives "voice3";
    // when that name is played for seat 1 the entry reads "voice 1 voice3".
    std::string GetActionVoiceName(int32_t nAction) const override { return "voice" + std::to_string(nAction); }
    void PlayActionVoice(int32_t nSeat, std::string_view name) override
    {
        Note("voice " + std::to_string(nSeat) + " " + std::string(name));
    }
    bool RequestPengAnnounce() override { return Note("229010"); }
    bool RequestChiAnnounce() override { return Note("229020"); }
    bool RequestGangAnnounce(std::span<int32_t, kGangReplyWords> reply) override
    {
        // The reply is filled before the result is decided, so the caller receives these words
        // even when m_bGangOk is false. Both sides hold kGangReplyWords entries.
        std::copy(m_gangReply.begin(), m_gangReply.end(), reply.begin());
        Note("229015");
        return m_bGangOk;
    }
    bool RequestPass() override { return Note("229005"); }
    // Uses the same number as RequestHu, so the suffix is what tells the two apart in m_calls. The
    // true from Note becomes 1 here.
    int32_t RequestSelfDrawnHu() override { return Note("229080 self-drawn"); }
    int32_t RequestHu() override { return Note("229080"); }
    bool RequestDrawForSeat() override { return Note("draw for seat"); }
    bool RequestDiscardForSeat() override { return Note("discard for seat"); }
    int32_t ExecutePeng() override { return Note("execute peng"); }
    int32_t ExecuteExposedGang() override { return Note("execute gang"); }
    void ClearOwnTileMarks() override { Note("clear marks"); }
    void SetOperateButton(int32_t nCode, int32_t bEnable) override
    {
        Note("button " + std::to_string(nCode) + "=" + std::to_string(bEnable));
    }
    void ShowFlowerRow(int32_t nSeat) override { Note("flowers " + std::to_string(nSeat)); }
    void LogRefusedMessage(const std::string &text) override { Note("log " + text); }
    void RestoreWall() override { Note("restore wall"); }

    std::array<int32_t, kGangReplyWords> m_gangReply {};
    bool m_bGangOk = true;
    std::vector<std::string> m_calls;

protected:
    void HideOperateBar() override { Note("hide operate bar"); }
    // Gives an empty rectangle when there is no rule object, no flipped tile or no wall tile at
    // its position. The cast is there because this method is const and GetWallTile is called on a
    // non-const object.
    engine::Rect GetFlippedTileRect() const override
    {
        const CGameRule *pRule = GetGameRule();
        const MJTile *pTile =
            pRule != nullptr && pRule->HasFlippedTile() ? const_cast<ClassicTestGame *>(this)->GetWallTile(pRule->GetFlippedPos())
                                                        : nullptr;
        return pTile != nullptr ? GetWallTileRect(*pTile) : engine::Rect {};
    }

private:
    // Returns true so that an override can record and report success in one statement; the int32_t
    // overrides turn it into 1.
    bool Note(std::string text)
    {
        m_calls.push_back(std::move(text));
        return true;
    }
};
