/*
 * Takes a ResourceManager from registration to release, with files written to the test directory.
 * A name and a kind form a key, whose hash becomes the id of a record; lookups by id or key load
 * the object when registration did not, and releasing the object leaves the record. Palettes,
 * tracked memory blocks and the id counter belong to the same registry and are reset with its last
 * user. A palette must be registered before a sprite that names it is loaded. Image failures
 * during registration or lookup end the process, so those cases run as death tests.
 */
#include "engine/render/TextRenderer.h"
#include "engine/resource/EngineText.h"
#include "engine/resource/PpsDecoder.h"
#include "engine/resource/ResourceManager.h"
#include "engine/testing/ResourceTestSupport.h"
#include "tools/pps-writer/PpsWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

using testing::ResourceTest;

// Each test gets a fresh m_registry with no records, palettes or users.
class ResourceManagerTest : public ResourceTest {
protected:
    std::string WriteText(std::string_view name, std::string_view text) const { return m_dir.Write(name, text); }

    // A 2 x 1 index sprite naming a registry palette and asking for nColors.
    std::vector<uint8_t> MakeNamedPaletteSprite(std::string_view name, uint16_t nColors) const
    {
        ppswriter::PpsImage image;
        image.nCodec = 1;
        // With a named palette the sprite holds only a name and a colour count. Whether they match
        // a registered palette is decided at load, so tests can ask for too many colours or an
        // unknown name.
        image.dwFlags = kImageNamedPalette | kImageKeyed;
        image.dwColorKey = 1;
        image.wWidth = 2;
        image.wHeight = 1;
        image.paletteName = std::string(name);
        image.paletteCount = nColors;
        image.frames.push_back(ppswriter::MakeFrame(kPpsIndexFrame, 0, {1, 2}));
        return ppswriter::WritePps(image);
    }
    // The file name and the palette name are separate, because palettes are looked up by the name
    // inside the file. Loading at once makes the palette available to sprites that follow.
    uint32_t RegisterQuad(ResourceManager &registry, std::string_view file, std::string_view name, uint16_t nColors)
    {
        std::vector<uint8_t> colors(size_t {nColors} * 3, 0x11);
        WriteFile(file, ppswriter::WriteQuad(name, colors));
        return registry.RegisterFile(m_dir.GetPath() + std::string(file), std::nullopt, ".quad", true, 0);
    }

    ResourceManager m_registry;
};

// Keys whose RSHash values are equal, found by a birthday search.
constexpr const char *kRsTwinA = "t4174";
constexpr const char *kRsTwinB = "t59484";

// Records the script texts it is given and returns a settable answer, so tests can tell a refused
// script from one that never arrived.
class FakeScriptLoader : public IScriptLoader {
public:
    int LoadScripts(std::string_view gbkText) override
    {
        // The view is copied, since the text behind it need not outlive the call.
        m_texts.emplace_back(gbkText);
        return m_nAnswer;
    }
    std::vector<std::string> m_texts;
    int m_nAnswer = 2;
};

