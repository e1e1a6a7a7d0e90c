/*
 * Turns a browser navigation to a private scheme into a posted message and later into a page
 * opening. Dispatch takes requests of the two schemes and posts them to the owner control; Execute
 * then rewrites the address to http and opens it according to its scheme.
 */
#include "shell/CNavigateRequest.h"

#include "controls/ControlText.h"
#include "shell/AdvertMessages.h"
#include "shell/CWebHtmlCtrl.h"
#include "shell/IBrowserApp.h"

CNavigateRequest::CNavigateRequest(CWebHtmlCtrl *pOwner, std::string strAddress)
    : m_strAddress(std::move(strAddress)), m_pOwner(pOwner)
{
}

bool CNavigateRequest::HasPrefix(std::string_view prefix) const
{
    // The cut is clamped to the address length, so an address shorter than the prefix just
    // compares unequal.
    return LowerAscii(std::string_view(m_strAddress).substr(0, prefix.size())) == prefix;
}

bool CNavigateRequest::IsOldScheme() const
{
    return HasPrefix("velold:");
}

bool CNavigateRequest::IsNewScheme() const
{
    return HasPrefix("velnew:");
}

bool CNavigateRequest::IsBlank() const
{
    return LowerAscii(m_strAddress) == "about:blank";
}

bool CNavigateRequest::IsHttp() const
{
    return HasPrefix("http:");
}

bool CNavigateRequest::IsAppScheme() const
{
    return HasPrefix("velapp:");
}

bool CNavigateRequest::Dispatch(std::unique_ptr<CNavigateRequest> &pRequest)
{
    if (!pRequest || pRequest->m_pOwner == nullptr || !(pRequest->IsOldScheme() || pRequest->IsNewScheme()))
        return false;
    // Read before the move: posting empties pRequest, so the owner could not be reached through it
    // afterwards.
    platform::HWND hOwner = pRequest->m_pOwner->GetHandle();
    platform::PostMessage(hOwner, WM_HTML_NAVREQUEST, 0, 0, std::move(pRequest));
    return true;
}

std::string CNavigateRequest::ToHttpAddress() const
{
    size_t nColon = m_strAddress.find(':');
    if (nColon == std::string::npos)
        return "http";
    return "http" + m_strAddress.substr(nColon);
}

bool CNavigateRequest::Execute()
{
    std::string strHttp = ToHttpAddress();
    if (m_pOwner == nullptr)
        return true;
    IBrowserApp *pApp = m_pOwner->GetBrowserApp();
    // A standalone application has its addresses built without signing.
    bool bSign = !pApp->IsStandalone();
    if (IsNewScheme())
        pApp->OpenUrl(strHttp, bSign);
    else if (IsOldScheme())
        m_pOwner->Navigate(pApp->BuildSignedUrl(strHttp, bSign));
    return true;
}
