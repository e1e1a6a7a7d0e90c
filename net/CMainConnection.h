#pragma once
// This game's connection, the one the application creates: the mahjong
// layer plus the exit request and its answer.
#include "net/CMJGameConnection.h"

class CMainConnection : public CMJGameConnection {
public:
    static constexpr uint32_t kCodeExitRequest = 400006;
    static constexpr uint32_t kCodeExitAnswer = 400007;
    static constexpr size_t kExitReasonBytes = 64;

    explicit CMainConnection(IMJGameConnectionApp &app) : CMJGameConnection(app) {}

    void GetErrorText(std::string &strText, uint32_t dwStatus) const override;
    std::chrono::milliseconds GetRequestTimeout(uint32_t dwCode) const override;
    void StoreGameData(std::span<const uint8_t> data) override;

    // Both go out without waiting; the reason holds at most 63 bytes.
    bool SendExitRequest(const std::string &strReason);
    bool SendExitAnswer(uint32_t dwAskerId, uint32_t dwAnswer);
};
