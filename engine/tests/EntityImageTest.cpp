/*
 * Checks image entities from creation through frame selection to being the source of a reference
 * entity. Images are built in memory and registered as resources; the factory turns a resource id
 * into an attached entity, and an ImageEntity wrapper selects the frame by index, by time or by
 * stepping. The chosen frame shows up as the vertical source offset in the entity's image record,
 * which the tests read directly.
 */
#include "engine/core/EntityFactory.h"
#include "engine/core/ImageEntity.h"
#include "engine/resource/ImageRecord.h"
#include "engine/tests/CoreTestSupport.h"

namespace engine::testing {
namespace {

class EntityImageTest : public CoreTest {
protected:
    // An in-memory image of nFrames frames of 8 x 6 (true colour).
    uint32_t AddImage(uint16_t nFrames, std::vector<uint32_t> delays = {})
    {
        auto pImage = std::make_unique<ImageRecord>();
        pImage->m_wWidth = 8;
        pImage->m_wHeight = 6;
        pImage->m_wFrameCount = nFrames;
        pImage->m_frameDelays = std::move(delays);
        // Four bytes per pixel, so 192 bytes per frame and 960 for five frames. An image that
        // reports 0 frames still gets the pixels of one.
        pImage->m_pixels.assign(8 * 6 * 4 * std::max<uint16_t>(nFrames, 1), 0);
        return RegisterTestImage(m_resources, m_nNextHash, std::move(pImage));
    }
    GameEntity &MakeImageEntity(uint32_t dwResourceId)
    {
        GameEntity *pEntity = CreateImageEntity(Core(), 1, 50, 60, dwResourceId, 0, 0, 0, 0, "img", kNoBackColor);
        pEntity->Show();
        return *pEntity;
    }
    // The cast is unchecked: the entity must already hold an image record.
    const ImageSubRecord &Sub(GameEntity &entity)
    {
        return static_cast<ImageTypeRecord *>(entity.GetTypeRecord())->image;
    }