TEST_F(ResourceManagerTest, RegistersAndFindsByIdAndByKey)
{
    std::string path = WriteText("Data.BIN", "payload");
    uint32_t dwId = m_registry.RegisterFile(path, std::nullopt, ".dat", false, 0);
    // The key is the base name plus the kind. The file's own extension is dropped from it, and
    // letter case counts, so data.dat below finds nothing and yields 0.
    EXPECT_EQ(dwId, RSHash("Data.dat"));
    EXPECT_EQ(m_registry.FindIdByName("Data.dat"), dwId);
    EXPECT_EQ(m_registry.FindIdByName("data.dat"), 0u);

    const char *pBytes = static_cast<const char *>(m_registry.GetResource(dwId));
    ASSERT_NE(pBytes, nullptr);
    // The comparison needs a zero byte after the content, which the recorded size of 7 does not
    // include.
    EXPECT_STREQ(pBytes, "payload");
    EXPECT_EQ(m_registry.GetResourceByName("Data.dat"), pBytes);
    ResourceRecord *pRecord = m_registry.FindRecord(dwId);
    EXPECT_EQ(pRecord->m_dwSize, 7u);
    // The extension is lower-cased before hashing, although the file is named .BIN.
    EXPECT_EQ(pRecord->m_dwExtTag, RSHash(".bin"));
    EXPECT_EQ(pRecord->m_dwKindTag, RSHash(".dat"));
    EXPECT_EQ(m_registry.GetResource(dwId + 1), nullptr);
    EXPECT_EQ(m_registry.GetResourceByName("none.dat"), nullptr);

    // A given name replaces the base name in the key.
    uint32_t dwNamed = m_registry.RegisterFile(path, "alias", ".dat", true, 0);
    EXPECT_EQ(m_registry.FindIdByName("alias.dat"), dwNamed);
    m_registry.RemoveResource(dwNamed);
    EXPECT_EQ(m_registry.FindIdByName("alias.dat"), 0u);
    // The id is already gone, so a second removal must be harmless.
    m_registry.RemoveResource(dwNamed);
}

TEST_F(ResourceManagerTest, ModeOneOpensTheLowerCasedResourcePath)
{
    std::filesystem::create_directories(m_dir.GetPath() + "Res/Image");
    m_dir.Write("Res/Image/Tile.BMP", "tile");
    m_registry.SetResourceDirectory(m_dir.GetPath() + "Res\\");
    uint32_t dwId = m_registry.RegisterFile("Image\\Tile.BMP", std::nullopt, ".raw", true, kRegisterInResourceDirectory);
    std::string expected = m_dir.GetPath() + "res\\image\\tile.bmp";
    // The test directory's own path may contain capitals, and the registry lower-cases the whole
    // path, so the expected text needs the same treatment.
    ToLowerGbk(expected);
    EXPECT_EQ(m_registry.FindRecord(dwId)->m_strPath, expected);
    // The file on disk is Res/Image/Tile.BMP, so opening must cope with the lower-cased name and
    // the backslashes in the stored path.
    EXPECT_STREQ(static_cast<const char *>(m_registry.GetResourceByName("Tile.raw")), "tile");

    m_registry.SetResourceDirectory("D:\\Game\\");
    uint32_t dwWindows = m_registry.RegisterFile("Image\\Tile.BMP", std::nullopt, ".win", false, 1);
    uint32_t dwAsGiven = m_registry.RegisterFile("Image\\Tile.BMP", std::nullopt, ".given", false, 0);
    // Neither opens here; a raw file that cannot be read is no error.
    EXPECT_EQ(m_registry.FindRecord(dwWindows)->m_strPath, "d:\\game\\image\\tile.bmp");
    // Mode 0 keeps the path as given, without the resource directory or lower-casing.
    EXPECT_EQ(m_registry.FindRecord(dwAsGiven)->m_strPath, "Image\\Tile.BMP");
    EXPECT_EQ(m_registry.GetResource(dwAsGiven), nullptr);
    EXPECT_NE(ReadLog().find(Gbk(u8"文件Image\\Tile.BMP 打开失败!")), std::string::npos);
}

TEST_F(ResourceManagerTest, SameKeyAgainKeepsItsIdAndLoadsAgain)
{
    std::string path = WriteText("again.bin", "first");
    uint32_t dwFirst = m_registry.RegisterFile(path, std::nullopt, ".dat", true, 0);
    EXPECT_STREQ(static_cast<const char *>(m_registry.GetResource(dwFirst)), "first");
    // The file changes under the same path, so the second registration can only yield this text by
    // reading it again.
    WriteText("again.bin", "second");
    uint32_t dwSecond = m_registry.RegisterFile(path, std::nullopt, ".dat", true, 0);
    EXPECT_EQ(dwSecond, dwFirst);
    EXPECT_EQ(m_registry.GetRecordCount(), 1u);
    EXPECT_STREQ(static_cast<const char *>(m_registry.GetResource(dwFirst)), "second");
}

