#pragma once
// What the player list's request pop-ups have in common: the requester's
// portrait and name over a "同意" and a "拒绝" link, one answer per pop-up,
// posted to the owner pane as (requester id, 1 or 0) under the message the
// kind of request names. Without an answer the pop-up slides away after its
// stay time and sends nothing. Made with new; it deletes itself. UI thread
// only.
#include "controls/CNotifyPopup.h"

#include <QPixmap>
#include <QRect>
#include <QString>
#include <cstdint>

class CHyperLinkStatic;
class IPaneAppHost;
class QLabel;

class CRequesterPopup : public CNotifyPopup {
public:
    static constexpr uint32_t kSoundButton = 29010;

    uint32_t GetRequester() const { return m_dwRequester; }
    CHyperLinkStatic *GetNameLink() const { return m_pName; }
    CHyperLinkStatic *GetAgreeLink() const { return m_pAgree; }
    CHyperLinkStatic *GetRefuseLink() const { return m_pRefuse; }
    QLabel *GetPortraitLabel() const { return m_pPortrait; }

    // "同意" (1) and "拒绝" (0).
    void OnAnswer(uint32_t dwAnswer);

protected:
    // Where the children sit, in the pop-up's own pixels.
    struct Layout {
        QString strTitle;  // UTF-8 source, lines split by '\n'
        QRect title;
        QRect portrait;
        QRect name;
        QRect agree;
        QRect refuse;
    };

    CRequesterPopup(IPaneAppHost &host, platform::HWND hOwner, uint32_t dwRequester, platform::UINT uAnswerMessage,
                    Layout layout);

    bool OnInitDialog() override;
    IPaneAppHost &GetHost() const { return m_host; }

private:
    QPixmap LoadRequesterPortrait() const;

    IPaneAppHost &m_host;
    platform::HWND m_hOwner;
    uint32_t m_dwRequester;
    platform::UINT m_uAnswerMessage;
    Layout m_layout;
    bool m_bAnswered = false;
    QLabel *m_pPortrait = nullptr;
    CHyperLinkStatic *m_pName = nullptr;
    CHyperLinkStatic *m_pAgree = nullptr;
    CHyperLinkStatic *m_pRefuse = nullptr;
};
