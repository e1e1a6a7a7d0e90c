#pragma once
// What the browser controls and the advert panes ask of the application.
// The shell's application implements it; tests use a fake. UI thread only.
#include "platform/qt/SystemColors.h"

#include <string>
#include <string_view>

struct UserRecord;

class IBrowserApp {
public:
    virtual ~IBrowserApp() = default;

    // Opens an address in the desktop's browser, signed on request.
    virtual void OpenUrl(const std::string &strAddress, bool bSigned) = 0;
    // The address, with the user id and the hall's signature joined when signed.
    virtual std::string BuildSignedUrl(const std::string &strAddress, bool bSigned) = 0;
    // A program started without the hall signs nothing.
    virtual bool IsStandalone() const = 0;
};

class IAdvertPaneApp : public IBrowserApp {
public:
    // The name of the player in that chair (GBK); empty for a free chair.
    virtual std::string GetSeatName(int nChair) const = 0;
    // Seat record nIndex (0 to 7); null outside that range.
    virtual const UserRecord *GetSeatRecord(int nIndex) const = 0;
    virtual std::string GetGameIniPath() const = 0;
    // The current skin's "R G B" colour of the key; crDefault when none.
    virtual platform::COLORREF GetSkinColor(std::string_view section, std::string_view key,
                                            platform::COLORREF crDefault) const = 0;
    virtual platform::COLORREF GetListBkColor() const = 0;
    // The rule object's hand number and whether the table plays for silver.
    virtual int GetHandNumber() const = 0;
    virtual bool IsSilverGame() const = 0;
};