TEST_F(ResourceManagerTest, EqualFirstHashesTakeTheNextRotation)
{
    std::string path = WriteText("pic.bin", "x");
    // The twins collide with .imge appended. Asserting it first keeps a changed hash from quietly
    // turning this into a test of two ordinary keys.
    ASSERT_EQ(RSHash(std::string(kRsTwinA) + ".imge"), RSHash(std::string(kRsTwinB) + ".imge"));
    // Raw-kind records keep this test free of image decoding; the kind
    // text is what the key hashes.
    ResourceRecord recordA;
    recordA.m_strPath = path;
    std::string keyA = std::string(kRsTwinA) + ".imge";
    std::string keyB = std::string(kRsTwinB) + ".imge";
    // The three hashes are the ids to try in order. The first is free here, so key A gets its
    // RSHash.
    uint32_t dwA = m_registry.AddRecordWithHashes(RSHash(keyA), JSHash(keyA), Hash31(keyA), std::move(recordA));
    ResourceRecord recordB;
    recordB.m_strPath = path;
    // The first id now belongs to A, whose other hashes differ, so B moves on to its JSHash.
    uint32_t dwB = m_registry.AddRecordWithHashes(RSHash(keyB), JSHash(keyB), Hash31(keyB), std::move(recordB));
    EXPECT_EQ(dwA, RSHash(keyA));
    EXPECT_EQ(dwB, JSHash(keyB));
    EXPECT_EQ(m_registry.FindImageIdByName(kRsTwinA), dwA);
    // B's first hash leads to A's record, so the lookup must compare the other hashes too or it
    // would return A.
    EXPECT_EQ(m_registry.FindImageIdByName(kRsTwinB), dwB);

    // Registered again, the second key finds its record in rotation 2: it
    // keeps its id, and no stale twin stays behind to shadow it.
    ResourceRecord again;
    again.m_strPath = path;
    EXPECT_EQ(m_registry.AddRecordWithHashes(RSHash(keyB), JSHash(keyB), Hash31(keyB), std::move(again)), dwB);
    EXPECT_EQ(m_registry.GetRecordCount(), 2u);

    // Rotation 3 when the first two ids are taken.
    ResourceRecord third;
    EXPECT_EQ(m_registry.AddRecordWithHashes(dwA, dwB, 4242, std::move(third)), 4242u);
}

TEST_F(ResourceManagerTest, CollisionInAllThreeRotationsIsFatal)
{
    std::string key = "clash.dat";
    // Occupies all three ids that clash.dat could take. The other hashes, 1 and 2, keep these
    // records from passing for the same key.
    for (uint32_t dwId : {RSHash(key), JSHash(key), Hash31(key)}) {
        ResourceRecord other;
        other.m_dwKindTag = RSHash(".dat");
        m_registry.AddRecordWithHashes(dwId, 1, 2, std::move(other));
    }
    // The file does not exist, but it is not loaded at registration, so the message can only come
    // from the id clash.
    EXPECT_EXIT(m_registry.RegisterFile("clash.bin", std::nullopt, ".dat", false, 0), ::testing::ExitedWithCode(0),
                "box: 资源:资源clash.bin的ID冲突:[0-9]+,[0-9]+,[0-9]+未能正确的载入,请重新下载游戏!");
}

TEST_F(ResourceManagerTest, ImageThatCannotLoadEndsTheProgramWithTheBox)
{
    std::string path = m_dir.GetPath() + "missing.pps";
    EXPECT_EXIT(m_registry.RegisterFile(path, std::nullopt, ".imge", true, 0), ::testing::ExitedWithCode(0),
                "box: 资源:.*missing.pps未能正确的载入,请重新下载游戏!");
    // The child process wrote this line, so finding it here shows that the log reaches the file
    // before the exit.
    EXPECT_NE(ReadLog().find(Gbk(u8"资源载入错误:") + path + Gbk(u8"未找到")), std::string::npos);

    // The same from a lookup by key, which holds the lookup lock when the
    // process ends.
    WriteText("broken.pps", "ppz");
    EXPECT_EXIT(
        {
            ResourceManager &registry = ResourceManager::GetInstance();
            registry.RegisterFile(m_dir.GetPath() + "broken.pps", std::nullopt, ".imge", false, 0);
            registry.GetImageByName("broken");
        },
        ::testing::ExitedWithCode(0), "box: 资源:.*broken.pps未能正确的载入");
}

