// A dealt hand on the X server, on the large and the small screen: the game
// object in the engine's host widget with the generated art, a hand start
// played to the end of its deal on an engine clock the test advances. The
// captures go to MJ_ARTIFACT_DIR (a temp folder without it).
#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/testing/FakeRuleHost.h"
#include "mahjong/testing/FakeMJGameHost.h"
#include "mahjong/testing/SceneMainGame.h"

#include "engine/core/EngineClock.h"
#include "engine/core/GameEntity.h"
#include "engine/qt/GameHostWidget.h"
#include "engine/qt/HostEngineShell.h"
#include "engine/resource/EngineFiles.h"
#include "platform/TickClock.h"
#include "platform/testing/TempDir.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Green must lead red by more than 40 and blue by more than 20: (30, 110, 60) passes with 110 > 70
// and 110 > 80. Greys, white and the black of an unpainted window fail.
bool IsSceneFelt(QRgb rgb) { return qGreen(rgb) > qRed(rgb) + 40 && qGreen(rgb) > qBlue(rgb) + 20; }

// An unset and an empty variable both select the fallback. Only the variable's value gets a slash
// appended, because the temp path is joined to file names as it stands.
std::string SceneArtifactDir(const platform::testing::TempDir &fallback)
{
    const char *pszDir = std::getenv("MJ_ARTIFACT_DIR");
    return pszDir != nullptr && *pszDir != '\0' ? std::string(pszDir) + "/" : fallback.GetPath();
}

// Builds the body as 32-bit words and copies them out in the machine's own byte order. Words not
// set here stay 0.
std::vector<uint8_t> HandStart()
{
    std::array<int32_t, CMainGameRule::kTableStateBodyWords> w {};
    w[CGameRule::kStateSilverStake] = 12345;
    w[CGameRule::kStateOptions] = CGameRule::kOptionHandRunning | CGameRule::kOptionHoldsDrawnTile;
    w[CGameRule::kStateDice] = 3;
    w[CGameRule::kStateDice + 1] = 5;
    w[CGameRule::kStateWallBreak] = 20;
    w[CGameRule::kStateWallTailCount] = 2;
    w[CGameRule::kStateWallFront] = 74;
    w[CGameRule::kStateWildFace1] = w[CGameRule::kStateWildFace2] = w[CGameRule::kStateFlippedFace] = -1;
    w[49] = 14;
    const int32_t kOwn[14] = {0, 4, 9, 13, 40, 41, 44, 75, 80, 108, 109, 110, 130, 131};
    // The fill covers words 53 to 228 and has to come before the next two writes, which land
    // inside it at 53 to 66 and at 121. Zero would not do as the filler, since 0 is itself one of
    // the faces in kOwn. Word 230 lies past the filled range.
    std::fill(w.begin() + 53, w.begin() + 229, -1);
    std::copy(std::begin(kOwn), std::end(kOwn), w.begin() + 53);
    w[85 + 36] = 136;
    w[229 + 1] = 1;
    std::vector<uint8_t> bytes(w.size() * 4);
    std::memcpy(bytes.data(), w.data(), bytes.size());
    return bytes;
}

// The name ends up both in the test's name and in the capture's file name, so it must be unique
// and alphanumeric.
struct Screen {
    const char *pszName;
    int nWidth;
    int nHeight;
};

class TableSceneCaptureTest : public ::testing::TestWithParam<Screen> {};

TEST_P(TableSceneCaptureTest, DealtTableShowsTheOwnHand)
{
    const Screen screen = GetParam();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    platform::testing::TempDir dir;
    engine::SetExeDir(MJ_ASSET_DIR);
    platform::ManualClock clock(1000);
    engine::SetEngineClock(&clock);
    // Both screen sizes run in one process and each starts its clock at 1000 again, so the engine
    // must not keep the later time the previous run reached.
    engine::ResetLastEngineTime();
    FakeRuleHost host;
    // Table and screen get the same size, which is also the widget's size below, so widget
    // coordinates can be used as table coordinates.
    host.m_nTableWidth = host.m_nScreenWidth = screen.nWidth;
    host.m_nTableHeight = host.m_nScreenHeight = screen.nHeight;
    CMainGameRule rule(host);
    FakeMJGameHost app;
    app.m_strIni = dir.GetPath() + "game.ini";
    SceneMainGame game(host, &rule, &app);

    engine::GameHostWidget widget;
    engine::HostEngineShell shell(&widget);
    engine::SetEngineShell(&shell);
    widget.resize(screen.nWidth, screen.nHeight);
    ASSERT_TRUE(widget.AttachEngine(&game));
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, 60000));
    widget.StartEngine();
    ASSERT_TRUE(game.StartHand(HandStart()));

    // Engine time runs ahead of the wall clock: the deal's five seconds
    // pass in a few hundred milliseconds.
    QElapsedTimer timer;
    timer.start();
    // Each round gives the engine 40 ms and the event loop 2 ms, so a five-second deal takes about
    // 125 rounds. The limit is measured in real time, so a deal that never ends still stops the
    // loop.
    while (!game.m_bDealFinished && timer.elapsed() < 60000) {
        clock.Advance(40);
        QTest::qWait(2);
    }
    ASSERT_TRUE(game.m_bDealFinished) << "no end of deal within 60 s";

    // Relative seat 3 is the own seat; the centre of its rectangle is the point where a tile must
    // cover the felt.
    const engine::Rect own = game.GetSeatRect(3);
    const QPoint tile((own.nLeft + own.nRight) / 2, (own.nTop + own.nBottom) / 2);
    QImage shot;
    double dRatio = 1.0;
    // The window may reach the X server some time after the game has drawn, so it is grabbed again
    // until both probes are right. The timer still counts from the deal, but the loop body runs at
    // least once, so there is always a picture to save.
    do {
        clock.Advance(40);
        QTest::qWait(50);
        shot = widget.screen()->grabWindow(widget.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(shot.isNull());
        // The grab is in device pixels while the probes are in widget coordinates: at a ratio of
        // 2, point (5, 5) is read at (10, 10).
        dRatio = shot.devicePixelRatio();
    } while ((!IsSceneFelt(shot.pixel(QPoint(5, 5) * dRatio)) || IsSceneFelt(shot.pixel(tile * dRatio))) &&
             timer.elapsed() < 60000);
    const std::string name = std::string("table_deal_") + screen.pszName + ".png";
    // Saved before the colours are checked, so a failed run leaves its picture behind.
    EXPECT_TRUE(shot.save(QString::fromStdString(SceneArtifactDir(dir) + name)));
    EXPECT_TRUE(IsSceneFelt(shot.pixel(QPoint(5, 5) * dRatio))) << "no felt";
    EXPECT_FALSE(IsSceneFelt(shot.pixel(tile * dRatio))) << "no own hand";
    // The shell and the clock are locals of this test, so the engine has to let go of them before
    // they are destroyed.
    engine::SetEngineShell(nullptr);
    engine::SetEngineClock(nullptr);
    engine::ResetLastEngineTime();
}

INSTANTIATE_TEST_SUITE_P(Screens, TableSceneCaptureTest,
                         ::testing::Values(Screen {"large", 1024, 768}, Screen {"small", 800, 600}),
                         [](const auto &info) { return std::string(info.param.pszName); });

}  // namespace
