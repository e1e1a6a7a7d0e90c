// The table on the X server: the game object in the engine's host widget,
// with the generated art, after load, data initialisation and game start.
// The capture goes to MJ_ARTIFACT_DIR (a temp folder without it).
#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/testing/FakeRuleHost.h"
#include "mahjong/testing/FakeMJGameHost.h"
#include "mahjong/testing/RecordingMainGame.h"

#include "engine/core/GameControl.h"
#include "engine/core/GameEntity.h"
#include "engine/qt/GameHostWidget.h"
#include "engine/qt/HostEngineShell.h"
#include "engine/resource/EngineFiles.h"
#include "platform/testing/TempDir.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 700;

// Puts the start button in the middle of the table, as the start of a new
// hand does, and shows the toolbar where it was built, as its layout does.
class CaptureGame : public RecordingMainGame {
public:
    using RecordingMainGame::RecordingMainGame;
    void LayoutToolbar() override
    {
        for (SceneButton e : {kBtnMusic, kBtnSkin, kBtnScreenshot, kBtnAutoPlay, kBtnSort})
            ShowEntity(GetSceneButton(e)->GetEntity(), 1);
    }
    void ShowStartButton() override
    {
        engine::GameEntity *pButton = GetSceneButton(kBtnStart)->GetEntity();
        MoveEntity(pButton, kWidth / 2, kHeight / 2);
        ShowEntity(pButton, 1);
    }
};

bool IsFelt(QRgb rgb) { return qGreen(rgb) > qRed(rgb) + 40 && qGreen(rgb) > qBlue(rgb) + 20; }

std::string ArtifactDir(const platform::testing::TempDir &fallback)
{
    const char *pszDir = std::getenv("MJ_ARTIFACT_DIR");
    return pszDir != nullptr && *pszDir != '\0' ? std::string(pszDir) + "/" : fallback.GetPath();
}

TEST(TableCaptureTest, TableShowsFeltStartButtonAndToolbar)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    platform::testing::TempDir dir;
    engine::SetExeDir(MJ_ASSET_DIR);
    FakeRuleHost host;
    host.m_nTableWidth = kWidth;
    host.m_nTableHeight = kHeight;
    CMainGameRule rule(host);
    FakeMJGameHost app;
    app.m_strIni = dir.GetPath() + "game.ini";
    CaptureGame game(host, &rule, &app);

    engine::GameHostWidget widget;
    engine::HostEngineShell shell(&widget);
    engine::SetEngineShell(&shell);
    widget.resize(kWidth, kHeight);
    ASSERT_TRUE(widget.AttachEngine(&game));
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, 60000));
    widget.StartEngine();

    const QPoint start(kWidth / 2, kHeight / 2);
    const QPoint music(kWidth - 240, kHeight - 21);
    QImage shot;
    QElapsedTimer timer;
    timer.start();
    double dRatio = 1.0;
    do {
        QTest::qWait(50);
        shot = widget.screen()->grabWindow(widget.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(shot.isNull());
        dRatio = shot.devicePixelRatio();
    } while ((!IsFelt(shot.pixel(QPoint(10, 10) * dRatio)) || IsFelt(shot.pixel(start * dRatio))) &&
             timer.elapsed() < 60000);
    EXPECT_TRUE(shot.save(QString::fromStdString(ArtifactDir(dir) + "table.png")));
    EXPECT_TRUE(IsFelt(shot.pixel(QPoint(10, 10) * dRatio))) << "no felt within 60 s";
    EXPECT_FALSE(IsFelt(shot.pixel(start * dRatio))) << "no start button";
    EXPECT_FALSE(IsFelt(shot.pixel(music * dRatio))) << "no toolbar";
    engine::SetEngineShell(nullptr);
}

}  // namespace
