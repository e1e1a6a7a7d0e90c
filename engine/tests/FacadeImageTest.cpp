/*
 * Checks the path of a picture from a file on disk to pixels the game can draw. Small sprites are
 * written with the PPS writer and registered through the game, which answers an id; looking up
 * that id gives the decoded record, where colour keys show up as changed alpha bytes. Frame
 * references then point into those records and feed the background. The remaining tests cover the
 * resource directory, array headers and the back colour of image entities.
 */
#include "engine/core/ImageEntity.h"
#include "engine/core/ImageRef.h"
#include "engine/render/SceneRenderer.h"
#include "engine/resource/EngineFiles.h"
#include "engine/resource/ImageRecord.h"
#include "engine/resource/PpsDecoder.h"
#include "engine/testing/FacadeTestSupport.h"
#include "tools/pps-writer/PpsWriter.h"

namespace engine::testing {
namespace {

// The helpers write a sprite file and return its path, ready for registration. Loading needs no
// started game, so only the back colour test calls StartGame.
class FacadeImageTest : public FacadeTest {
protected:
    // A 2 x 2 true-colour sprite: blue, green, red, alpha per pixel; without
    // an alpha plane every pixel decodes opaque.
    std::string WriteColorSprite(std::string_view name, std::vector<uint8_t> pixels, bool bAlphaPlane)
    {
        ppswriter::PpsImage image;
        image.dwFlags = bAlphaPlane ? uint32_t {kImageAlpha} : 0u;
        image.wWidth = 2;
        image.wHeight = 2;
        // The pixels are 16 bytes, four per pixel, whether or not there is an alpha plane. The
        // alpha flag is set on the image and on its frame alike, so the two agree.
        image.frames.push_back(ppswriter::MakeFrame(bAlphaPlane ? uint32_t {kPpsAlphaPlane} : 0u, 0, std::move(pixels)));
        return WriteFile(name, ppswriter::WritePps(image));
    }
    // A 2 x 1 sprite of (index, alpha) pixels over black, red (250, 0, 0)
    // and white, one frame per pixel row given.
    std::string WriteIndexAlphaSprite(std::string_view name, std::vector<std::vector<uint8_t>> frames)
    {
        ppswriter::PpsImage image;
        image.dwFlags = kImageOwnPalette | kImageAlpha;
        image.wWidth = 2;
        image.wHeight = 1;
        // Three red, green, blue triples, so index 1 is the red (250, 0, 0) that the palette key
        // test looks for.
        image.palette = {0, 0, 0, 250, 0, 0, 255, 255, 255};
        for (auto &pixels : frames)
            image.frames.push_back(ppswriter::MakeFrame(kPpsIndexFrame | kPpsAlphaPlane, 0, std::move(pixels)));
        return WriteFile(name, ppswriter::WritePps(image));
    }
};

TEST_F(FacadeImageTest, ColourKeyMakesKeyPixelsTransparentAndTheRestOpaque)
{
    // The key 0x102030 (red 0x30 low), a pixel without alpha, a half-transparent
    // one, and one whose blue and green match the key but not its red.
    std::vector<uint8_t> pixels = {0x10, 0x20, 0x30, 0xFF, 1, 2, 3, 0, 4, 5, 6, 128, 0x10, 0x20, 0x31, 0};
    // Alpha sits in every fourth byte, so the four pixels are judged by bytes 3, 7, 11 and 15.
    uint32_t dwKeyed = Game().LoadImageResource(WriteColorSprite("keyed.pps", pixels, true), 0, "keyed", 0x102030, 0);
    const ImageRecord *pKeyed = Game().GetResourceRecord(dwKeyed);
    ASSERT_NE(pKeyed, nullptr);
    EXPECT_EQ(pKeyed->m_dwFlags & (kImageKeyed | kImageAlpha), uint32_t {kImageKeyed | kImageAlpha});
    EXPECT_EQ(pKeyed->m_dwColorKey, 0x102030u);
    EXPECT_EQ(pKeyed->m_pixels[3], 0) << "B, G, R equal the COLORREF with red low";
    // With a key in force, an alpha of 0 on a pixel that is not the key is raised to 255;
    // otherwise the pixel would vanish although its colour does not match.
    EXPECT_EQ(pKeyed->m_pixels[7], 255);
    EXPECT_EQ(pKeyed->m_pixels[11], 128) << "an alpha that says something stays";
    // Red 0x31 against the key's 0x30 is enough to miss: in true colour the match is exact, with
    // no nearest colour as for palettes.
    EXPECT_EQ(pKeyed->m_pixels[15], 255);

    uint32_t dwOpaque = Game().LoadImageResource(WriteColorSprite("opaque.pps", pixels, false), 1, "opaque", 0x102030, 0);
    const ImageRecord *pOpaque = Game().GetResourceRecord(dwOpaque);
    ASSERT_NE(pOpaque, nullptr);
    EXPECT_EQ(pOpaque->m_dwFlags & (kImageKeyed | kImageAlpha), uint32_t {kImageKeyed | kImageAlpha})
        << "a picture without alpha gains it";
    EXPECT_EQ(pOpaque->m_pixels[3], 0);
    EXPECT_EQ(pOpaque->m_pixels[7], 255);

    // The same pixels under the magenta key keep their alpha as written, so the 0 in the second
    // pixel stays 0 instead of becoming 255.
    uint32_t dwPlain = Game().LoadImageResource(WriteColorSprite("plain.pps", pixels, true), 1, "plain", kMagentaKey, 0);
    const ImageRecord *pPlain = Game().GetResourceRecord(dwPlain);
    ASSERT_NE(pPlain, nullptr);
    EXPECT_EQ(pPlain->m_dwFlags & kImageKeyed, 0u) << "magenta means no key";
    EXPECT_EQ(pPlain->m_pixels[3], 0xFF);
    EXPECT_EQ(pPlain->m_pixels[7], 0);
}

// The key belongs to the registration, not to one decode: a picture left
// for its first use, or let go and read again, comes out keyed. Each
// lookup here reads a file rewritten after the last decode.
TEST_F(FacadeImageTest, AnImageDecodedLateOrAgainIsKeyedAsAtRegistration)
{
    // The key colour is the first pixel in one version and the second in the other, so the place
    // of the transparent pixel tells which version of the file was decoded.
    const std::vector<uint8_t> keyFirst = {0x10, 0x20, 0x30, 0, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
    const std::vector<uint8_t> keySecond = {1, 2, 3, 0, 0x10, 0x20, 0x30, 0, 4, 5, 6, 0, 7, 8, 9, 0};
    const std::string path = WriteColorSprite("late.pps", keyFirst, false);
    // The 0 after the path leaves decoding for the first lookup, so the rewrite on the next line
    // is what that lookup reads.
    const uint32_t dwId = Game().LoadImageResource(path, 0, "late", 0x102030, 0);
    WriteColorSprite("late.pps", keySecond, false);

    const ImageRecord *pImage = Game().GetResourceRecord(dwId);
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->m_pixels[3], 255) << "decoded at its first use, from the file as it is then";
    EXPECT_EQ(pImage->m_pixels[7], 0);

    // Releasing drops the decoded picture but keeps the registration, so the same id still works.
    // The record is fetched anew afterwards, as the earlier pointer must not be relied on.
    m_resources.ReleaseObject(dwId);
    WriteColorSprite("late.pps", keyFirst, false);
    pImage = Game().GetResourceRecord(dwId);
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->m_dwColorKey, 0x102030u);
    EXPECT_EQ(pImage->m_pixels[3], 0) << "decoded again after its release, keyed again";
    EXPECT_EQ(pImage->m_pixels[7], 255);
}

TEST_F(FacadeImageTest, PaletteKeyBecomesTheNearestIndexOverEveryFrame)
{
    std::string path = WriteIndexAlphaSprite("cards.pps", {{1, 255, 2, 0}, {0, 0, 1, 90}});
    // The key is a COLORREF with red low, so 0x0000FF is (255, 0, 0). It differs from entry 1 by
    // only 5 in red, while black is 255 away, and the record then holds the index in place of the
    // colour.
    uint32_t dwId = Game().LoadImageResource(path, 1, std::nullopt, 0x0000FF, 0);
    const ImageRecord *pImage = Game().GetResourceRecord(dwId);
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->m_dwColorKey, 1u) << "pure red lies nearest to (250, 0, 0)";
    EXPECT_NE(pImage->m_dwFlags & kImageKeyed, 0u);
    // Pairs of index and alpha, two per frame. Index 1 becomes transparent in both frames, whether
    // its alpha was 255 or 90, and the others go from 0 to 255.
    std::vector<uint8_t> expected = {1, 0, 2, 255, 0, 255, 1, 0};
    EXPECT_EQ(pImage->m_pixels, expected);
}

