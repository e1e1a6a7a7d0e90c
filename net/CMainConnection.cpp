/*
 * Builds the exit request and the exit answer as fixed-length bodies that open with the common
 * head, and hands error texts, timeouts and game data straight to the mahjong layer.
 */
#include "net/CMainConnection.h"

#include "net/CRequestBody.h"

void CMainConnection::GetErrorText(std::string &strText, uint32_t dwStatus) const
{
    CMJGameConnection::GetErrorText(strText, dwStatus);
}

std::chrono::milliseconds CMainConnection::GetRequestTimeout(uint32_t dwCode) const
{
    return CMJGameConnection::GetRequestTimeout(dwCode);
}

void CMainConnection::StoreGameData(std::span<const uint8_t> data)
{
    CMJGameConnection::StoreGameData(data);
}

bool CMainConnection::SendExitRequest(const std::string &strReason)
{
    // The head ends at 16 and the reason takes 64 bytes, so the body has 80; PutText cuts a longer
    // reason and keeps its NUL.
    CRequestBody body(16 + kExitReasonBytes);
    body.PutHead(GetApp());
    body.PutText(16, kExitReasonBytes, strReason);
    std::string strText;
    uint32_t dwStatus = 0;
    std::vector<uint8_t> reply;
    return Request(strText, kCodeExitRequest, body.GetBytes(), dwStatus, reply, false);
}

bool CMainConnection::SendExitAnswer(uint32_t dwAskerId, uint32_t dwAnswer)
{
    // Head and two words fill bytes 0 to 23; bytes 24 to 39 stay zero.
    CRequestBody body(40);
    body.PutHead(GetApp());
    body.PutU32(16, dwAskerId);
    body.PutU32(20, dwAnswer);
    std::string strText;
    uint32_t dwStatus = 0;
    std::vector<uint8_t> reply;
    return Request(strText, kCodeExitAnswer, body.GetBytes(), dwStatus, reply, false);
}
