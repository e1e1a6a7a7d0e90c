#pragma once
// What the classic table view asks of the application: its game object,
// seat panel and rule object, how the client sits at the table, the skin's
// table colour and bitmaps, and the requests, sounds, chat lines and boxes
// of the view's buttons and the game's base commands. UI thread only.
#include <QPixmap>

#include <cstdint>
#include <span>
#include <string>

class CGameRule;
class CMJGameBase;
class CSeatPanel;

class IClassicViewApp {
public:
    virtual ~IClassicViewApp() = default;

    virtual CMJGameBase *GetClassicGame() = 0;
    virtual CSeatPanel *GetClassicSeatPanel() = 0;
    virtual CGameRule *GetClassicRule() = 0;

    virtual bool IsLookOn() const = 0;
    virtual bool GetEnteredAsPlayer() const = 0;
    virtual bool IsGameRunning() const = 0;
    virtual bool IsSilent() const = 0;
    virtual bool HasMainWindow() const = 0;
    virtual int32_t GetMyChair() const = 0;
    virtual uint32_t GetMyUserId() const = 0;
    virtual uint32_t GetRoomId() const = 0;
    virtual int32_t GetTableNo() const = 0;
    // GBK display name of the player in that chair.
    virtual std::string GetSeatDisplayName(int32_t nChair) const = 0;
    // The height the rule object gives the look-on button.
    virtual int32_t GetLookOnButtonHeight() const = 0;

    // [CommColors] TableColor of the skin (COLORREF), or the default given.
    virtual uint32_t GetSkinColor(const std::string &strSection, const std::string &strKey, uint32_t dwDefault) = 0;
    virtual const QPixmap *GetSkinBitmap(const std::string &strName) = 0;

    virtual void PlaySound(int32_t nSoundId, uint32_t dwFlags) = 0;
    virtual void AddChatText(const std::string &gbkMarkup) = 0;
    virtual bool SendReady(std::string &gbkText) = 0;
    virtual bool Send229405() = 0;
    virtual bool RequestLookAtTiles() = 0;
    virtual void NotifyPlayerStarted(std::span<const uint8_t> body) = 0;
    // An information box with the text, then WM_CLOSE posted to the main window.
    virtual void ShowErrorAndClose(const std::string &gbkText) = 0;
};
