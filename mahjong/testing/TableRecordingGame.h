/*
 * Lets a test drive the real command and binding code of CMainGame and then read what it did as an
 * ordered list of short texts. Most overrides only append such a text to m_calls; the requests
 * also return the answer the test has chosen. Queries about seats, lines, wild faces and time
 * return public fields, which a test sets before it triggers anything. BindForTest ties a tile
 * record to a scene entry, so that input on tiles can be tried without running the row layouts,
 * which are replaced here.
 */
#pragma once
// This game's object with its own bindings, commands and furniture running,
// and the operations of the rows, the requests, the voices and the own-move
// executions recorded instead: a test sets what the requests answer, the
// seat rectangles, the lines and the local time.
#include "mahjong/CMainGame.h"

#include <array>
#include <string>
#include <vector>

class TableRecordingGame : public CMainGame {
public:
    using CMainGame::CMainGame;

    bool IsOnlooker() const override { return m_bLooker; }
    engine::Rect GetSeatRect(int32_t nSeat) const override
    {
        // A seat outside the range gets an empty rectangle, so the array is not read out of
        // bounds.
        return nSeat >= 0 && nSeat < kSeatCount ? m_seatRects[static_cast<size_t>(nSeat)] : engine::Rect {};
    }
    // The eight faces 136 to 143 count as flowers; 135 and 144 do not.
    bool IsFlowerTile(int32_t nFace) const override { return nFace >= 136 && nFace < 144; }
    // With the default m_nWildFace of -1, no face from 0 up is wild.
    bool IsWildTile(int32_t nFace) const override { return nFace == m_nWildFace; }

    void ShowWall() override { Note("show wall"); }
    void ShowDiscards(int32_t nSeat) override { Note("discards " + std::to_string(nSeat)); }
    void ShowFlowerRow(int32_t nSeat) override { Note("flowers " + std::to_string(nSeat)); }
    void ShowCurrentTile(int32_t nSeat) override { Note("current " + std::to_string(nSeat)); }
    void RebuildHands(int32_t nSeat) override { Note("rebuild " + std::to_string(nSeat)); }
    int32_t GetRaisedLineY() const override { return m_nRaisedY; }
    int32_t GetNormalLineY() const override { return m_nNormalY; }
    void ClearOwnTileMarks() override { Note("clear marks"); }
    void EnableChiChoices() override { Note("chi choices"); }
    void EnableGangChoices() override { Note("gang choices"); }
    void RefreshClock() override { Note("refresh clock"); }
    void OnClockHandStep(uintptr_t param) override { Note("clock hand " + std::to_string(param)); }
    void OnDiceFinished() override { Note("dice finished"); }
    void ShowDealtHand(int32_t nSeat) override { Note("dealt " + std::to_string(nSeat)); }
    void RevealFlowers() override { Note("reveal flowers"); }
    void ShowSeatFlowers(int32_t nSeat) override { Note("seat flowers " + std::to_string(nSeat)); }
    void OnDealFinished() override { Note("deal finished"); }
    void PlayActionVoice(int32_t nSeat, std::string_view name) override
    {
        Note("voice " + std::to_string(nSeat) + " " + std::string(name));
    }
    void PlayTileVoice(int32_t nSeat, int32_t nFace) override
    {
        Note("tile voice " + std::to_string(nSeat) + " " + std::to_string(nFace));
    }
    // Copies of a face: the four faces nine apart within its block of 36.
    void GetOtherTileCopies(int32_t nFace, std::span<int32_t, 3> copies) const override
    {
        // For face 50 the block starts at 36 and the value is 5, so the candidates are 41, 50, 59
        // and 68, and the copies returned are 41, 59 and 68. Taking the value from nFace itself
        // works because 36 is a multiple of 9.
        const int32_t nBase = nFace - nFace % 36, nValue = nFace % 9;
        size_t n = 0;
        // The bound on n keeps the writes inside the three-element span, and the copies come out
        // in ascending order.
        for (int32_t k = 0; k < 4 && n < 3; ++k) {
            if (nBase + nValue + 9 * k != nFace)
                copies[n++] = nBase + nValue + 9 * k;
        }
    }
    void SetOperateButton(int32_t nCode, int32_t bEnable) override
    {
        Note("button " + std::to_string(nCode) + " " + std::to_string(bEnable));
    }
    void SetOperateButtons(int32_t bEnable) override { Note("buttons " + std::to_string(bEnable)); }
    bool RequestPengAnnounce() override { return Answer("peng request", m_bRequestsSucceed); }
    bool RequestChiAnnounce() override { return Answer("chi request", m_bRequestsSucceed); }
    // The span of choices is neither read nor filled, so a test sees only that the request was
    // made.
    bool RequestGangAnnounce(std::span<int32_t, 12>) override { return Answer("gang request", m_bRequestsSucceed); }
    bool RequestPass() override { return Answer("pass request", m_bRequestsSucceed); }
    // Like the other execute overrides this returns the 1 that Note gives, so the caller gets a
    // nonzero result although nothing was carried out.
    int32_t ExecuteHu() override { return Note("hu"); }
    int32_t ExecutePeng() override { return Note("peng"); }
    int32_t ExecuteExposedGang() override { return Note("exposed gang"); }
    void MarkDrawnWildTile() override { Note("mark wild"); }
    void CheckOwnGang() override { Note("check gang"); }
    void SetHuOption(int32_t nFlags) override { Note("hu option " + std::to_string(nFlags)); }
    void FlashMainWindow() override { Note("flash"); }
    void ToggleAutoPlay() override { Note("toggle auto-play"); }
    void ToggleMusic() override { Note("music"); }
    void ChangeSkin() override { Note("skin"); }
    // This one leaves no entry in m_calls; it only returns the number the test has set.
    int32_t MarkFlowersFirst() override { return m_nFlowersFirst; }