    uint32_t m_nNextHash = 7000;
};

TEST_F(EntityImageTest, FactoryMakesAHiddenAttachedEntityOfTheImagesSize)
{
    uint32_t dwImage = AddImage(1);
    // Width 0 is replaced by the image's 8, while height 4 is kept although the image is 6 high.
    // The argument 77 does not become the id, which still comes from the core's counter.
    GameEntity *pEntity = CreateImageEntityEx(Core(), 3, 50, 60, dwImage, 2, 1, 0, 4, 77, "name", 0x123456);
    ASSERT_NE(pEntity, nullptr);
    EXPECT_EQ(pEntity->GetId(), 1u) << "the first entity id is 1";
    EXPECT_EQ(pEntity->GetType(), kEntityImage);
    EXPECT_EQ(pEntity->GetWidth(), 8) << "width 0 takes the image's";
    EXPECT_EQ(pEntity->GetHeight(), 4);
    EXPECT_EQ(pEntity->GetDepth(), 1);
    EXPECT_EQ(pEntity->GetAlpha(), 1.0);
    EXPECT_EQ(pEntity->IsShown(), 0u);
    EXPECT_EQ(pEntity->GetLayer(), 3);
    EXPECT_EQ(m_pRenderer->GetEntityId(3, pEntity->GetHandle()), pEntity->GetId());
    EXPECT_EQ(Sub(*pEntity).nSourceX, 2);
    EXPECT_EQ(Sub(*pEntity).nSourceY, 1);
    EXPECT_EQ(ImageEntity(*pEntity).GetBackColor(), 0x123456u);

    GameEntity *pBlank = CreateImageEntity(Core(), 1, 0, 0, 0, 0, 0, 0, 0, "", kNoBackColor);
    EXPECT_EQ(pBlank->GetWidth(), 0) << "without a resource the size stays";
    EXPECT_TRUE(pBlank->IsAttached());
    EXPECT_EQ(ImageEntity(*pBlank).SetFrame(3), 0u);
    EXPECT_EQ(ImageEntity(*pBlank).GetFrameCount(), 0u);
}

TEST_F(EntityImageTest, FrameMaths)
{
    // The index is cut to 16 bits and then wrapped: 17 of 5 frames gives 2, and 0x10003 gives 3,
    // where wrapping the full value would give 4. GetDelaySum leaves out its upper end, so 1 to 3
    // is 50 + 20 = 70. Time 250 passes the first four delays, which add up to exactly 250, and
    // lands on frame 4. Without a delay table each frame counts 100 ms, yet SetFrame returns 0.
    struct Case {
        const char *name;
        uint16_t nFrames;
        std::vector<uint32_t> delays;
        uint32_t dwSetFrame;       // argument of SetFrame
        uint32_t dwFrame;          // frame selected
        uint32_t dwSetResult;      // SetFrame's result
        uint32_t dwFrameDelay;     // GetFrameDelay afterwards
        uint32_t dwCycle;
        uint32_t dwDelaySum13;     // GetDelaySum(1, 3)
        uint32_t dwTimeFrame250;   // frame after SetFrameByTime(250) from frame 0
    } cases[] = {
        {"single frame", 1, {}, 5, 0, 0, 100, 0, 0, 0},
        {"five frames with delays", 5, {100, 50, 20, 80, 10}, 17, 2, 20, 20, 260, 70, 4},
        {"index above 16 bits", 5, {100, 50, 20, 80, 10}, 0x10003, 3, 80, 80, 260, 70, 4},
        {"five frames without a table", 5, {}, 6, 1, 0, 100, 500, 200, 2},
        {"all delays 0 (cycle 0)", 4, {0, 0, 0, 0}, 2, 2, 0, 0, 0, 0, 0},
        {"no frames reported", 0, {}, 3, 0, 0, 100, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GameEntity &entity = MakeImageEntity(AddImage(c.nFrames, c.delays));
        ImageEntity image(entity);
        EXPECT_EQ(image.SetFrame(c.dwSetFrame), c.dwSetResult);
        EXPECT_EQ(image.GetFrame(), c.dwFrame);
        EXPECT_EQ(Sub(entity).nSourceY, static_cast<int32_t>(c.dwFrame * 6)) << "frames stack by frame height";
        EXPECT_EQ(image.GetFrameDelay(), c.dwFrameDelay);
        EXPECT_EQ(image.GetCycleTime(), c.dwCycle);
        EXPECT_EQ(image.GetDelaySum(1, 3), c.dwDelaySum13);
        // Back to frame 0, so that the result by time does not depend on the frame chosen above.
        // With a cycle of 0 there is nothing to divide the time by, and the frame stays here.
        image.SetFrame(0);
        image.SetFrameByTime(250);
        EXPECT_EQ(image.GetFrame(), c.dwTimeFrame250);
    }
}

// The cycle is 40 + 30 + 20 = 90 ms. Time 45 falls between 40 and 70, so frame 1 is chosen and its
// delay of 30 returned; time 135 leaves the same 45 after one full cycle, and the unchanged frame
// is reported as 0.
TEST_F(EntityImageTest, FrameStepping)
{
    GameEntity &entity = MakeImageEntity(AddImage(3, {40, 30, 20}));
    ImageEntity image(entity);
    EXPECT_EQ(image.SetFrameByTime(0), 0u);
    EXPECT_EQ(image.SetFrameByTime(45), 30u) << "45 ms into the cycle is frame 1";
    EXPECT_EQ(image.SetFrameByTime(45 + 90), 0u) << "already showing: nothing to do";
    EXPECT_EQ(image.GetDelaySum(0, 3), 0u) << "to must lie below the count";
    EXPECT_EQ(image.GetDelaySum(2, 2), 0u);
    EXPECT_EQ(image.GetDelaySum(0, 2), 70u);

    image.SetFrame(2);
    // Counted after SetFrame, so the difference comes from NextFrame alone.
    size_t nUpdates = m_pRenderer->m_updates.size();
    image.NextFrame();
    EXPECT_EQ(image.GetFrame(), 0u) << "wraps";
    EXPECT_EQ(m_pRenderer->m_updates.size(), nUpdates) << "not in view: no refresh";
    entity.GetGeometryBlock().dwFlags = kGeometryInView;
    image.NextFrame();
    EXPECT_EQ(image.GetFrame(), 1u);
    EXPECT_EQ(m_pRenderer->m_updates.size(), nUpdates + 1);
}

// The reference is created as 1 x 1, opaque and unturned, so the values read back show that size,
// angle and opacity were taken from the source. A reference cannot serve as a source itself: the
// second one stays without a type record, and attaching it therefore fails with 0.
TEST_F(EntityImageTest, ReferenceEntityTakesItsSourcesEntry)
{
    GameEntity &source = MakeImageEntity(AddImage(1));
    source.SetAngle(30.0);
    source.SetAlpha(0.5);
    GameEntity *pReference = Core().CreateEntity(kEntityReference, "", 0, 0, 1, 1, 0.0, 1, 0, 1.0);
    CreateReferenceEntity(*pReference, &source, 1);
    auto *pRecord = dynamic_cast<ReferenceTypeRecord *>(pReference->GetTypeRecord());
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->dwSourceHandle, source.GetHandle());
    EXPECT_EQ(pRecord->nSourceLayer, 1);
    EXPECT_EQ(pReference->GetWidth(), 8);
    EXPECT_EQ(pReference->GetAngle(), 30.0);
    EXPECT_EQ(pReference->GetAlpha(), 0.5);
    EXPECT_NE(pReference->Attach(m_pRenderer, 2), 0u);

    GameEntity *pSecond = Core().CreateEntity(kEntityReference, "", 0, 0, 1, 1, 0.0, 1, 0, 1.0);
    CreateReferenceEntity(*pSecond, pReference, 0);
    EXPECT_FALSE(pSecond->HasTypeRecord()) << "a reference to a reference builds nothing";
    EXPECT_EQ(pSecond->Attach(m_pRenderer, 2), 0u);
}

}  // namespace
}  // namespace engine::testing
