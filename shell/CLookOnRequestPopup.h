#pragma once
// The sliding pop-up that asks the player whether an onlooker may see the
// own tiles: the onlooker's portrait and name with "同意" and "拒绝". The
// answer goes to the owner pane as a posted WM_PLAYER_LOOKONPERMIT; without
// an answer the pop-up slides away after its stay time and sends nothing.
// Made with new; it deletes itself. UI thread only.
#include "controls/CNotifyPopup.h"

#include <QPixmap>
#include <cstdint>

class CHyperLinkStatic;
class IPaneAppHost;
class QLabel;

class CLookOnRequestPopup : public CNotifyPopup {
public:
    static constexpr uint32_t kSoundButton = 29010;

    CLookOnRequestPopup(IPaneAppHost &host, platform::HWND hOwner, uint32_t dwRequester);

    uint32_t GetRequester() const { return m_dwRequester; }
    CHyperLinkStatic *GetNameLink() const { return m_pName; }
    CHyperLinkStatic *GetAgreeLink() const { return m_pAgree; }
    CHyperLinkStatic *GetRefuseLink() const { return m_pRefuse; }
    QLabel *GetPortraitLabel() const { return m_pPortrait; }

    // "同意" (1) and "拒绝" (0).
    void OnAnswer(uint32_t dwAllow);

protected:
    bool OnInitDialog() override;

private:
    QPixmap LoadRequesterPortrait() const;

    IPaneAppHost &m_host;
    platform::HWND m_hOwner;
    uint32_t m_dwRequester;
    bool m_bAnswered = false;
    QLabel *m_pPortrait = nullptr;
    CHyperLinkStatic *m_pName = nullptr;
    CHyperLinkStatic *m_pAgree = nullptr;
    CHyperLinkStatic *m_pRefuse = nullptr;
};
