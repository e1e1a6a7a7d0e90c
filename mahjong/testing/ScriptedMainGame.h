/*
 * Replaces the request layer and the neighbouring table parts so that an own move can be played
 * through without a connection. Each request passes through Status or Done, or for a few notes its
 * text directly, and the outcome comes from the script fields, which stay in force until the test
 * changes them. Texts collect in m_calls in call order, while animation and callback commands go
 * to m_routed as structures.
 */
#pragma once
// This game's object with its move requests answered from a script, as a
// connection would answer them (status 10 done, 210050 choose the tiles,
// 229101 no tile left, 229450 and 229451 refused, 10100 lost, 1030 timed
// out), and with the operations of the other table parts (clock hand,
// operate buttons, hand rebuild, player commands, redraws) recorded instead
// of run. The own moves, the time-out and auto-play run for real.
#include "mahjong/CMainGame.h"

#include "engine/resource/ResourceManager.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <string>
#include <vector>

class ScriptedMainGame : public CMainGame {
public:
    using CMainGame::CMainGame;
    using CMainGame::DiscardOwnTile;
    using CMainGame::ExecuteAddedGang;
    using CMainGame::ExecuteChi;
    using CMainGame::ExecuteConcealedGang;
    using CMainGame::ReplaceOwnFlower;

    static constexpr uint32_t kStatusNoTile = 229101;

    bool IsOnlooker() const override { return m_bLooker; }

    // ---- the scripted connection ----
    int32_t RequestHu() override { return static_cast<int32_t>(Status("request hu")); }
    int32_t RequestSelfDrawnHu() override { return static_cast<int32_t>(Status("request self-drawn hu")); }
    bool RequestConcealedGang(int32_t nFace, BodyCopy body, Reply8 reply) override
    {
        // True only for the done status. The scripted body is handed over even when the answer is
        // false, the reply words only on success.
        return Done("request concealed gang " + std::to_string(nFace), body, reply) != 0;
    }
    bool RequestAddedGangAnnounce(ThreeFaces faces, Reply12) override
    {
        // The outcome comes from m_bAnnounceOk and not from m_dwStatus, so a test can let the
        // announcement pass and have the added gang request after it refused, or the reverse. The
        // reply is left untouched.
        Note("announce added gang " + Faces(faces));
        return m_bAnnounceOk;
    }
    uint32_t RequestPengMeld(BodyCopy body) override { return Status("request peng", body); }
    bool RequestReplaceFlower(int32_t nFace, Reply8 reply) override
    {
        // The empty body tells Status that there are no body words to hand back.
        return Done("request flower " + std::to_string(nFace), {}, reply) != 0;
    }
    bool RequestDrawAndWait(Reply8 reply, uint32_t *pdwStatus = nullptr) override
    {
        // The status is handed out on failure too, so the caller can tell an empty wall from a
        // refusal. With 229101 scripted, it receives that number, the result is false and reply[1]
        // becomes -1.
        if (pdwStatus != nullptr)
            *pdwStatus = m_dwStatus;
        return Done("request draw", {}, reply) != 0;
    }
    // The halving maps two neighbouring clock positions to one seat: 4 and 5 both record seat 2.
    // The result is true whatever m_dwStatus holds.
    bool RequestDrawForSeat() override { return Note("draw for seat " + std::to_string(VEL_GetPointTo() / 2)) != 0; }
    bool RequestDiscardForSeat() override
    {
        return Note("discard for seat " + std::to_string(VEL_GetPointTo() / 2)) != 0;
    }
    uint32_t RequestDiscard(int32_t nFace) override { return Status("request discard " + std::to_string(nFace)); }
    uint32_t RequestGangOnDiscardEx(BodyCopy body, Reply8 reply) override
    {
        // Goes through Status rather than Done, so the caller gets the raw number and a 229101
        // answer leaves the reply unmarked.
        return Status("request exposed gang", body, reply);
    }
    uint32_t RequestAddedGangEx(ThreeFaces faces, BodyCopy body, Reply8 reply) override
    {
        return Status("request added gang " + Faces(faces), body, reply);
    }
    uint32_t RequestChiMeldEx(int32_t nFace1, int32_t nFace2, BodyCopy body) override
    {
        return Status("request chi " + std::to_string(nFace1) + "," + std::to_string(nFace2), body);
    }

