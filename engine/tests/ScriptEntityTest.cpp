/*
 * Runs short scripts against a live engine core and checks what the built-in entity, image and
 * plane functions do to it. Call builds a one-function body around an entity id and ends it with
 * 快照(), so a test can look at the entity itself, at the values the function left in the snapshot,
 * and at the popups. Failing calls return kScriptFailed with a single popup, whose ending
 * separates missing parameters (参数不足!), unusable ones (失败,参数不合法!) and an operation that could not
 * be done (失败!).
 */
#include "engine/core/ApplyCallbacks.h"
#include "engine/core/EntityFactory.h"
#include "engine/core/ImageEntity.h"
#include "engine/core/PlaneEntity.h"
#include "engine/tests/ScriptTestSupport.h"

namespace engine::testing {
namespace {

// MakeEntity can be called several times in a test, and the tables do so when a row needs an
// entity no earlier row has changed.
class ScriptEntityTest : public ScriptEngineTest {
protected:
    // A shown, refreshed image entity of 8 x 6 at (50, 60) on layer 3.
    GameEntity &MakeEntity(uint16_t nFrames = 4)
    {
        uint32_t dwImage = AddImage(u8"牌", nFrames);
        GameEntity *pEntity = CreateImageEntity(Core(), 3, 50, 60, dwImage, 0, 0, 0, 0, "", kNoBackColor);
        pEntity->Show();
        // Starting from a refreshed entity lets a later IsDirty() tell whether the script call
        // finished with its own refresh.
        pEntity->Refresh();
        return *pEntity;
    }
    // Runs "函数(id, rest)" and keeps its values in a snapshot.
    uint32_t Call(std::u8string_view function, uint32_t dwId, std::u8string_view rest)
    {
        // rest is pasted right behind the id and must bring its own leading comma; an empty rest
        // gives a call with the id alone.
        std::u8string body = std::u8string(function) + u8"(" + Id(dwId) + std::u8string(rest) + u8"); 快照();";
        // A failing function ends the script before 快照(), so the newest snapshot belongs to this
        // call only when kScriptEnded came back.
        return Run(body);
    }
    // Comparing with a list of one text also proves that no second popup was shown.
    std::vector<std::string> One(std::u8string_view function, std::u8string_view ending)
    {
        return {CallFailure(function, ending)};
    }
};

TEST_F(ScriptEntityTest, OperateMovesHidesAndRefreshesOnce)
{
    GameEntity &entity = MakeEntity();
    ASSERT_EQ(Call(u8"操作实体", entity.GetId(), u8", 坐标, 100, 200, 隐藏"), kScriptEnded);
    EXPECT_EQ(entity.GetX(), 100);
    EXPECT_EQ(entity.GetY(), 200);
    EXPECT_EQ(entity.IsShown(), 0u);
    EXPECT_FALSE(entity.IsDirty()) << "the list ends with a refresh";
    // The five are the id, 坐标, its two numbers and 隐藏.
    EXPECT_EQ(Scripts().m_snapshots.back().GetValueCount(), 5u) << "the arguments stay on the value stack";
    EXPECT_TRUE(TakePopups().empty());
}

TEST_F(ScriptEntityTest, OperateRunsEverySubCommandInOrder)
{
    GameEntity &entity = MakeEntity();
    ASSERT_EQ(Call(u8"操作实体", entity.GetId(),
                   u8", 位移, 5, -5, 半透明, 0.5, 图层, 7, 图层升降, -2, 角度, 30.5, 旋转, 15, 宽高, 20, 10, 放缩, 2, 3"),
              kScriptEnded);
    EXPECT_TRUE(TakePopups().empty());
    // The shift of 5, -5 is added to the start position: 50 + 5 and 60 - 5 both give 55.
    EXPECT_EQ(entity.GetX(), 55);
    EXPECT_EQ(entity.GetY(), 55);
    EXPECT_DOUBLE_EQ(entity.GetAlpha(), 0.5);
    // 图层 sets 7 and 图层升降 adds -2. In the same way 角度 sets 30.5 and 旋转 adds 15.
    EXPECT_EQ(entity.GetDepth(), 5);
    EXPECT_DOUBLE_EQ(entity.GetAngle(), 45.5);
    // 放缩 adds to the size and does not multiply it: 20 + 2 and 10 + 3.
    EXPECT_EQ(entity.GetWidth(), 22);
    EXPECT_EQ(entity.GetHeight(), 13);

    // The angle is reset first, or the 45.5 from the call above would end up in the result. The
    // entity stands 100 to the right of the pivot (0, 100); y grows downwards, so a quarter turn
    // takes it 100 above the pivot, to (0, 0). Of 隐藏 and 显示 the later one wins.
    ASSERT_EQ(Call(u8"操作实体", entity.GetId(), u8", 角度, 0, 坐标, 100, 100, 绕点旋转, 0, 100, 90, 隐藏, 显示"),
              kScriptEnded);
    EXPECT_EQ(entity.GetX(), 0);
    EXPECT_EQ(entity.GetY(), 0);
    EXPECT_DOUBLE_EQ(entity.GetAngle(), 90.0);
    EXPECT_EQ(entity.IsShown(), 1u);
}

TEST_F(ScriptEntityTest, AFailingSubCommandKeepsTheEarlierOnesAndSkipsTheRefresh)
{
    struct Row {
        const char *name;
        const char8_t *rest;
        const char8_t *ending;
    } rows[] = {
        {"a parameter missing", u8", 位移, 1, 1, 坐标, 100", u8"参数不足!"},
        {"a word that is no sub-command", u8", 位移, 1, 1, 飞, 100", u8"失败,参数不合法!"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        GameEntity &entity = MakeEntity();
        EXPECT_EQ(Call(u8"操作实体", entity.GetId(), row.rest), kScriptFailed);
        EXPECT_EQ(TakePopups(), One(u8"操作实体", row.ending));
        // The shift ran before the bad sub-command and is not undone: 50 + 1. A new entity for
        // each row keeps the number the same.
        EXPECT_EQ(entity.GetX(), 51);
        EXPECT_TRUE(entity.IsDirty());
    }
    EXPECT_EQ(Call(u8"操作实体", 999, u8", 显示"), kScriptFailed);
    EXPECT_EQ(TakePopups(), One(u8"操作实体", u8"失败!"));
}

TEST_F(ScriptEntityTest, DeleteEndsTheList)
{
    GameEntity &entity = MakeEntity();
    // Fetched before the call, because the script deletes the entity and the reference must not be
    // used afterwards.
    uint32_t dwId = entity.GetId();
    // 乱写 is no sub-command and would fail the call if the list were read on after the deletion.
    ASSERT_EQ(Call(u8"操作实体", dwId, u8", 位移, 1, 1, 删除, 乱写, 1"), kScriptEnded);
    EXPECT_EQ(Core().GetEntity(dwId), nullptr);
    EXPECT_TRUE(TakePopups().empty()) << "nothing after 删除 is read";
}

TEST_F(ScriptEntityTest, ReadGivesTextsInTheOrderOfTheKeys)
{
    GameEntity &parent = MakeEntity();
    GameEntity &child = MakeEntity();
    // Gives 儿子, 0 something to find. The parent itself has no parent, so its 老爸 reads 0.
    parent.AddChild(&child, kLinkMove);
    parent.SetAlpha(0.25);
    parent.SetAngle(12.5);
    // Positions are the centre of an entity: 8 wide at x 50 spans 46 to 54, 6 high at y 60 spans
    // 57 to 63. 坐标 yields two values, and fractions come with six decimals. 图层 reads 1 here
    // although the entity was created on layer 3, so it does not report the layer given at
    // creation.
    struct Row {
        const char8_t *keys;
        std::string expected;
    } rows[] = {
        {u8", 坐标, 宽度", "50,60,8"},
        {u8", 显示", "TRUE"},
        {u8", 左边, 右边, 上边, 下边, 高度", "46,54,57,63,6"},
        {u8", 半透明, 角度, 图层, 类型, 老爸", "0.250000,12.500000,1,1,0"},
        {u8", 儿子, 0, 宽度", std::to_string(child.GetId()) + ",8"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(reinterpret_cast<const char *>(row.keys));
        ASSERT_EQ(Call(u8"读取实体", parent.GetId(), row.keys), kScriptEnded);
        // The results replace the arguments: neither the id nor the keys are left, unlike with
        // 操作实体.
        EXPECT_EQ(Snapshot(), row.expected);
        const ScriptRecord &snapshot = Scripts().m_snapshots.back();
        // The joined text would look the same for numbers, so the type is checked value by value.
        for (size_t i = 0; i < snapshot.GetValueCount(); ++i)
            EXPECT_EQ(snapshot.ValueAt(i).GetType(), ScriptValue::kTypeText);
    }
    ASSERT_EQ(Call(u8"读取实体", child.GetId(), u8", 老爸"), kScriptEnded);
    EXPECT_EQ(Snapshot(), std::to_string(parent.GetId()));
    EXPECT_TRUE(TakePopups().empty());
}

TEST_F(ScriptEntityTest, ReadFailures)
{
    GameEntity &entity = MakeEntity();
    // A missing child and a negative index count as a failed operation, not as a bad parameter. A
    // good key in front does not save the call: 坐标 could be read, but 颜色 still fails it.
    struct Row {
        const char *name;
        uint32_t dwId;
        const char8_t *keys;
        const char8_t *ending;
    } rows[] = {
        {"no child at the index", entity.GetId(), u8", 儿子, 0", u8"失败!"},
        {"a negative child index", entity.GetId(), u8", 儿子, -1", u8"失败!"},
        {"child key without an index", entity.GetId(), u8", 儿子", u8"参数不足!"},
        {"unknown key", entity.GetId(), u8", 坐标, 颜色", u8"失败,参数不合法!"},
        {"no such entity", 999, u8", 坐标", u8"失败!"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Call(u8"读取实体", row.dwId, row.keys), kScriptFailed);
        EXPECT_EQ(TakePopups(), One(u8"读取实体", row.ending));
    }
}

TEST_F(ScriptEntityTest, LinkFlagsComeFromTheWords)
{
    // With no words the flags are 0x1802E, which is 0x18002 | 0x8 | 0x4 | 0x20; 标准, 删除 differs
    // from that by bit 0x1 alone. 全部 does not contain the 0x1000 that appears in the last row, so
    // 记忆显示 has to be asked for by name.
    struct Row {
        const char8_t *words;
        uint32_t dwFlags;
    } rows[] = {
        {u8"", 0x1802E},
        {u8", 位置, 半透明", 0x18002 | 0x8},
        {u8", 全部", 0x1C06F},
        {u8", 标准, 删除", 0x1802F},
        {u8", 显示, 放缩, 刷新, 记忆显示", 0x4 | 0x40 | 0x20 | 0x1000},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(reinterpret_cast<const char *>(row.words));
        // Both entities are new in each row, so the parent holds exactly one link and its flags
        // can come only from this row's words.
        GameEntity &parent = MakeEntity();
        GameEntity &child = MakeEntity();
        std::u8string rest = u8", " + Id(child.GetId()) + row.words;
        ASSERT_EQ(Call(u8"绑定实体", parent.GetId(), rest), kScriptEnded);
        ASSERT_EQ(parent.GetChildLinks().size(), 1u);
        EXPECT_EQ(parent.GetChildLinks()[0].dwFlags, row.dwFlags);
        EXPECT_EQ(child.GetParentId(), parent.GetId());
    }
    EXPECT_TRUE(TakePopups().empty());
}

TEST_F(ScriptEntityTest, LinkAndUnlinkFailures)
{
    GameEntity &parent = MakeEntity();
    GameEntity &child = MakeEntity();
    std::u8string childId = u8", " + Id(child.GetId());

    EXPECT_EQ(Call(u8"绑定实体", parent.GetId(), childId + u8", 位置, 乱写"), kScriptFailed);
    EXPECT_EQ(TakePopups(), One(u8"绑定实体", u8"失败,参数不合法!"));
    EXPECT_EQ(parent.GetChildCount(), 0u) << "a bad word links nothing";

    EXPECT_EQ(Call(u8"绑定实体", 999, childId), kScriptFailed);
    EXPECT_EQ(TakePopups(), One(u8"绑定实体", u8"失败!"));

    // A link to itself or to an ancestor would make every change recurse.
    EXPECT_EQ(Call(u8"绑定实体", parent.GetId(), u8", " + Id(parent.GetId())), kScriptFailed);
    EXPECT_EQ(TakePopups(), One(u8"绑定实体", u8"失败!"));
    // This link has to succeed first: it makes the parent an ancestor, so linking it under its own
    // child would close a ring.
    ASSERT_EQ(Call(u8"绑定实体", parent.GetId(), childId), kScriptEnded);
    EXPECT_EQ(Call(u8"绑定实体", child.GetId(), u8", " + Id(parent.GetId())), kScriptFailed);
    EXPECT_EQ(TakePopups(), One(u8"绑定实体", u8"失败!"));

    // Parent id 0 is refused, and the link made above must survive the failed call.
    EXPECT_EQ(Call(u8"解除绑定", 0, childId), kScriptFailed);
    EXPECT_EQ(TakePopups(), One(u8"解除绑定", u8"失败!"));
    EXPECT_EQ(parent.GetChildCount(), 1u);
    // An id that is not a child, here 999, is passed over without failing the call.
    ASSERT_EQ(Call(u8"解除绑定", parent.GetId(), childId + u8", 999"), kScriptEnded);
    EXPECT_EQ(parent.GetChildCount(), 0u);
    EXPECT_EQ(child.GetParentId(), 0u);
    EXPECT_TRUE(TakePopups().empty());
}

TEST_F(ScriptEntityTest, OperateImageSwitchesAndLoadsFrames)
{
    GameEntity &entity = MakeEntity(4);
    ImageEntity image(entity);
    // The rows share one entity of four frames, so their order matters: 0 + 1 = 1, 1 + 2 = 3, and
    // 3 + 1 wraps to 0. 跳帧 sets the frame instead of adding to it and wraps as well: 5 becomes 1.
    struct Row {
        const char8_t *rest;
        uint32_t dwFrame;
    } rows[] = {
        {u8", 切帧", 1}, {u8", 切帧, 2", 3}, {u8", 切帧", 0}, {u8", 跳帧, 3", 3}, {u8", 跳帧, 5", 1}, {u8", 跳帧", 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(reinterpret_cast<const char *>(row.rest));
        ASSERT_EQ(Call(u8"操作图片", entity.GetId(), row.rest), kScriptEnded);
        EXPECT_EQ(image.GetFrame(), row.dwFrame);
    }

    uint32_t dwOther = AddImage(u8"花", 3);
    ASSERT_EQ(Call(u8"操作图片", entity.GetId(), u8", 载入, 花, 2"), kScriptEnded);
    // The cast is unchecked and holds only because MakeEntity creates an image entity.
    const auto *pRecord = static_cast<const ImageTypeRecord *>(entity.GetTypeRecord());
    EXPECT_EQ(pRecord->image.dwResourceId, dwOther);
    // Frames lie below one another in the image, so frame 2 of frames 6 high starts at row 12.
    EXPECT_EQ(pRecord->image.nSourceY, 12);
    EXPECT_EQ(pRecord->image.dwBackColor, kNoBackColor);
    EXPECT_FALSE(entity.IsDirty());

    ASSERT_EQ(Call(u8"操作图片", entity.GetId(), u8", 背景色, 255"), kScriptEnded);
    EXPECT_EQ(image.GetBackColor(), 255u);
    EXPECT_TRUE(TakePopups().empty());
}

TEST_F(ScriptEntityTest, PlayAddsAFramesRequestOfItsKind)
{
    // Mode 0 counts rounds, 1 frames and 2 time, and a count of -1 sets no end. A kind without its
    // number falls back to endless rounds, and 永远 ignores the number behind it.
    struct Row {
        const char8_t *rest;
        int32_t nMode;
        int32_t nCount;
    } rows[] = {
        {u8", 播放", 0, -1},
        {u8", 播放, 时间", 0, -1},
        {u8", 播放, 时间, 800", 2, 800},
        {u8", 播放, 帧数, 5", 1, 5},
        {u8", 播放, 轮数, 2", 0, 2},
        {u8", 播放, 永远, 2", 0, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(reinterpret_cast<const char *>(row.rest));
        GameEntity &entity = MakeEntity(4);
        // Starts away from frame 0, so the last check proves that playing rewinds the image.
        ImageEntity(entity).SetFrame(2);
        Core().Tick();
        // Counted after the tick, so the difference is just what the script call adds.
        size_t nBefore = Core().GetPendingRequests().size();
        ASSERT_EQ(Call(u8"操作图片", entity.GetId(), row.rest), kScriptEnded);
        ASSERT_EQ(Core().GetPendingRequests().size(), nBefore + 1);
        const ApplyRecord &request = Core().GetPendingRequests().back();
        EXPECT_EQ(request.dwEntityId, entity.GetId());
        EXPECT_EQ(request.params.Word(kWordMode), row.nMode);
        EXPECT_EQ(request.params.Word(kWordCount), row.nCount);
        EXPECT_EQ(request.params.dwMessageCommand, 0u);
        EXPECT_EQ(ImageEntity(entity).GetFrame(), 0u) << "played from frame 0";
    }
    EXPECT_TRUE(TakePopups().empty());
}

TEST_F(ScriptEntityTest, OperateImageFailures)
{
    GameEntity &entity = MakeEntity();
    // 切帧 is a valid word, so the failure on this entity can come only from its type.
    GameEntity *pPlain = Core().CreateEntity(kEntityPlain, "", 0, 0, 4, 4, 0.0, 1, 1, 1.0);
    EXPECT_EQ(Call(u8"操作图片", entity.GetId(), u8", 载入"), kScriptFailed);
    EXPECT_EQ(TakePopups(), One(u8"操作图片", u8"参数不足!"));
    EXPECT_EQ(Call(u8"操作图片", entity.GetId(), u8", 背景色"), kScriptFailed);
    EXPECT_EQ(TakePopups(), One(u8"操作图片", u8"参数不足!"));
    EXPECT_EQ(Call(u8"操作图片", pPlain->GetId(), u8", 切帧"), kScriptFailed);
    EXPECT_EQ(TakePopups(), One(u8"操作图片", u8"失败!"));
    // Not one of its words: the call goes on to the scripts and finds none.
    EXPECT_EQ(Call(u8"操作图片", entity.GetId(), u8", 翻转"), kScriptFailed);
    EXPECT_EQ(TakePopups(), std::vector<std::string> {Unsupported(u8"操作图片")});
}

TEST_F(ScriptEntityTest, PlanesAreCreatedParkedWithTheirCanvas)
{
    // The arguments are width, height, key colour and layer, and the last two may be left out.
    // Both ids leave the script as values of one snapshot.
    ASSERT_EQ(Run(u8"a = 创建平面(30, 20); b = 创建平面(4, 2, 255, 2); 传出 a, b; 快照();"), kScriptEnded);
    EXPECT_TRUE(TakePopups().empty());
    const ScriptRecord &snapshot = Scripts().m_snapshots.back();
    struct Row {
        const char *name;
        uint32_t dwId;
        int32_t nLayer, nWidth, nHeight;
        uint32_t dwKey;
    } rows[] = {
        {"defaults", static_cast<uint32_t>(snapshot.ValueAt(0).ToInt()), 4, 30, 20, kNoBackColor},
        {"key and layer given", static_cast<uint32_t>(snapshot.ValueAt(1).ToInt()), 2, 4, 2, 255},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        GameEntity *pEntity = Core().GetEntity(row.dwId);
        ASSERT_NE(pEntity, nullptr);
        EXPECT_EQ(pEntity->GetType(), kEntityPlane);
        EXPECT_EQ(pEntity->GetLayer(), row.nLayer);
        // Creation does not place a plane: it stays at -100000 on both axes until a later call
        // moves it.
        EXPECT_EQ(pEntity->GetX(), -100000);
        EXPECT_EQ(pEntity->GetY(), -100000);
        PlaneEntity plane(*pEntity);
        EXPECT_EQ(plane.GetCanvasWidth(), row.nWidth);
        EXPECT_EQ(plane.GetCanvasHeight(), row.nHeight);
        EXPECT_EQ(static_cast<const PlaneTypeRecord *>(pEntity->GetTypeRecord())->dwBackground, row.dwKey);
    }
}

TEST_F(ScriptEntityTest, PlaneSizesWithoutMeaningNeverReachTheCanvas)
{
    // The count shows that a refused call leaves no half-made entity behind.
    size_t nEntities = Core().GetEntityCount();
    // 65536 x 1 is a small area and is refused for its side alone. 60000 x 60000 would be 3.6
    // billion pixels, or 14.4 billion bytes at four each, more than 32 bits can hold. A layer of 9
    // is reported as a failed operation, not as a bad parameter.
    struct Row {
        const char8_t *body;
        const char8_t *ending;
    } rows[] = {
        {u8"创建平面(0, 5);", u8"失败,参数不合法!"},
        {u8"创建平面(-3, 5);", u8"失败,参数不合法!"},
        {u8"创建平面(65536, 1);", u8"失败,参数不合法!"},
        {u8"创建平面(60000, 60000);", u8"失败,参数不合法!"},
        // 65536 x 65536 x 4 wraps to 0 in 32 bits.
        {u8"创建平面(65536, 65536);", u8"失败,参数不合法!"},
        {u8"创建平面(4, 4, 255, 9);", u8"失败!"},
        {u8"创建平面(4);", u8"参数不足!"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(reinterpret_cast<const char *>(row.body));
        EXPECT_EQ(Run(row.body), kScriptFailed);
        EXPECT_EQ(TakePopups(), One(u8"创建平面", row.ending));
        EXPECT_EQ(Core().GetEntityCount(), nEntities);
    }
}

TEST_F(ScriptEntityTest, OperatePlaneDrawsIntoTheCanvas)
{
    AddImage(u8"牌", 2);
    ASSERT_EQ(Run(u8"p = 创建平面(20, 10); 传出 p; 快照();"), kScriptEnded);
    auto dwPlane = static_cast<uint32_t>(Scripts().m_snapshots.back().ValueAt(0).ToInt());
    GameEntity &entity = *Core().GetEntity(dwPlane);
    PlaneEntity plane(entity);
    // Pixels are stored row by row. Buffer and width are fetched on each use, so the lambda does
    // not hold on to an old canvas.
    auto pixelAt = [&](int32_t x, int32_t y) { return plane.GetPixels()[y * plane.GetCanvasWidth() + x]; };

    ASSERT_EQ(Call(u8"操作平面", dwPlane, u8", 底色, 255, 背景色, 65280, 贴图, 2, 3, 牌, 1"), kScriptEnded);
    EXPECT_TRUE(TakePopups().empty());
    // Script colours keep red in the low byte and pixels keep it in bits 16 to 23: 255 becomes
    // 0xFFFF0000, and 16711680 below becomes 0xFF0000FF.
    EXPECT_EQ(pixelAt(0, 0), 0xFFFF0000u) << "filled red";
    EXPECT_EQ(pixelAt(2, 3) & 0xFFFFFF, 0x302010u) << "the image's top-left pixel";
    EXPECT_EQ(pixelAt(1, 3), 0xFFFF0000u);
    EXPECT_EQ(plane.GetMatteColor(), 65280u);

    ASSERT_EQ(Call(u8"操作平面", dwPlane, u8", 边界色, 16711680"), kScriptEnded);
    EXPECT_EQ(pixelAt(0, 0), 0xFF0000FFu) << "a blue border";

    // Filling again wipes the border and the first image, so any red left after the next call
    // marks a pixel it did not touch.
    ASSERT_EQ(Call(u8"操作平面", dwPlane, u8", 底色, 255"), kScriptEnded);
    // Here the name and frame come before the position, while the sub-command above takes the
    // position first. The area is 3 x 2 from (10, 4), so x 10 to 12 and y 4 to 5 are covered.
    ASSERT_EQ(Call(u8"贴图", dwPlane, u8", 牌, 0, 10, 4, 3, 2"), kScriptEnded);
    EXPECT_EQ(pixelAt(10, 4) & 0xFFFFFF, 0x302010u);
    EXPECT_EQ(pixelAt(12, 5) & 0xFFFFFF, 0x302010u);
    EXPECT_EQ(pixelAt(13, 4), 0xFFFF0000u) << "3 x 2 pixels";
    EXPECT_EQ(pixelAt(12, 6), 0xFFFF0000u);

    // 40 x 5 has the same 200 pixels as 20 x 10, so width and height are both checked.
    ASSERT_EQ(Call(u8"操作平面", dwPlane, u8", 宽高, 40, 5"), kScriptEnded);
    EXPECT_EQ(plane.GetCanvasWidth(), 40);
    EXPECT_EQ(plane.GetCanvasHeight(), 5);
}

TEST_F(ScriptEntityTest, OperatePlaneFailures)
{
    ASSERT_EQ(Run(u8"p = 创建平面(20, 10); 传出 p; 快照();"), kScriptEnded);
    auto dwPlane = static_cast<uint32_t>(Scripts().m_snapshots.back().ValueAt(0).ToInt());
    GameEntity &image = MakeEntity();
    struct Row {
        const char *name;
        const char8_t *function;
        uint32_t dwId;
        const char8_t *rest;
        const char8_t *ending;
    } rows[] = {
        {"canvas too large", u8"操作平面", dwPlane, u8", 宽高, 70000, 1", u8"失败,参数不合法!"},
        {"canvas of no size", u8"操作平面", dwPlane, u8", 宽高, 0, 1", u8"失败,参数不合法!"},
        {"text without its text", u8"操作平面", dwPlane, u8", 文字, 1, 2", u8"参数不足!"},
        {"unknown word", u8"操作平面", dwPlane, u8", 擦除", u8"失败,参数不合法!"},
        {"not a plane", u8"操作平面", image.GetId(), u8", 底色, 1", u8"失败!"},
        {"draw on an image entity", u8"贴图", image.GetId(), u8", 牌", u8"失败!"},
        {"draw without an image name", u8"贴图", dwPlane, u8"", u8"参数不足!"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Call(row.function, row.dwId, row.rest), kScriptFailed);
        EXPECT_EQ(TakePopups(), One(row.function, row.ending));
    }
    // The refused sizes must leave the existing canvas as it was.
    EXPECT_EQ(PlaneEntity(*Core().GetEntity(dwPlane)).GetCanvasWidth(), 20);
}

}  // namespace
}  // namespace engine::testing
