#pragma once
// The dispatcher of the hall's WM_COPYDATA payloads to the main window:
// types 1, 4, 6, 7 and 13 are decrypted, checked and acted on; other types
// are left alone without decryption. Type 14 never comes here: the hall
// link's reader thread completes the signature request itself. UI thread.
#include "shell/IHallPayloadTarget.h"

#include <cstdint>
#include <span>

class CGameApp;

class CHallMessageRouter {
public:
    CHallMessageRouter(CGameApp &app, IHallPayloadTarget &target) : m_app(app), m_target(target) {}

    // True when the type is one of the hall's payload types (handled or
    // dropped as malformed), false for any other dwData.
    bool OnCopyData(uint32_t dwData, std::span<const uint8_t> cipher);

private:
    void OnTableSnapshot(std::span<const uint8_t> plain);
    void OnLookerEnter(std::span<const uint8_t> plain);
    void OnPlayerLeft(std::span<const uint8_t> plain);
    void OnUserDetails(std::span<const uint8_t> plain);

    CGameApp &m_app;
    IHallPayloadTarget &m_target;
};
