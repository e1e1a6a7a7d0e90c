#pragma once
// The sliding pop-up that shows another player's request to leave the hand,
// with his reason, and lets the player agree or refuse; the answer goes to
// the owner pane as WM_PLAYER_EXITANSWER.
#include "shell/CRequesterPopup.h"

#include <span>
#include <string>

class QLineEdit;

class CExitAnswerPopup : public CRequesterPopup {
public:
    // requestData is the request's reason field: GBK text, possibly without
    // a terminating zero when it fills the field.
    CExitAnswerPopup(IPaneAppHost &host, platform::HWND hOwner, uint32_t dwRequester,
                     std::span<const uint8_t> requestData);

    const std::string &GetReason() const { return m_strReason; }  // GBK
    QLineEdit *GetReasonEdit() const { return m_pReason; }

protected:
    bool OnInitDialog() override;

private:
    std::string m_strReason;
    QLineEdit *m_pReason = nullptr;
};