// The first id is the system's own number, which also serves as a window
// timer id: checked as a literal so a changed constant cannot pass.
TEST_F(ResourceManagerTest, NewIdCountsUpAndStartsAgainAfterTheLastRelease)
{
    EXPECT_EQ(m_registry.NewId(), 19840323u);
    EXPECT_EQ(m_registry.NewId(), kFirstNewId + 1);
    uint32_t dwLast = 0;
    for (int i = 0; i < 30; ++i)
        dwLast = m_registry.NewId();
    // Two ids were drawn above and thirty in the loop. The 32nd is the first plus 31.
    EXPECT_EQ(dwLast, kFirstNewId + 31);
    m_registry.AddRef();
    m_registry.AddRef();
    m_registry.Release();
    // One of the two users is left, so the count goes on. Only the release after this starts it
    // again.
    EXPECT_EQ(m_registry.NewId(), kFirstNewId + 32);
    m_registry.Release();
    EXPECT_EQ(m_registry.NewId(), 19840323u);
}

// The release callback is a plain function without context, so the count has to be global, and
// each test that uses it sets it to zero first.
int g_nReleased = 0;
void CountingRelease(void *pBlock)
{
    ++g_nReleased;
    // The callback takes over the freeing, so the registry must not free the block again.
    std::free(pBlock);
}

TEST_F(ResourceManagerTest, ReleaseEmptiesOnlyForTheLastUser)
{
    std::string path = WriteText("keep.bin", "k");
    uint32_t dwId = m_registry.RegisterFile(path, std::nullopt, ".dat", true, 0);
    // A palette file counts twice: as the second record and as the one palette checked below.
    RegisterQuad(m_registry, "keep.quad", "keep", 4);
    g_nReleased = 0;
    m_registry.NewMemRes(10, CountingRelease);
    ITextRenderer &text = m_registry.GetTextRenderer();
    text.SetColor(0x123456);
    // Two users are counted, so the first Release must leave everything and the second must empty
    // the registry.
    m_registry.AddRef();
    m_registry.AddRef();
    m_registry.Release();
    EXPECT_EQ(m_registry.GetRecordCount(), 2u);
    EXPECT_EQ(m_registry.GetPaletteCount(), 1u);
    EXPECT_EQ(m_registry.GetMemResBytes(), 10u);
    m_registry.Release();
    EXPECT_EQ(m_registry.GetRecordCount(), 0u);
    EXPECT_EQ(m_registry.GetPaletteCount(), 0u);
    EXPECT_EQ(m_registry.GetMemResBytes(), 0u);
    EXPECT_EQ(g_nReleased, 1);
    EXPECT_EQ(m_registry.GetResource(dwId), nullptr);
    // The shared text renderer is not a resource: it stays, style and all.
    EXPECT_EQ(&m_registry.GetTextRenderer(), &text);
    EXPECT_EQ(text.GetStyle().dwColor, 0x123456u);
}