    // ---- the other table parts, recorded ----
    void LogRefusedMessage(const std::string &text) override { Note("log " + text); }
    void PlayActionVoice(int32_t nSeat, std::string_view name) override
    {
        Note("voice " + std::to_string(nSeat) + " " + std::string(name));
    }
    void VEL_MoveClockHand(int32_t nFrom, int32_t nEnd) override
    {
        Note("hand " + std::to_string(nFrom) + "->" + std::to_string(nEnd));
        // The hand arrives at once: the end position is stored without any steps between, so code
        // that reads the clock afterwards sees the finished move.
        GetClock().nPointTo = nEnd;
    }
    void SetOperateButton(int32_t nButton, int32_t bEnable) override
    {
        Note("button " + std::to_string(nButton) + "=" + std::to_string(bEnable));
    }
    void SetOperateButtons(int32_t bEnable) override { Note("buttons=" + std::to_string(bEnable)); }
    void ClearOwnTileMarks() override
    {
        // Unlike its recorded neighbours this one also changes state, because the own moves run
        // for real and work on these tiles. All 14 places of the own hand are lowered and enabled
        // again.
        Note("clear marks");
        for (int32_t i = 0; i < 14; ++i) {
            GetHandTile(kOwnSeat, i)->bRaised = 0;
            GetHandTile(kOwnSeat, i)->bDisabled = 0;
        }
    }
    void ShowCurrentTile(int32_t nSeat) override { Note("show current " + std::to_string(nSeat)); }
    void ShowDiscards(int32_t nSeat) override { Note("show discards " + std::to_string(nSeat)); }
    void ShowWall() override { Note("show wall"); }
    void RebuildHands(int32_t nSeat) override { Note("rebuild " + std::to_string(nSeat)); }
    void OnHuCommand() override { Note("hu command"); }
    void OnGangCommand() override { Note("gang command"); }
    void OnPengCommand() override { Note("peng command"); }
    void OnChiCommand() override { Note("chi command"); }
    void OnPassCommand() override { Note("pass command"); }
    void HideOperateBar() override { Note("hide operate bar"); }
    // Neither run nor recorded, so clock ticks add no lines between the calls a test compares.
    void ClockStep() override {}
    uint32_t OnAnimationCommand(const engine::EngineMessage &m) override { return Route(m); }
    uint32_t OnCallbackCommand(const engine::EngineMessage &m) override { return Route(m); }

    bool Called(const std::string &call) const
    {
        // The whole text must match: "button 3" does not find "button 3=1".
        for (const std::string &c : m_calls) {
            if (c == call)
                return true;
        }
        return false;
    }

    // The script: the status of the next move request, and the body and
    // reply words a done request hands back.
    uint32_t m_dwStatus = kStatusDone;
    // Handed to requests that take a body, whatever the status.
    MoveBody m_body {};
    ReplyWords m_reply {};
    bool m_bAnnounceOk = true;
    bool m_bLooker = false;
    std::vector<std::string> m_calls;
    // Engine commands that reached the game, with the reply words of a
    // command that carried them.
    struct Routed {
        uint32_t dwCommand;
        ReplyWords reply;
        // The raw message parameter; where it pointed to a large enough block, the words in reply
        // are a copy taken when the command arrived.
        uintptr_t param;
    };
    std::vector<Routed> m_routed;

private:
    int32_t Note(std::string text)
    {
        m_calls.push_back(std::move(text));
        // The constant 1 lets request overrides use the note itself as their success result.
        return 1;
    }
    template <size_t N>
    static std::string Faces(std::span<const int32_t, N> faces)
    {
        std::string text;
        // The comma is left out before the first face, so 3, 4 and 5 give "3,4,5".
        for (int32_t nFace : faces)
            text += (text.empty() ? "" : ",") + std::to_string(nFace);
        return text;
    }
    uint32_t Status(std::string call, std::span<int32_t> body = {}, std::span<int32_t> reply = {})
    {
        // Noted before the status is looked at, so refused and lost requests appear in m_calls as
        // well.
        Note(std::move(call));
        // The size check skips callers that passed no body; their default span is empty.
        if (body.size() == m_body.size())
            std::copy(m_body.begin(), m_body.end(), body.begin());
        if (reply.size() == m_reply.size() && m_dwStatus == kStatusDone)
            std::copy(m_reply.begin(), m_reply.end(), reply.begin());
        return m_dwStatus;
    }
    // Requests that answer TRUE on status 10; 229101 marks the reply's face
    // with -1 as the connection does.
    int32_t Done(std::string call, std::span<int32_t> body, std::span<int32_t> reply)
    {
        Status(std::move(call), body, reply);
        // Must follow Status, which leaves the reply alone on this status. The size check keeps
        // the write inside replies of at least two words.
        if (m_dwStatus == kStatusNoTile && reply.size() > 1)
            reply[1] = -1;
        return m_dwStatus == kStatusDone ? 1 : 0;
    }
    uint32_t Route(const engine::EngineMessage &m)
    {
        Routed routed {m.dwCommand, {}, m.param};
        auto *pBlock = reinterpret_cast<void *>(m.param);
        // The parameter may be zero or stand for something other than a reply block. Unless the
        // resource manager reports enough bytes for all reply words, they stay zero instead of
        // being read past the block's end.
        if (m.param != 0 && GetResources().GetMemResSize(pBlock) >= sizeof(ReplyWords))
            std::memcpy(routed.reply.data(), pBlock, sizeof(ReplyWords));
        m_routed.push_back(routed);
        return 1;
    }
};