TEST_F(FacadeImageTest, FrameReferencesAndRegistrationByName)
{
    std::string path = WriteIndexAlphaSprite("strip.pps", {{1, 255, 2, 0}, {0, 0, 1, 90}, {2, 2, 2, 2}});
    uint32_t dwId = Game().RegisterImage(path, std::nullopt, 0, 0);
    ASSERT_NE(dwId, 0u);
    // The test writes no file under "other", so the matching id shows that the name was enough and
    // the path was not opened.
    EXPECT_EQ(Game().RegisterImage(m_dir.GetPath() + "other/strip.pps", std::nullopt, 0, 0), dwId)
        << "the file name is looked up first";

    // Frames lie one below the other, so the source row is the frame number times the height of 1.
    // A number past the end wraps: frame 4 of 3 is 4 % 3 = 1.
    struct Row {
        const char *name;
        uint32_t dwFrame;
        int32_t nSourceY;
    } rows[] = {{"first", 0, 0}, {"third", 2, 2}, {"wraps", 4, 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ImageRef ref = Game().GetFrameRefByName("strip", row.dwFrame);
        EXPECT_EQ(ref.dwResourceId, dwId);
        EXPECT_EQ(ref.nSourceX, 0);
        EXPECT_EQ(ref.nSourceY, row.nSourceY);
        EXPECT_EQ(ref.nWidth, 2);
        EXPECT_EQ(ref.nHeight, 1);
        // The reference points at the start of the whole picture for every frame; only nSourceY
        // selects the frame, so a reader must apply it.
        EXPECT_EQ(ref.pPixels, Game().GetResourceRecord(dwId)->m_pixels.data());
    }

    // A record that reports no frames (a broken header) has its first only.
    auto pEmpty = std::make_unique<ImageRecord>();
    pEmpty->m_wWidth = 3;
    pEmpty->m_wHeight = 2;
    pEmpty->m_pixels.assign(3 * 2 * 4, 0);
    ResourceRecord record;
    record.m_dwFlags = kRecordLoadedAtRegistration;
    record.m_pImage = std::move(pEmpty);
    // The record gets its picture directly, with no file behind it. Its frame count is 0, so the
    // wrap used above would divide by zero; frame 7 must fall back to row 0.
    uint32_t dwNoFrames = m_resources.AddRecordWithHashes(4242, 54242, 94242, std::move(record));
    EXPECT_EQ(Game().GetFrameRef(dwNoFrames, 7).nSourceY, 0);

    ImageRef unknown = Game().GetFrameRef(12345, 3);
    EXPECT_EQ(unknown.dwResourceId, 0u);
    EXPECT_EQ(unknown.nWidth, 0);
    EXPECT_EQ(unknown.pPixels, nullptr);

    const uint32_t ids[] = {0, dwId};
    // The range 0 to 10 exceeds the two entries, and the 0 id at the front does not stop the one
    // after it from being unloaded.
    Game().UnloadResources(ids, 0, 10);
    EXPECT_EQ(Game().GetResourceRecord(dwId), nullptr) << "end is cut to the array";
    EXPECT_EQ(Game().GetFrameRefByName("strip", 0).dwResourceId, 0u);
}

TEST_F(FacadeImageTest, ResourceSubdirAndArrayHeaders)
{
    Game().SetResourceSubdir("skin");
    EXPECT_EQ(m_resources.GetResourceDirectory(), GetExeDir() + "skin\\");

    EngineArrayHeader *pHeader = Game().NewResourceRef(77);
    ASSERT_NE(pHeader, nullptr);
    EXPECT_EQ(pHeader->pBuffer, nullptr);
    EXPECT_EQ(pHeader->dwCount, 0u);
    EXPECT_EQ(pHeader->value, 77u);
    // The manager answers size 0 for a block it does not hold, so a full size shows that the
    // header is one of its own.
    EXPECT_GE(m_resources.GetMemResSize(pHeader), sizeof(EngineArrayHeader)) << "an engine block: freeable";
}

TEST_F(FacadeImageTest, BackgroundTakesTheFrameReferenceAndRefusesAnUnknownImage)
{
    GameBase game(std::make_unique<SceneRenderer>(m_resources), m_resources);
    game.InitScreen(8, 6);
    std::string path = WriteIndexAlphaSprite("felt.pps", {{1, 255, 2, 0}});
    uint32_t dwId = game.RegisterImage(path, std::nullopt, 0, 0);
    EXPECT_EQ(game.SetBackground(game.GetFrameRef(dwId, 0)), kRendererDone);
    // No image was registered under the next id, so its frame reference is empty and the call
    // answers 0.
    EXPECT_EQ(game.SetBackground(game.GetFrameRef(dwId + 1, 0)), 0u);
    game.RedrawBackground();
}

TEST_F(FacadeImageTest, BackColourOnlyOnImageEntities)
{
    StartGame();
    // Both refusals are looked for in the log, so logging is switched on before anything else.
    Game().OnDebugCommand("/logon");
    // The entity starts with no back colour, so the value read later can only come from the call
    // under test. It also needs a control, because BT_SetBackColor is given a control and not an
    // entity.
    GameEntity *pImage = Game().CreateImageEntityEx(2, 10, 10, 0, 0, 0, 4, 4, 9, "", kNoBackColor);
    GameControl *pImageControl = Core().NewControlForEntity(pImage->GetId(), 0);
    Game().BT_SetBackColor(pImageControl, 0x0000FF);
    EXPECT_EQ(ImageEntity(*pImage).GetBackColor(), 0x0000FFu);

    GameEntity &plain = MakeButton(50, 50);
    // A control on a plain entity and a null control are refused with different messages, and both
    // must be in the log.
    Game().BT_SetBackColor(Core().GetControl(plain.GetControlId()), 0x0000FF);
    Game().BT_SetBackColor(nullptr, 0x0000FF);
    std::string log = ReadLog();
    EXPECT_NE(log.find("BT_SetBackColor::error,Object is not a BIT_SINGLE"), std::string::npos);
    EXPECT_NE(log.find(Gbk(u8"BT_SetBackColor::error，控件不存在")), std::string::npos);
}

}  // namespace
}  // namespace engine::testing
