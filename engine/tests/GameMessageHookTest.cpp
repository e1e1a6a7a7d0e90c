// The game-message hook: the facade ignores it; a game that overrides it
// gets the code and the exact bytes through a facade reference.
#include "engine/testing/FacadeTestSupport.h"

namespace engine::testing {
namespace {

class MessageGame : public FakeGame {
public:
    using FakeGame::FakeGame;
    void OnGameMessage(uint32_t dwCode, std::span<const uint8_t> body) override
    {
        m_dwCode = dwCode;
        m_body.assign(body.begin(), body.end());
    }
    uint32_t m_dwCode = 0;
    std::vector<uint8_t> m_body;
};

TEST_F(FacadeTest, GameMessagesReachTheOverrideAndTheFacadeIgnoresThem)
{
    const uint8_t bytes[] = {1, 2, 3};
    GameBase &plain = Game();
    plain.OnGameMessage(229160, bytes);
    plain.OnGameMessage(229160, {});
    EXPECT_TRUE(Game().m_journal.empty());

    MessageGame game(std::make_unique<StandInRenderer>(), m_resources);
    GameBase &base = game;
    base.OnGameMessage(229210, bytes);
    EXPECT_EQ(game.m_dwCode, 229210u);
    EXPECT_EQ(game.m_body, (std::vector<uint8_t> {1, 2, 3}));
}

}  // namespace
}  // namespace engine::testing
