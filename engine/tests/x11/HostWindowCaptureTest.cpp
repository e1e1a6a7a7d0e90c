// A host window on the X server: the engine's own timers move an entity
// frame by frame, and the window as the X server shows it holds the entity
// where the engine drew it last.
#include "engine/core/EngineClock.h"
#include "engine/core/EntityFactory.h"
#include "engine/core/GameBase.h"
#include "engine/core/GameEntity.h"
#include "engine/qt/GameHostWidget.h"
#include "engine/qt/HostEngineShell.h"
#include "engine/resource/ResourceManager.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace engine {
namespace {

// A 30 x 30 opaque orange picture in the registry.
uint32_t AddOrangeSquare(ResourceManager &resources)
{
    auto pImage = std::make_unique<ImageRecord>();
    pImage->m_wWidth = 30;
    pImage->m_wHeight = 30;
    pImage->m_wFrameCount = 1;
    pImage->m_pixels.assign(30 * 30 * 4, 0);
    for (size_t i = 0; i < pImage->m_pixels.size(); i += 4) {
        pImage->m_pixels[i] = 0x20;      // blue
        pImage->m_pixels[i + 1] = 0x80;  // green
        pImage->m_pixels[i + 2] = 0xF0;  // red
        pImage->m_pixels[i + 3] = 0xFF;
    }
    ResourceRecord record;
    record.m_dwFlags = kRecordLoadedAtRegistration;
    record.m_pImage = std::move(pImage);
    return resources.AddRecordWithHashes(11, 22, 33, std::move(record));
}

// Moves its one image entity 2 pixels right per frame, drawn by the real
// scene renderer.
class MovingGame : public GameBase {
public:
    explicit MovingGame(ResourceManager &resources) : GameBase(CreateSceneRenderer(resources), resources)
    {
        m_dwImage = AddOrangeSquare(resources);
    }

    void OnLoadCommon() override
    {
        m_pEntity = CreateImageEntity(3, 40, 60, m_dwImage, 0, 0, 0, 0, "", 0xFF00FF);
        m_pEntity->Show();
        m_pEntity->Refresh();
    }
    void OnFrame() override
    {
        if (m_pEntity->GetX() < 200) {
            m_pEntity->MoveBy(2, 0);
            m_pEntity->Refresh();
        }
        ++m_nFrames;
    }

    uint32_t m_dwImage = 0;
    GameEntity *m_pEntity = nullptr;
    int m_nFrames = 0;
};

TEST(HostWindowCaptureTest, AMovingEntityShowsWhereTheEngineDrewIt)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ResourceManager resources;
    MovingGame game(resources);
    GameHostWidget widget;
    HostEngineShell shell(&widget);
    SetEngineShell(&shell);
    widget.resize(240, 120);
    ASSERT_TRUE(widget.AttachEngine(&game));
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, 60000));
    widget.StartEngine();

    // Frames come from the window timers. A loaded machine may run few of
    // them, so one frame that moved is enough to show motion.
    QElapsedTimer timer;
    timer.start();
    while (game.m_nFrames < 10 && timer.elapsed() < 60000)
        QTest::qWait(20);
    ASSERT_GE(game.m_nFrames, 1) << "the frame timers never ran within 60 s";
    int32_t x = game.m_pEntity->GetX();
    EXPECT_GT(x, 40);

    // Stop moving, let the last frame reach the screen, then look.
    widget.GetDriver().KillFrameTimers();
    const PixelPlane *pPlane = widget.GetDriver().OnPaint();
    ASSERT_NE(pPlane, nullptr);
    uint32_t dwEntityPixel = pPlane->GetRow(60)[x] | 0xFF000000u;
    uint32_t dwBackground = pPlane->GetRow(5)[5] | 0xFF000000u;
    ASSERT_NE(dwEntityPixel, dwBackground);

    // The X server shows the last repaint a little later on a loaded machine.
    QImage shot;
    double dRatio = 1.0;
    timer.restart();
    do {
        QTest::qWait(20);
        shot = widget.screen()->grabWindow(widget.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(shot.isNull());
        dRatio = shot.devicePixelRatio();
    } while (shot.pixel(QPoint(x, 60) * dRatio) != dwEntityPixel && timer.elapsed() < 60000);
    ASSERT_EQ(shot.pixel(QPoint(x, 60) * dRatio), dwEntityPixel) << "the last frame never reached the X server within 60 s";
    EXPECT_EQ(shot.pixel(QPoint(5, 5) * dRatio), dwBackground);
    // Where it started it is no more.
    if (x - 40 > 30) {
        EXPECT_EQ(shot.pixel(QPoint(40, 60) * dRatio), dwBackground);
    }
    SetEngineShell(nullptr);
}

}  // namespace
}  // namespace engine
