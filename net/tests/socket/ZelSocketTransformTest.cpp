#include <gtest/gtest.h>

#include "net/channel/ZelSocket.h"
#include "tools/server-standin/CServerStandin.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kVersionCheck = 201001;

TEST(ZelSocketTransform, KeyInstalledBeforeTheConnectIsUsedAndCannotChangeWhileOpen)
{
    CServerStandin server;
    ASSERT_TRUE(server.Start());
    CStandinReply answer;
    answer.data = {1, 2, 3, 4};
    server.SetReply(kVersionCheck, answer);
    // Built without a key, as the game connection is.
    ZelSocket socket{ZelChannelParams{}};
    ASSERT_TRUE(socket.SetTransform(ZelGameChannelParams()));
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.GetPort(), nullptr, {}));
    ASSERT_TRUE(server.WaitForSessions(1, 60s));

    // A refused call must also leave the stored key alone, since the request below still has to
    // get its answer through.
    EXPECT_FALSE(socket.SetTransform(ZelChannelParams{}));
    EXPECT_EQ(socket.GetParams().pKey, ZelGameChannelParams().pKey);

    ZelMessage reply;
    bool bTimedOut = false;
    ASSERT_TRUE(socket.SendRequest(ZelAppHeader::ForCode(kVersionCheck), {}, true, &reply, &bTimedOut, 60s));
    EXPECT_EQ(reply.header.GetCode(), 10u);
    EXPECT_EQ(reply.data, (std::vector<uint8_t>{1, 2, 3, 4}));

    // Once closed, the socket takes even parameters without a key, and pKey becomes null.
    socket.Close();
    EXPECT_TRUE(socket.SetTransform(ZelChannelParams{}));
    EXPECT_EQ(socket.GetParams().pKey, nullptr);
}

}  // namespace
