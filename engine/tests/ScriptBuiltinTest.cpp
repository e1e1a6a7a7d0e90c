/*
 * Runs short scripts through a test game and checks what the built-in functions leave behind:
 * values, popups, entities, resources, log lines and sound paths. In most tests Run returns a
 * status (ended, waiting or failed), 快照 records the script's value stack in m_snapshots, and
 * TakePopups yields the failure texts. A call leaves its arguments on that stack unless the
 * function puts its own results there, and 传出 replaces what the stack held. Scripts that wait go
 * on only when a test sets the clock, then calls Core().Tick(), and queued work runs in
 * Game().DispatchMessages().
 */
#include "engine/core/ImageEntity.h"
#include "engine/resource/ResourceManager.h"
#include "engine/sound/SoundPlayer.h"
#include "platform/SystemSound.h"
#include "engine/tests/ScriptTestSupport.h"
#include "image/testing/ImageFixtures.h"

#include <filesystem>

namespace engine::testing {
namespace {

class ScriptBuiltinTest : public ScriptEngineTest {
protected:
    // The expected popup carries the function's name as the script wrote it, so callers pass that
    // same spelling.
    std::string MissingArgument(std::u8string_view function) { return CallFailure(function, u8"参数不足!"); }
    std::string Failed(std::u8string_view function) { return CallFailure(function, u8"失败!"); }
    // Returns its argument unchanged. It gives a braced list a type, which EXPECT_EQ can't deduce
    // from bare braces.
    std::vector<std::string> Popups(std::vector<std::string> texts) { return texts; }
};

TEST_F(ScriptBuiltinTest, TheFacadeRegistersItsHostAndTheRegistryForgetsItAtCleanUp)
{
    auto *pHost = dynamic_cast<ScriptHost *>(Game().GetScriptHost());
    ASSERT_NE(pHost, nullptr);
    // Equality, not a bit test: a further library bit in the mask fails here as surely as a
    // missing one.
    EXPECT_EQ(pHost->GetLibraryMask(), ScriptHost::kLibraryCreation | ScriptHost::kLibraryEntity |
                                           ScriptHost::kLibraryResource);
    EXPECT_EQ(m_resources.GetScriptHost(), pHost);
    EXPECT_NE(Core().GetControl(pHost->GetControlId()), nullptr);
    EXPECT_EQ(pHost->GetEngine(), &Game());

    // Destroying the host must clear both pointers to it, the game's and the registry's. A later
    // StartScript then reports failure instead of reaching the old host. pHost is not used past
    // this point.
    Host().OnDestroy();
    EXPECT_EQ(Game().GetScriptHost(), nullptr);
    EXPECT_EQ(m_resources.GetScriptHost(), nullptr) << "the registry must not load into a destroyed host";
    EXPECT_EQ(Game().StartScript(G(u8"主"), ""), kScriptFailed);
}

TEST_F(ScriptBuiltinTest, FailuresShowAsPopupsOnTheScreen)
{
    EXPECT_EQ(Run(u8"RGB(1);"), kScriptFailed);
    // The popup is looked for on the game itself after a dispatch, where other tests collect the
    // texts with TakePopups. The static_cast has no run-time check, so the fixture must have built
    // a ScriptGame.
    Game().DispatchMessages();
    auto &game = static_cast<ScriptGame &>(Game());
    EXPECT_EQ(game.m_shownPopups, Popups({MissingArgument(u8"RGB")}));
}

TEST_F(ScriptBuiltinTest, ColourCutsEachArgumentToItsLowByte)
{
    // The first argument lands in the lowest byte: RGB(1, 2, 3) is 1 + 2*256 + 3*65536 = 197121.
    // Out-of-range values wrap instead of clamping: 257, -1, 512 become 1, 255, 0, which gives 1 +
    // 255*256 = 65281.
    struct Row {
        const char8_t *body;
        const char *expected;
    } rows[] = {
        {u8"传出 255,0,0; 函数 RGB; 快照();", "255"},
        {u8"传出 0,0,255; 函数 颜色; 快照();", "16711680"},
        {u8"x = 红黄绿(1, 2, 3); 传出 x; 快照();", "197121"},
        {u8"传出 257,-1,512; 函数 RGB; 快照();", "65281"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(reinterpret_cast<const char *>(row.body));
        Scripts().m_snapshots.clear();
        ASSERT_EQ(Run(row.body), kScriptEnded);
        EXPECT_EQ(Snapshot(), row.expected);
        const ScriptRecord &snapshot = Scripts().m_snapshots.back();
        // One value means the three arguments are gone from the stack, with the colour in their
        // place.
        ASSERT_EQ(snapshot.GetValueCount(), 1u);
        EXPECT_EQ(snapshot.ValueAt(0).GetType(), ScriptValue::kTypeUnsigned);
        EXPECT_TRUE(TakePopups().empty());
    }
}

TEST_F(ScriptBuiltinTest, ScreenSizeLeavesWidthThenHeight)
{
    ASSERT_EQ(Run(u8"获取当前屏幕大小(); 快照();"), kScriptEnded);
    EXPECT_EQ(Snapshot(), "320,240");
    EXPECT_EQ(Scripts().m_snapshots.back().GetValueCount(), 2u);
}

TEST_F(ScriptBuiltinTest, TimeStampWritesTheLastEngineTimeAndTheTextAsItStands)
{
    // Called for its effect on the stored time, which GetLastEngineTime reads back below. The text
    // holds %s and %n because using it as a format string would alter it.
    GetEngineTime();
    ASSERT_EQ(Run(u8"时间戳(\"开局 %s%n\"); 快照();"), kScriptEnded);
    std::string line = std::to_string(GetLastEngineTime()) + ":" + G(u8"开局 %s%n");
    EXPECT_NE(ReadLog().find(line), std::string::npos) << ReadLog();
    EXPECT_EQ(Snapshot(), G(u8"开局 %s%n")) << "the stack stays as it was";
}

TEST_F(ScriptBuiltinTest, RunScriptStartsAnIndependentInstanceAndIgnoresAMissingOne)
{
    ASSERT_EQ(Scripts().LoadScripts(G(u8"脚本开始 子(a, b); 传出 a, b; 快照(); 脚本结束;")), 1);
    // 子 takes 1 and "x" and records its snapshot before 触发脚本 returns, so its entry comes ahead of
    // the caller's 7. The unknown name raises a popup, yet the caller goes on to y = 1 and still
    // ends normally.
    ASSERT_EQ(Run(u8"触发脚本(子, 1, \"x\"); 传出 7; 快照(); RUNSCRIPT(无此); y = 1; 传出 y; 快照();"), kScriptEnded);
    ASSERT_EQ(Scripts().m_snapshots.size(), 3u);
    EXPECT_EQ(Scripts().m_snapshots[0].JoinValues(), "1,x") << "the started script runs at once";
    // Parent id 0 marks an instance with no caller to return to, which sets this start apart from
    // a plain call.
    EXPECT_EQ(Scripts().m_snapshots[0].GetParentId(), 0u);
    EXPECT_EQ(Scripts().m_snapshots[1].JoinValues(), "7");
    EXPECT_EQ(Scripts().m_snapshots[2].JoinValues(), "1") << "a missing script does not stop the caller";
    EXPECT_EQ(TakePopups(), Popups({G(u8"<break;break;>   脚本运行错误,无此不存在!<break;break>")}));
    EXPECT_EQ(Scripts().GetRunningScriptCount(), 0u);
}

TEST_F(ScriptBuiltinTest, AScriptThatStartsItselfStopsAtTheNestingCap)
{
    ASSERT_EQ(Scripts().LoadScripts(G(u8"脚本开始 自(); 触发脚本(自); 脚本结束;")), 1);
    // Only the start beyond the cap is refused, and it is reported once. The levels already nested
    // carry on to their end, so the outermost start still returns kScriptEnded and no instance is
    // left running.
    EXPECT_EQ(Game().StartScript(G(u8"自"), ""), kScriptEnded);
    std::vector<std::string> popups = TakePopups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], G(u8"<color=255>脚本<rgb=0,0,255;>自<rgb=255,255,255>调用嵌套过深!"));
    EXPECT_EQ(Scripts().GetRunningScriptCount(), 0u);
}

TEST_F(ScriptBuiltinTest, MissingArgumentsStopTheScriptWithTheirMessage)
{
    struct Row {
        const char8_t *body;
        const char8_t *function;
    } rows[] = {
        {u8"等待();", u8"等待"},
        {u8"RGB(1, 2);", u8"RGB"},
        {u8"触发脚本();", u8"触发脚本"},
        {u8"时间戳();", u8"时间戳"},
        {u8"播放音效();", u8"播放音效"},
        {u8"创建图片();", u8"创建图片"},
        {u8"设置资源目录();", u8"设置资源目录"},
        {u8"动态加载();", u8"动态加载"},
        {u8"操作实体(1);", u8"操作实体"},
        {u8"读取实体(1);", u8"读取实体"},
        {u8"绑定实体(1);", u8"绑定实体"},
        {u8"解除绑定(1);", u8"解除绑定"},
        {u8"操作图片(1);", u8"操作图片"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(reinterpret_cast<const char *>(row.function));
        // The appended 快照 must never run. The snapshot list is not cleared between rows, so the
        // single check after the loop covers the whole table.
        std::u8string body = row.body;
        body += u8" 快照();";
        EXPECT_EQ(Run(body), kScriptFailed);
        EXPECT_EQ(TakePopups(), Popups({MissingArgument(row.function)}));
        EXPECT_EQ(Scripts().GetRunningScriptCount(), 0u);
    }
    EXPECT_TRUE(Scripts().m_snapshots.empty());
}

TEST_F(ScriptBuiltinTest, CreatedImagesWaitOffScreenHiddenOnTheirLayer)
{
    uint32_t dwImage = AddImage(u8"牌", 4);
    ASSERT_EQ(Run(u8"a = 创建图片(牌); b = 创建图片(牌, 6, 2); 传出 a, b; 快照();"), kScriptEnded);
    const ScriptRecord &snapshot = Scripts().m_snapshots.back();
    ASSERT_EQ(snapshot.GetValueCount(), 2u);
    // The image has 4 frames of height 6. The frame number wraps by the frame count, so 6 becomes
    // 6 % 4 = 2 and the source row starts at 2 * 6 = 12. Without the optional arguments the entity
    // gets frame 0 and layer 4.
    struct Row {
        const char *name;
        uint32_t dwId;
        int32_t nLayer;
        int32_t nSourceY;
    } rows[] = {
        {"defaults", static_cast<uint32_t>(snapshot.ValueAt(0).ToInt()), 4, 0},
        {"frame 6 of 4 is frame 2, on layer 2", static_cast<uint32_t>(snapshot.ValueAt(1).ToInt()), 2, 12},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        GameEntity *pEntity = Core().GetEntity(row.dwId);
        ASSERT_NE(pEntity, nullptr);
        EXPECT_EQ(pEntity->GetType(), kEntityImage);
        EXPECT_EQ(pEntity->GetLayer(), row.nLayer);
        EXPECT_EQ(pEntity->GetX(), -100000);
        EXPECT_EQ(pEntity->GetY(), -100000);
        EXPECT_EQ(pEntity->GetWidth(), 8);
        EXPECT_EQ(pEntity->GetHeight(), 6);
        EXPECT_EQ(pEntity->IsShown(), 0u);
        const auto *pRecord = static_cast<const ImageTypeRecord *>(pEntity->GetTypeRecord());
        EXPECT_EQ(pRecord->image.dwResourceId, dwImage);
        EXPECT_EQ(pRecord->image.nSourceY, row.nSourceY);
        EXPECT_EQ(pRecord->image.dwBackColor, kNoBackColor);
    }
}

TEST_F(ScriptBuiltinTest, AnImageOnALayerTheRendererLacksIsNotLeftBehind)
{
    AddImage(u8"牌", 1);
    // Counted after the image is added and before the script runs, so a half-created entity left
    // by the failed call would show as a difference.
    size_t nBefore = Core().GetEntityCount();
    EXPECT_EQ(Run(u8"a = 创建图片(牌, 0, 9);"), kScriptFailed);
    EXPECT_EQ(TakePopups(), Popups({Failed(u8"创建图片")}));
    EXPECT_EQ(Core().GetEntityCount(), nBefore);
}

TEST_F(ScriptBuiltinTest, ResourceDirectoryAndLoadingRegisterEachNameOnce)
{
    ASSERT_EQ(Run(u8"设置资源目录(皮肤);"), kScriptEnded);
    EXPECT_EQ(m_resources.GetResourceDirectory(), m_dir.GetPath() + G(u8"皮肤") + "\\");

    std::filesystem::create_directories(m_dir.GetPath() + "skin");
    fixtures::DibInfo info;
    info.nWidth = 2;
    info.nHeight = 1;
    info.nBitCount = 24;
    // A BMP row is padded to a multiple of four bytes: two 24-bit pixels take 6 bytes, so two zero
    // bytes follow.
    fixtures::Bytes bmp = fixtures::MakeBmp(info, {}, {1, 2, 3, 4, 5, 6, 0, 0});
    m_dir.Write("skin/tile.bmp", std::string_view(reinterpret_cast<const char *>(bmp.data()), bmp.size()));
    m_dir.Write("skin/back.bmp", std::string_view(reinterpret_cast<const char *>(bmp.data()), bmp.size()));
    size_t nRecords = m_resources.GetRecordCount();
    // Three names but two records: Tile.BMP and Tile.bmp differ only in case and count as one.
    // 创建图片 then finds the image by its name without the extension.
    ASSERT_EQ(Run(u8"设置资源目录(skin); 动态加载(Tile.BMP, back.bmp, Tile.bmp); a = 创建图片(Tile);"),
              kScriptEnded);
    EXPECT_TRUE(TakePopups().empty());
    EXPECT_EQ(m_resources.GetRecordCount(), nRecords + 2) << "a name already registered is not registered again";
    uint32_t dwTile = m_resources.FindImageIdByName("Tile");
    ASSERT_NE(dwTile, 0u);
    ResourceRecord *pRecord = m_resources.FindRecord(dwTile);
    ASSERT_NE(pRecord, nullptr);
    // The whole path is lower-cased, directory included, so the expected text is joined first and
    // lowered afterwards.
    std::string expected = m_resources.GetResourceDirectory() + "Tile.BMP";
    ToLowerGbk(expected);
    EXPECT_EQ(pRecord->m_strPath, expected) << "registered relative to the resource directory, lower-cased";
    ASSERT_NE(m_resources.GetImage(dwTile), nullptr);
    EXPECT_EQ(m_resources.GetImage(dwTile)->m_wWidth, 2);
}

// Stands in for the system's sound output and notes each file path. Ownership passes to the
// player, so the paths go to a vector held by the test, which must outlive the calls to PlayFile.
struct RecordingSystemSound : platform::ISystemSound {
    explicit RecordingSystemSound(std::vector<std::string> &paths) : m_paths(paths) {}
    bool PlayFile(const std::string &strPath) override
    {
        m_paths.push_back(strPath);
        return true;
    }
    bool PlayWave(std::span<const uint8_t>) override { return true; }
    std::vector<std::string> &m_paths;
};

TEST_F(ScriptBuiltinTest, EffectsPlayFromTheSoundDirectory)
{
    std::vector<std::string> paths;
    auto &player = dynamic_cast<SoundPlayer &>(Core().GetSoundPlayer());
    player.SetSystemSound(std::make_unique<RecordingSystemSound>(paths));
    player.SetSoundDirectory(m_dir.GetPath() + "sound\\");
    ASSERT_EQ(Run(u8"播放音效(\"click.wav\"); 快照();"), kScriptEnded);
    ASSERT_EQ(paths.size(), 1u);
    // The directory was set with a trailing backslash, while the path handed to the system has a
    // forward slash there.
    EXPECT_EQ(paths[0], m_dir.GetPath() + "sound/click.wav");
    EXPECT_EQ(Snapshot(), "click.wav") << "the stack stays as it was";
}

TEST_F(ScriptBuiltinTest, ScriptResourcesLoadIntoTheEngineHostAndParallelCallsRunFromTheQueue)
{
    m_dir.Write("play.script", G(u8"脚本开始 子(v); 传出 v; 快照(); 脚本结束;\r\n"
                                 u8"脚本开始 甲(); 并行; 子(5); 传出 1; 快照(); 脚本结束;"));
    // Registering the file is enough to load it: both of its scripts are counted straight
    // afterwards, with no separate LoadScripts call.
    m_resources.RegisterFile(m_dir.GetPath() + "play.script", std::nullopt, ".script", true, 0);
    EXPECT_EQ(Scripts().GetLoadedScriptCount(), 2u);

    // 并行 makes the call to 子 wait in the queue, so 甲 records 1 and ends first. The dispatch then
    // runs 子, which records 5 with parent id 0, since it does not return into 甲.
    ASSERT_EQ(Game().StartScript(G(u8"甲"), ""), kScriptEnded);
    EXPECT_EQ(Snapshot(), "1");
    EXPECT_EQ(Scripts().GetRunningScriptCount(), 1u) << "the parallel call waits in the engine queue";
    Game().DispatchMessages();
    EXPECT_EQ(Snapshot(), "5");
    EXPECT_EQ(Scripts().m_snapshots.back().GetParentId(), 0u);
    EXPECT_EQ(Scripts().GetRunningScriptCount(), 0u);
}

TEST_F(ScriptBuiltinTest, AWaitResumesWithTheNextStatementWhenItsRequestFallsDue)
{
    m_clock.Set(1000);
    ASSERT_EQ(Run(u8"a = 1; 等待(500); 快照(); 传出 2; 快照();"), kScriptWaiting);
    EXPECT_EQ(Scripts().GetRunningScriptCount(), 1u);
    EXPECT_TRUE(Scripts().m_snapshots.empty());
    EXPECT_EQ(Core().CountRequests(), 0u) << "pending until the next tick";

    // The first tick, still at 1000, takes up the pending request. It falls due at 1000 + 500 =
    // 1500, so the tick at 1499 must do nothing and the one at 1500 must resume the script.
    m_clock.Set(1000);
    Core().Tick();
    m_clock.Set(1499);
    Core().Tick();
    Game().DispatchMessages();
    EXPECT_TRUE(Scripts().m_snapshots.empty());

    m_clock.Set(1500);
    Core().Tick();
    Game().DispatchMessages();
    ASSERT_EQ(Scripts().m_snapshots.size(), 2u);
    EXPECT_EQ(Scripts().m_snapshots[0].JoinValues(), "500") << "the stack stays as it was";
    EXPECT_EQ(Snapshot(), "2");
    EXPECT_EQ(Scripts().GetRunningScriptCount(), 0u);
    EXPECT_TRUE(TakePopups().empty());
}

TEST_F(ScriptBuiltinTest, ACallerResumesWhenItsWaitingCalleeEnds)
{
    ASSERT_EQ(Scripts().LoadScripts(G(u8"脚本开始 慢(v); 等待(100); 传出 v, 9; 脚本结束;")), 1);
    m_clock.Set(1000);
    // Both caller and callee stay alive while 慢 waits, hence two running scripts. When it ends,
    // its values 4 and 9 are on the caller's stack, and assigning to x does not remove them, so 传入
    // still reads both into p and q.
    ASSERT_EQ(Run(u8"x = 慢(4); 传入 p, q; 传出 p, q; 快照();"), kScriptWaiting);
    EXPECT_EQ(Scripts().GetRunningScriptCount(), 2u);
    Core().Tick();
    m_clock.Set(1100);
    Core().Tick();
    Game().DispatchMessages();
    EXPECT_EQ(Snapshot(), "4,9");
    EXPECT_EQ(Scripts().GetRunningScriptCount(), 0u);
}

TEST_F(ScriptBuiltinTest, AWaitForAnInstanceThatFailedMeanwhileFindsNothing)
{
    m_clock.Set(1000);
    ASSERT_EQ(Run(u8"等待(50); 未知函数();"), kScriptWaiting);
    uint32_t nRunId = Scripts().NextRunId() - 1;  // the instance's: ids are handed out in order
    ASSERT_NE(Scripts().FindRunningScript(nRunId), nullptr);
    // The due request delivers the resume at once; the instance then fails.
    Core().Tick();
    m_clock.Set(1050);
    Core().Tick();
    // No DispatchMessages is needed before this check, because the resume is delivered inside
    // Tick.
    EXPECT_EQ(Scripts().GetRunningScriptCount(), 0u);
    EXPECT_EQ(TakePopups(), Popups({Unsupported(u8"未知函数")}));
    // A second resume, as a stale message would bring, finds nothing.
    Game().SendMessage(ScriptHost::kMessageResume, nRunId, Scripts().GetControlId(), 0);
    // The run id no longer names a live instance, so the repeated resume must be ignored without a
    // popup.
    EXPECT_TRUE(TakePopups().empty());
}

TEST_F(ScriptBuiltinTest, AResumedScriptMayDeleteAnEntityWhoseFramesArePlaying)
{
    AddImage(u8"牌", 4);
    m_clock.Set(1000);
    ASSERT_EQ(Run(u8"a = 创建图片(牌); 操作实体(a, 显示); 操作图片(a, 播放); 等待(50); 操作实体(a, 删除); 快照();"),
              kScriptWaiting);
    // Counted while the script waits, so the image is included and its deletion must lower the
    // count by exactly one.
    size_t nEntities = Core().GetEntityCount();
    // The wait falls due at 1050. The ticks from 1060 to 1300 then run with the entity gone, so
    // playback that still referred to it would be exercised here.
    for (uint32_t dwNow = 1000; dwNow <= 1300; dwNow += 10) {
        m_clock.Set(dwNow);
        Core().Tick();
        Game().DispatchMessages();
    }
    EXPECT_EQ(Core().GetEntityCount(), nEntities - 1);
    EXPECT_EQ(Scripts().GetRunningScriptCount(), 0u);
    EXPECT_EQ(Snapshot(), G(u8"1,删除"));
}

}  // namespace
}  // namespace engine::testing