TEST_F(ResourceManagerTest, TrackedBlocksFreeOnceAndForeignPointersStayAlone)
{
    g_nReleased = 0;
    void *pPlain = m_registry.NewMemRes(24);
    void *pCounted = m_registry.NewMemRes(8, CountingRelease);
    ASSERT_NE(pPlain, nullptr);
    // The last of the 24 bytes, to show that the block is zeroed to its end.
    EXPECT_EQ(static_cast<unsigned char *>(pPlain)[23], 0);
    EXPECT_EQ(m_registry.GetMemResBytes(), 32u);
    EXPECT_EQ(m_registry.FreeMemRes(pCounted), 8u);
    EXPECT_EQ(g_nReleased, 1);
    // The pointer is no longer tracked, so a second call answers 0 and does not run the callback
    // again.
    EXPECT_EQ(m_registry.FreeMemRes(pCounted), 0u);
    EXPECT_EQ(g_nReleased, 1);

    void *pForeign = std::malloc(16);
    std::memset(pForeign, 0x5A, 16);
    EXPECT_EQ(m_registry.FreeMemRes(pForeign), 0u);
    // Still ours: the sanitizer would report a use after free here.
    EXPECT_EQ(static_cast<unsigned char *>(pForeign)[15], 0x5A);
    std::free(pForeign);
    EXPECT_EQ(m_registry.FreeMemRes(pPlain), 24u);
    EXPECT_EQ(m_registry.GetMemResBytes(), 0u);
}

TEST_F(ResourceManagerTest, ScriptsNeedALoaderThatAccepts)
{
    WriteText("game.script", "main() {}");
    ResourceRecord record;
    record.m_strPath = m_dir.GetPath() + "game.script";
    record.m_dwKindTag = RSHash(".script");
    // No script host is set yet, so the load fails even though the file exists.
    EXPECT_FALSE(m_registry.LoadByKind(record));

    FakeScriptLoader loader;
    m_registry.SetScriptHost(&loader);
    EXPECT_TRUE(m_registry.LoadByKind(record));
    EXPECT_EQ(loader.m_texts, (std::vector<std::string> {"main() {}"}));
    // The text goes to the loader and the record keeps no object, unlike other kinds.
    EXPECT_FALSE(record.HasObject());
    loader.m_nAnswer = 0;
    // An answer of 0 still counts as accepted, while -1 below fails the load.
    EXPECT_TRUE(m_registry.LoadByKind(record));
    loader.m_nAnswer = -1;
    EXPECT_FALSE(m_registry.LoadByKind(record));
    record.m_strPath = "nowhere.script";
    // The loader would accept, so the failure below can only come from the missing file. The final
    // count of 3 confirms that it was not called.
    loader.m_nAnswer = 1;
    EXPECT_FALSE(m_registry.LoadByKind(record));
    EXPECT_EQ(loader.m_texts.size(), 3u);
}

TEST_F(ResourceManagerTest, QuadPalettesKeepTheFirstOfAName)
{
    RegisterQuad(m_registry, "a.quad", "shared", 16);
    RegisterQuad(m_registry, "b.quad", "shared", 8);
    // 300 colours are cut to 256, as many as a byte index can reach.
    WriteFile("big.quad", ppswriter::WriteQuad("big", std::vector<uint8_t>(300 * 3, 1), 300));
    m_registry.RegisterFile(m_dir.GetPath() + "big.quad", std::nullopt, ".quad", true, 0);
    ASSERT_NE(m_registry.GetPalette("shared"), nullptr);
    EXPECT_EQ(m_registry.GetPalette("shared")->GetCount(), 16u);
    EXPECT_EQ(m_registry.GetPalette("big")->GetCount(), 256u);
    // a is only the file's base name. The palette inside is called shared.
    EXPECT_EQ(m_registry.GetPalette("a"), nullptr);
    EXPECT_EQ(m_registry.GetPaletteCount(), 2u);

    ResourceRecord shortFile;
    WriteText("short.quad", "tiny");
    shortFile.m_strPath = m_dir.GetPath() + "short.quad";
    shortFile.m_dwKindTag = RSHash(".quad");
    // The four-byte file is reported as a failed load. Calling LoadByKind directly shows the
    // result itself.
    EXPECT_FALSE(m_registry.LoadByKind(shortFile));
}

