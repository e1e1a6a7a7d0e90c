#pragma once
// A mahjong connection whose wire is a script: each request is recorded
// (code, exact bytes, waited or not) and answered with the status and reply
// words the test queued for its code (status 10 and no words by default).
// The real request layer above it checks lengths and hands own moves back
// to the game, so tests see what the game would put on the wire.
#include "net/CMJGameConnection.h"
#include "net/testing/FakeConnectionApp.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

class RecordingMJGameConnection : public CMJGameConnection {
public:
    struct Sent {
        uint32_t dwCode = 0;
        std::vector<uint8_t> bytes;
        bool bWait = false;
        // Word n of the bytes; 0xDEAD past the end.
        int32_t Word(size_t n) const
        {
            if (4 * n + 4 > bytes.size())
                return 0xDEAD;
            int32_t v = 0;
            std::memcpy(&v, bytes.data() + 4 * n, 4);
            return v;
        }
    };
    struct Answer {
        uint32_t dwStatus = kStatusSuccess;
        std::vector<int32_t> replyWords;
        bool bResult = true;
    };

    RecordingMJGameConnection() : CMJGameConnection(m_app) {}

    bool Request(std::string &strText, uint32_t dwCode, std::span<const uint8_t> body, uint32_t &dwStatus,
                 std::vector<uint8_t> &reply, bool bWait) override
    {
        strText.clear();
        m_sent.push_back({dwCode, std::vector<uint8_t>(body.begin(), body.end()), bWait});
        const auto it = m_answers.find(dwCode);
        const Answer answer = it != m_answers.end() ? it->second : Answer {};
        dwStatus = answer.dwStatus;
        reply.assign(answer.replyWords.size() * 4, 0);
        if (!answer.replyWords.empty())
            std::memcpy(reply.data(), answer.replyWords.data(), reply.size());
        return answer.bResult;
    }

    FakeConnectionApp m_app;
    std::vector<Sent> m_sent;
    std::map<uint32_t, Answer> m_answers;
};
