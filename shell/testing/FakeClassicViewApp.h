/*
 * Getters return either a fixed value or a public member the test sets before driving the view.
 * What the view asks for in return lands in three lists: sounds, chat lines and named calls. Each
 * list keeps its own order, but the order between a sound and a call, for example, is not
 * recorded. Skin bitmaps are loaded on first request and then served from a map.
 */
#pragma once
// An application side for the classic table view in tests: the game, seat
// panel and rule object the test owns, skin bitmaps from a folder, and a
// record of sounds, requests and chat lines.
#include "shell/IClassicViewApp.h"

#include <QPixmap>
#include <map>
#include <string>
#include <utility>
#include <vector>

class FakeClassicViewApp : public IClassicViewApp {
public:
    CMJGameBase *GetClassicGame() override { return m_pGame; }
    CSeatPanel *GetClassicSeatPanel() override { return m_pSeats; }
    CGameRule *GetClassicRule() override { return m_pRule; }
    bool IsLookOn() const override { return m_bLookOn; }
    bool GetEnteredAsPlayer() const override { return m_bEnteredAsPlayer; }
    bool IsGameRunning() const override { return m_bRunning; }
    bool IsSilent() const override { return false; }
    bool HasMainWindow() const override { return true; }
    int32_t GetMyChair() const override { return m_nMyChair; }
    uint32_t GetMyUserId() const override { return 7001; }
    uint32_t GetRoomId() const override { return 12; }
    int32_t GetTableNo() const override { return 5; }
    std::string GetSeatDisplayName(int32_t nChair) const override { return "player" + std::to_string(nChair); }
    int32_t GetLookOnButtonHeight() const override { return 24; }
    uint32_t GetSkinColor(const std::string &, const std::string &, uint32_t dwDefault) override { return dwDefault; }
    const QPixmap *GetSkinBitmap(const std::string &strName) override
    {
        // A name is looked up on disk at most once. A failed load is stored too, as a null
        // picture, so set m_strSkinDir before the first request for a name; changing it later does
        // not affect names already in the map.
        auto it = m_bitmaps.find(strName);
        if (it == m_bitmaps.end()) {
            QPixmap picture;
            if (!m_strSkinDir.empty())
                picture.load(QString::fromStdString(m_strSkinDir + strName + ".bmp"));
            it = m_bitmaps.emplace(strName, picture).first;
        }
        // The pointer goes into the map's own node, which later insertions do not move, so it
        // stays valid until that entry is erased or replaced.
        return it->second.isNull() ? nullptr : &it->second;
    }
    void PlaySound(int32_t nSoundId, uint32_t dwFlags) override { m_sounds.emplace_back(nSoundId, dwFlags); }
    void AddChatText(const std::string &gbkMarkup) override { m_chat.push_back(gbkMarkup); }
    // The string argument is left untouched and the request succeeds, as with the other requests
    // that go through Note.
    bool SendReady(std::string &) override { return Note("ready"); }
    bool Send229405() override { return Note("229405"); }
    bool RequestLookAtTiles() override { return Note("221050"); }
    void NotifyPlayerStarted(std::span<const uint8_t>) override { Note("started"); }
    void ShowErrorAndClose(const std::string &) override { Note("close"); }

    // These three are borrowed: the test keeps the objects alive while the view may ask for them.
    CMJGameBase *m_pGame = nullptr;
    CSeatPanel *m_pSeats = nullptr;
    CGameRule *m_pRule = nullptr;
    bool m_bLookOn = false;
    bool m_bEnteredAsPlayer = true;
    bool m_bRunning = false;
    int32_t m_nMyChair = 0;
    std::string m_strSkinDir;
    std::map<std::string, QPixmap> m_bitmaps;
    std::vector<std::pair<int32_t, uint32_t>> m_sounds;
    std::vector<std::string> m_chat;
    std::vector<std::string> m_calls;

private:
    // Returns true so that a request can record itself and report success in one statement.
    bool Note(std::string call)
    {
        m_calls.push_back(std::move(call));
        return true;
    }
};
