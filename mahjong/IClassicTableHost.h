#pragma once
// What the classic drawn table asks of the table view that hosts it: the
// skin's named bitmaps, the view's background under a repainted rectangle,
// the copy of a back buffer to the screen, the view's real buttons and
// clock timer, and the few application services its base commands use.
// The game object stays free of the shell: the view implements this and
// installs itself with CMJGameBase::SetClassicHost. UI thread only.
#include <QPixmap>
#include <QRect>

#include <cstdint>
#include <span>
#include <string>

class QPainter;

class IClassicTableHost {
public:
    virtual ~IClassicTableHost() = default;

    // ---- drawing ----
    // The current skin's bitmap of that name, null when the skin has none.
    virtual const QPixmap *GetSkinBitmap(const std::string &strName) = 0;
    // The view's background (colour, cloth, seats) for a rectangle of the
    // table, in table coordinates.
    virtual void PaintBackground(QPainter &painter, const QRect &rect) = 0;
    // Puts that rectangle of a table-sized buffer on the screen.
    virtual void CopyToScreen(const QPixmap &buffer, const QRect &rect) = 0;

    // ---- the view's buttons and clock timer ----
    virtual bool IsStartButtonVisible() const = 0;
    // Releases the button's skin and hides it.
    virtual void HideStartButton() = 0;
    virtual void EnableLookOnButton() = 0;
    // GBK text of the gang button.
    virtual std::string GetGangButtonText() const = 0;
    virtual void SetGangButtonText(const std::string &gbkText) = 0;
    // Paints what is pending now.
    virtual void UpdateView() = 0;
    virtual uint32_t GetClockTimerId() const = 0;
    virtual void RestartClockTimer() = 0;

    // ---- application ----
    virtual bool IsGameRunning() const = 0;
    virtual bool IsSilent() const = 0;
    virtual uint32_t GetMyUserId() const = 0;
    virtual uint32_t GetRoomId() const = 0;
    virtual int32_t GetTableNo() const = 0;
    // The ready request; on failure gbkText holds the reason.
    virtual bool SendReady(std::string &gbkText) = 0;
    // The report that the table stands still.
    virtual bool SendStalledReport() = 0;
    // Shows the own ready at once, as the server's push would.
    virtual void NotifyPlayerStarted(std::span<const uint8_t> body) = 0;
    // An information box, then the main window is asked to close.
    virtual void ShowErrorAndClose(const std::string &gbkText) = 0;
};
