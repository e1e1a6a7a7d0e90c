// View mode 1 in the whole program: an application whose game object is a
// base-layer game that reports view mode 1 gets the classic table view,
// which hosts the game and sends its start command to the server.
#include "mahjong/testing/ClassicTestGame.h"
#include "shell/CMJGameTableView.h"
#include "shell/tests/StartupFixture.h"

#include <QPushButton>

namespace {

class ClassicTestApp : public CTestMainApp {
public:
    ~ClassicTestApp() override { DestroyMainWindow(); }
    CMJGameBase *GetClassicGame() override { return &m_classic; }

    ClassicTestGame m_classic {*this, &GetMainGameRule()};
};

using ClassicStartupTest = startup_testing::StartupFixtureT<ClassicTestApp>;

TEST_F(ClassicStartupTest, ViewModeOneHostsTheGameInTheClassicView)
{
    StartAndEnter();
    EXPECT_EQ(app.GetViewMode(), 1);
    auto *pView = dynamic_cast<CMJGameTableView *>(Frame()->GetTableView());
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(app.m_classic.GetClassicHost(), pView);
    ASSERT_TRUE(pView->IsStartButtonVisible());
    pView->GetButton(CMJGameTableView::kIdStart)->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return HasRequest(201160); }, startup_testing::kBoundMs));
    EXPECT_FALSE(pView->IsStartButtonVisible());
}

}  // namespace