    // A row layout's binding of a record, with a tile control when asked:
    // the entry's words copied from the record, the entity shown.
    int32_t BindForTest(int32_t nKind, int32_t nSeat, int32_t nIndex, bool bControl)
    {
        MJTile *pTile = LookupTile(nKind, nSeat, nIndex);
        // Entry numbers start at 1 and 0 means that none is free, so 0 can also serve as this
        // function's failure result. When it returns 0, neither the record nor an entry has been
        // changed.
        const int32_t nEntry = FindFreeBinding();
        if (pTile == nullptr || nEntry == 0)
            return 0;
        EntityBinding &b = m_bindings[static_cast<size_t>(nEntry)];
        // Clears what an earlier use of the entry may have left, so the words not set below, such
        // as the control number, read as 0.
        b.words = {};
        b.words[kBindKind] = nKind;
        // The seat word is taken from the record's nPlace and not from the nSeat argument, so a
        // test has to fill in the record before it binds it.
        b.words[kBindSeat] = pTile->nPlace;
        b.words[kBindIndex] = nIndex;
        b.words[kBindShow] = pTile->nShow;
        b.words[kBindDirection] = pTile->nDirection;
        b.words[kBindFace] = pTile->nFace;
        b.words[kBindDisabled] = pTile->bDisabled;
        b.words[kBindRaised] = pTile->bRaised;
        // Completes the link in both directions: the entry names the record by kind, seat and
        // index, and the record names the entry.
        pTile->nObject = nEntry;
        ShowEntity(b.pEntity, 1);
        if (bControl) {
            // Control numbers also start at 1, while GetTileControl takes an index from 0, hence
            // the minus one below. If no control is free, the entry stays bound without one and
            // its number is still returned.
            const int32_t nControl = FindFreeTileControl();
            if (nControl != 0) {
                BindControl(GetTileControl(static_cast<size_t>(nControl - 1)), b.pEntity, 0);
                // The control number is stored before SetTileControlEvents is called, because that
                // call is given only the entry number.
                b.words[kBindControl] = nControl;
                SetTileControlEvents(nEntry);
            }
        }
        return nEntry;
    }
    // Changes only the stored timer id, where nonzero stands for running; no timer is started or
    // stopped.
    void SetTimer8Running(bool bRunning) { m_dwTimer8 = bRunning ? 8 : 0; }

    bool m_bLooker = false;
    bool m_bRequestsSucceed = true;
    int32_t m_nFlowersFirst = 0;
    int32_t m_nWildFace = -1;
    int32_t m_nRaisedY = 500;
    int32_t m_nNormalY = 510;
    std::array<engine::Rect, kSeatCount> m_seatRects {};
    // All fields are zero until a test sets them, so a test that depends on the time has to fill
    // this in first.
    std::tm m_localTime {};
    // The operations in the order they were called. Table log lines go to m_log instead, so the
    // order between the two lists is not kept.
    std::vector<std::string> m_calls;
    std::vector<std::string> m_log;

protected:
    int32_t ExecuteChi() override { return Note("chi"); }
    int32_t ExecuteConcealedGang(int32_t nFace) override { return Note("concealed gang " + std::to_string(nFace)); }
    int32_t ExecuteAddedGang(int32_t nFace) override { return Note("added gang " + std::to_string(nFace)); }
    int32_t ReplaceOwnFlower(int32_t nPos) override { return Note("flower " + std::to_string(nPos)); }
    int32_t DiscardOwnTile(int32_t nPos) override { return Note("discard " + std::to_string(nPos)); }
    std::tm ReadLocalTime() const override { return m_localTime; }
    void WriteTableLog(const std::string &gbkText) override { m_log.push_back(gbkText); }

private:
    // Returning 1 lets an override that must return a number record itself and report success in
    // one expression. The void overrides ignore the value.
    int32_t Note(std::string text)
    {
        m_calls.push_back(std::move(text));
        return 1;
    }
    // The text is recorded whatever the result, so a request that is made to fail still appears in
    // m_calls.
    bool Answer(std::string text, bool bResult)
    {
        Note(std::move(text));
        return bResult;
    }
};