TEST_F(ResourceManagerTest, SpritesResolveTheirNamedPalette)
{
    RegisterQuad(m_registry, "p200.quad", "p200", 200);
    RegisterQuad(m_registry, "p256.quad", "p256", 256);
    struct Row {
        const char *name;
        const char *palette;
        uint16_t nAsked;
        const char8_t *logText;  // none when the sprite loads
    };
    // A sprite may ask for as many colours as the palette holds or fewer: 16 of 256 loads, 201 of
    // 200 does not.
    const Row rows[] = {
        {"one colour too many", "p200", 201, u8"pps:结构加载错误,全局调色板p200长度不匹配!"},
        {"fewer than held", "p256", 16, nullptr},
        {"all held", "p200", 200, nullptr},
        {"unknown palette", "nope", 4, u8"pps:结构加载错误,全局调色板nope未在内存中!"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ImageRecord image;
        auto pBytes = std::make_unique<FileBytes>(MakeNamedPaletteSprite(row.palette, row.nAsked));
        uint32_t dwResult = m_registry.LoadPps(std::move(pBytes), image);
        if (row.logText != nullptr) {
            EXPECT_EQ(dwResult, 0u);
            // The whole log is searched, which works because the failing rows expect different
            // texts.
            EXPECT_NE(ReadLog().find(Gbk(row.logText)), std::string::npos);
            continue;
        }
        EXPECT_EQ(dwResult, 2u);
        // The image points at the registry's colours and holds no copy, so the palette must
        // outlive its use by the image.
        EXPECT_EQ(image.m_pPalette, m_registry.GetPalette(row.palette)->Colors());
    }
    EXPECT_EQ(m_registry.LoadPps(nullptr, *std::make_unique<ImageRecord>()), 0u);
}

TEST_F(ResourceManagerTest, SpriteImagesLoadThroughTheRegistryAndReleaseWithoutTheirPalette)
{
    RegisterQuad(m_registry, "tiles.quad", "tiles", 8);
    WriteFile("Sprite.PPS", MakeNamedPaletteSprite("tiles", 8));
    uint32_t dwId = m_registry.RegisterFile(m_dir.GetPath() + "Sprite.PPS", std::nullopt, ".imge", false, 0);
    ImageRecord *pImage = m_registry.GetImageByName("Sprite");
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->m_dwResourceId, dwId);
    EXPECT_EQ(pImage->m_wWidth, 2);
    EXPECT_EQ(pImage->m_pixels, (std::vector<uint8_t> {1, 2}));
    EXPECT_EQ(pImage->m_dwColorKey, 1u);
    // Both lookups return the same object, whether asked for by name or by id.
    EXPECT_EQ(m_registry.GetResource(dwId), pImage);

    m_registry.ReleaseObject(dwId);
    EXPECT_FALSE(m_registry.FindRecordByName("Sprite.imge") == nullptr);
    m_registry.RemoveResource(dwId);
    EXPECT_EQ(m_registry.FindImageIdByName("Sprite"), 0u);
    // The sprite only borrowed its palette, so neither releasing the object nor removing its
    // record may take the palette along.
    ASSERT_NE(m_registry.GetPalette("tiles"), nullptr);
    EXPECT_EQ(m_registry.GetPalette("tiles")->GetCount(), 8u);
}

TEST_F(ResourceManagerTest, ImagesOfUnknownExtensionsFailAndLogTheirPath)
{
    for (const char *name : {"photo.jpeg", "scan.tiff", "old.pcx", "clip.wmf", "anim.mng", "noext"}) {
        SCOPED_TRACE(name);
        WriteText(name, "not an image");
        ResourceRecord record;
        record.m_strPath = m_dir.GetPath() + name;
        record.m_dwKindTag = RSHash(".imge");
        // The tags are filled in by hand because the record bypasses RegisterFile, where a failed
        // image would end the process before its result could be checked.
        record.m_dwExtTag = RSHash(GetFileExtLower(name));
        EXPECT_FALSE(m_registry.LoadByKind(record));
        EXPECT_FALSE(record.HasObject());
        EXPECT_NE(ReadLog().find(Gbk(u8"图片") + record.m_strPath + Gbk(u8"加载失败!")), std::string::npos);
    }
}

}  // namespace
}  // namespace engine
