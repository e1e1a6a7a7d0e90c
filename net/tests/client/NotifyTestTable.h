#pragma once
// The notification handler the application creates, over a fake
// application, frame, panes, seat panel and game that log into one list,
// and a real rule object. Four players sit at table 3; user 70 watches
// chair 2.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/testing/FakeRuleHost.h"
#include "net/CMainNotifyHandler.h"
#include "net/testing/FakeNotifyApp.h"
#include "net/testing/FakeNotifyFrame.h"
#include "net/testing/GamePushSpy.h"
#include "platform/GbkText.h"

inline std::string G(std::u8string_view text)
{
    return platform::Gbk(text);
}

// A push payload written field by field: words little-endian, texts as given.
class PushBytes {
public:
    explicit PushBytes(size_t nBytes) : m_bytes(nBytes, 0) {}
    PushBytes &Word(size_t nOffset, uint32_t dwValue)
    {
        for (size_t i = 0; i < 4; ++i)
            m_bytes.at(nOffset + i) = static_cast<uint8_t>(dwValue >> (8 * i));
        return *this;
    }
    // The text's bytes only; the zero fill after it is the NUL, if any.
    PushBytes &Text(size_t nOffset, std::string_view text)
    {
        for (size_t i = 0; i < text.size(); ++i)
            m_bytes.at(nOffset + i) = static_cast<uint8_t>(text[i]);
        return *this;
    }
    PushBytes &Fill(size_t nOffset, size_t nCount, char ch)
    {
        for (size_t i = 0; i < nCount; ++i)
            m_bytes.at(nOffset + i) = static_cast<uint8_t>(ch);
        return *this;
    }
    PushBytes &Append(const std::vector<uint8_t> &bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    operator std::vector<uint8_t>() const { return m_bytes; }
    operator std::span<const uint8_t>() const { return m_bytes; }
    size_t size() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
};

struct NotifyTable {
    static constexpr int32_t kTableNo = 3;

    NotifyCallLog log;
    FakeRuleHost host;
    CMainGameRule rule{host};
    FakeNotifyApp app{log};
    FakeNotifyFrame frame{log};
    FakeSeatPanel seats{log};
    GamePushSpy game{log};
    CMainNotifyHandler handler{app};

    NotifyTable()
    {
        app.m_pRule = &rule;
        app.m_pGame = &game;
        app.m_pSeatPanel = &seats;
        app.m_pFrame = &frame;
        Seat(0, 11, "u11");
        Seat(1, 31, "u31");
        Seat(2, 25, G(u8"张三"));
        Seat(3, 44, "u44");
        app.m_records[8] = {70, kTableNo, 2, 0, 0, 0, "u70", "", false};
    }

    void Seat(size_t nChair, uint32_t dwUserId, std::string strName)
    {
        app.m_records[nChair] = {dwUserId, kTableNo, static_cast<int32_t>(nChair), 0, 0, 0, std::move(strName), "",
                                 false};
    }

    std::vector<std::string> Dispatch(uint32_t dwCode, const std::vector<uint8_t> &payload)
    {
        log.m_calls.clear();
        handler.Dispatch(dwCode, payload);
        return log.m_calls;
    }
};
