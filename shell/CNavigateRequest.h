#pragma once
// A navigation of a browser control to one of the program's private schemes,
// taken out of the browser and carried out a moment later: "velold:" opens
// the http form of the address, signed, in the same control; "velnew:" opens
// it in the desktop's browser. The request rides on WM_HTML_NAVREQUEST as the
// message's payload, so the message layer frees it when the control is gone
// before the message arrives. UI thread only.
#include "platform/qt/MessageLayer.h"

#include <string>

class CWebHtmlCtrl;

class CNavigateRequest : public platform::MessagePayload {
public:
    CNavigateRequest(CWebHtmlCtrl *pOwner, std::string strAddress);

    // Prefixes compare without regard to ASCII case.
    virtual bool IsOldScheme() const;
    virtual bool IsNewScheme() const;
    virtual bool IsBlank() const;
    virtual bool IsHttp() const;
    virtual bool IsAppScheme() const;
    // Posts the request to its owner when it is of the old or new scheme and
    // answers true; false (the request stays with the caller) otherwise.
    static bool Dispatch(std::unique_ptr<CNavigateRequest> &pRequest);
    // Carries the request out in the owner; the owner must be alive.
    virtual bool Execute();
    // "http" followed by the address from its first ':' on; "http" alone
    // when the address has none.
    virtual std::string ToHttpAddress() const;

    const std::string &GetAddress() const { return m_strAddress; }
    CWebHtmlCtrl *GetOwner() const { return m_pOwner; }

private:
    bool HasPrefix(std::string_view prefix) const;

    std::string m_strAddress;
    CWebHtmlCtrl *m_pOwner;
};
