#include "engine/core/PlaneEntity.h"
#include "engine/tests/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace engine::testing {
namespace {

class PopupTest : public WidgetTest {
protected:
    // Popup planes: the layer-4 planes at popup depth that are no button.
    std::vector<GameEntity *> FindPopups()
    {
        std::vector<GameEntity *> popups;
        uint32_t dwLast = Core().NewEntityId();
        for (uint32_t dwId = 1; dwId < dwLast; ++dwId) {
            GameEntity *pEntity = Core().GetEntity(dwId);
            if (pEntity != nullptr && pEntity->GetType() == kEntityPlane && pEntity->GetDepth() >= 10000 &&
                pEntity->GetParentId() == 0)
                popups.push_back(pEntity);
        }
        return popups;
    }
    // The text a popup's plane drew, as the glyph source saw it.
    std::string DrawnText() const
    {
        std::string text;
        for (const platform::GlyphRequest &request : m_pGlyphs->GetRequests())
            text += request.bytes;
        return text;
    }
};

TEST_F(PopupTest, APopupIsACentredPlaneWithItsTextAboveItsButtons)
{
    uint32_t dwId = Game().PopupText("Hello", kPopupOkButton | kPopupCancelButton, 1000, kPopupCentred,
                                     kPopupCentred, 100, 80, 501, 502, 0);
    GameEntity *pPlane = Core().GetEntity(dwId);
    ASSERT_NE(pPlane, nullptr);
    EXPECT_EQ(pPlane->GetLayer(), kFocusLayer);
    EXPECT_EQ(pPlane->GetX(), 320);
    EXPECT_EQ(pPlane->GetY(), 240);
    EXPECT_GE(pPlane->GetDepth(), 10000);
    EXPECT_LT(pPlane->GetDepth(), 20000);
    EXPECT_EQ(pPlane->IsShown(), 1u);
    PlaneEntity plane(*pPlane);
    // Size 20: "Hello" is five half cells of 10, one line of 20, one size of
    // room and two for the buttons.
    EXPECT_EQ(plane.GetCanvasWidth(), 50);
    EXPECT_EQ(plane.GetCanvasHeight(), 80);
    EXPECT_EQ(pPlane->GetWidth(), 50);
    EXPECT_EQ(plane.GetPlane().GetRow(0)[0], 0xFF000000u);  // black border
    EXPECT_EQ(plane.GetPlane().GetRow(1)[1], 0xFF69C03Fu);  // the popup's green
    // White text from y 10 (full coverage over an opaque pixel blends to 254).
    EXPECT_EQ(plane.GetPlane().GetRow(15)[5], 0xFFFEFEFEu);

    ASSERT_EQ(pPlane->GetChildCount(), 2u);
    GameEntity *pOk = pPlane->GetChild(0);
    GameEntity *pCancel = pPlane->GetChild(1);
    uint32_t dwOk = pOk->GetId();
    EXPECT_EQ(pOk->GetDepth(), pPlane->GetDepth() + 1);
    EXPECT_LT(pOk->GetX(), pCancel->GetX());
    EXPECT_GT(pOk->GetY(), pPlane->GetY());
    EXPECT_NE(DrawnText().find("\xC8\xB7\xB6\xA8"), std::string::npos);  // 确定
    EXPECT_NE(DrawnText().find("\xC8\xA1\xCF\xFB"), std::string::npos);  // 取消

    // The cancel button posts its command and closes the whole popup.
    Move(pCancel->GetX(), pCancel->GetY());
    Press();
    Release();
    EXPECT_EQ(Drain(), std::vector<uint32_t> {502});
    EXPECT_EQ(Core().GetEntity(dwId), nullptr);
    EXPECT_EQ(Core().GetEntity(dwOk), nullptr);
}

TEST_F(PopupTest, ThePopupCanBeDraggedByItsPlane)
{
    uint32_t dwId = Game().PopupText("Drag", 0, 1000, 200, 100, 100, 80, 0, 0, 0);
    GameEntity *pPlane = Core().GetEntity(dwId);
    ASSERT_NE(pPlane, nullptr);
    Move(200, 100);
    Press();
    Move(230, 90);
    Drain();
    EXPECT_EQ(pPlane->GetX(), 230);
    EXPECT_EQ(pPlane->GetY(), 90);
    Release();
}

TEST_F(PopupTest, LongTextIsCutAndTheStatisticsPopupShowsTheCounts)
{
    std::string text(3000, 'x');
    Game().PopupText(text, 0, 1000, 100, 100, 100, 80, 0, 0, 0);
    EXPECT_EQ(DrawnText().size(), 1023u);

    m_pGlyphs->ClearRequests();
    EXPECT_EQ(Game().OnDebugCommand("/showsystem"), 1u);
    std::string drawn = DrawnText();
    EXPECT_NE(drawn.find(Gbk(u8"实体：")), std::string::npos);
    EXPECT_NE(drawn.find(Gbk(u8"运行脚本：")), std::string::npos);
    EXPECT_EQ(drawn.find("<color"), std::string::npos);  // markup, not text
    EXPECT_EQ(FindPopups().size(), 2u);

    m_pGlyphs->ClearRequests();
    EXPECT_EQ(Game().OnDebugCommand("/showgameset"), 1u);
    EXPECT_NE(DrawnText().find(Gbk(u8"屏幕逻辑宽度:") + "/c(255)640/c(16777215)/n"), std::string::npos);
}

TEST_F(PopupTest, CommandEightyEightShowsTheTextOfAnEngineBlock)
{
    const char szText[] = "Script error";
    void *pBlock = m_resources.NewMemRes(sizeof szText);
    std::memcpy(pBlock, szText, sizeof szText);
    Game().SendMessage(kCommandPopupText, reinterpret_cast<uintptr_t>(pBlock), 0, 0);
    Drain();
    EXPECT_EQ(FindPopups().size(), 1u);
    EXPECT_NE(DrawnText().find("Scripterror"), std::string::npos);  // a space draws no glyph
    EXPECT_EQ(m_resources.GetMemResSize(pBlock), 0u);

    // A word that is not an engine block is not read.
    Game().SendMessage(kCommandPopupText, reinterpret_cast<uintptr_t>(szText), 0, 0);
    Drain();
    EXPECT_EQ(FindPopups().size(), 1u);
}

TEST_F(PopupTest, TheFpsOverlayWritesTheFrameCostInRed)
{
    Game().SetFrameCost(7);
    Game().OnDebugCommand("/showfps");
    Game().InvalidateScreen();
    Frame();
    const PixelPlane *pPlane = Host().OnPaint();
    ASSERT_NE(pPlane, nullptr);
    // "FCT:7" in half cells of 6 at size 12, red over the black screen.
    EXPECT_EQ(pPlane->GetRow(5)[2] & 0xFFFFFF, 0xFE0000u);
    EXPECT_EQ(pPlane->GetRow(5)[29] & 0xFFFFFF, 0xFE0000u);
    EXPECT_EQ(pPlane->GetRow(5)[31] & 0xFFFFFF, 0u);
    EXPECT_EQ(pPlane->GetRow(13)[2] & 0xFFFFFF, 0u);
}

// Nine steps up from 0.1, then down by a step that fits the duration (0.1
// below one second, 1 / seconds up to ten, 0.01 beyond), and the deletion.
// A popup without an OK button fades like a plain one, whatever its other
// flags: none of them may leave it on the screen for good.
TEST_F(PopupTest, APopupWithoutButtonsFadesInThenOutAndIsDeleted)
{
    struct Row {
        const char *name;
        uint32_t dwFlags;
        uint32_t dwDuration;
        int nStepsDown;
    } rows[] = {
        {"plain, one second", 0, 1000, 10},
        {"plain, half a second", 0, 500, 10},
        {"plain, five seconds", 0, 5000, 50},
        {"plain, twenty seconds", 0, 20000, 100},
        {"cancel flag alone", kPopupCancelButton, 1000, 10},
        {"an unknown flag", 2, 1000, 10},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        uint32_t dwId = Game().PopupText("Hi", row.dwFlags, row.dwDuration, 100, 100, 100, 80, 0, 0, 0);
        GameEntity *pPlane = Core().GetEntity(dwId);
        ASSERT_NE(pPlane, nullptr);
        EXPECT_EQ(pPlane->GetChildCount(), 0u);
        EXPECT_DOUBLE_EQ(pPlane->GetAlpha(), 0.1);
        double dHighest = 0.0;
        int nFrames = 0;
        for (; nFrames < 200 && Core().GetEntity(dwId) != nullptr; ++nFrames) {
            dHighest = std::max(dHighest, Core().GetEntity(dwId)->GetAlpha());
            Frame();
        }
        EXPECT_DOUBLE_EQ(dHighest, 1.0);
        EXPECT_EQ(Core().GetEntity(dwId), nullptr);
        EXPECT_GE(nFrames, 9 + row.nStepsDown);
        EXPECT_LE(nFrames, 9 + row.nStepsDown + 4);
    }
}

TEST_F(PopupTest, TheStatisticsPopupReachesFullOpacityAndWaitsForItsButton)
{
    Game().OnDebugCommand("/showsystem");
    ASSERT_EQ(FindPopups().size(), 1u);
    GameEntity *pPlane = FindPopups()[0];
    uint32_t dwId = pPlane->GetId();
    for (int i = 0; i < 40; ++i)
        Frame();
    ASSERT_EQ(Core().GetEntity(dwId), pPlane);
    EXPECT_DOUBLE_EQ(pPlane->GetAlpha(), 1.0);
    GameEntity *pOk = pPlane->GetChild(0);
    ASSERT_NE(pOk, nullptr);
    Move(pOk->GetX(), pOk->GetY());
    Press();
    Release();
    Frame();
    EXPECT_EQ(Core().GetEntity(dwId), nullptr);
}

TEST_F(PopupTest, ImpossibleSizesAndEmptyTextLeaveNothingBroken)
{
    size_t nEntities = Core().GetEntityCount();
    EXPECT_EQ(Game().PopupText("Hi", 0, 1000, 100, 100, 0, 80, 0, 0, 0), 0u);
    EXPECT_EQ(Game().PopupText("Hi", 0, 1000, 100, 100, 100, -5, 0, 0, 0), 0u);
    EXPECT_EQ(Core().GetEntityCount(), nEntities);

    uint32_t dwId = Game().PopupText("", kPopupOkButton, 1000, 100, 100, 100, 80, 0, 0, 0);
    ASSERT_NE(Core().GetEntity(dwId), nullptr);
    EXPECT_TRUE(PlaneEntity(*Core().GetEntity(dwId)).HasCanvas());
}

}  // namespace
}  // namespace engine::testing
