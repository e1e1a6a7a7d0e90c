/*
 * Registers game files under hashed keys, loads them on registration or at first lookup, and owns
 * the resulting images, bytes, palettes, samples and tracked memory blocks. RegisterFile builds a
 * record that AddRecordWithHashes places in the record map; lookups by id or key find it again and
 * pass through LoadFoundRecord, which calls LoadByKind when the record was not loaded at
 * registration. Image, script and palette loaders take their files from there, while other kinds
 * keep raw bytes. A load reported as failed ends in FatalLoadError, which closes the process.
 * Palettes must be loaded before images that name them, and LoadBass must succeed before samples
 * can load.
 */
#include "engine/resource/ResourceManager.h"

#include "engine/resource/EngineLog.h"
#include "engine/resource/EngineShell.h"
#include "engine/resource/EngineText.h"
#include "engine/resource/GrowBuffer.h"
#include "engine/resource/ImageDecoding.h"
#include "engine/resource/PpsDecoder.h"
#include "platform/FontGlyphSource.h"
#include "platform/GbkText.h"
#include "platform/ProgramPaths.h"

#include <cstdlib>
#include <utility>

namespace engine {

namespace {

// The kind strings are hashed as part of each key, so a changed spelling changes the ids and
// breaks lookups that build the key by hand.
constexpr std::string_view kKindImage = ".imge";
constexpr std::string_view kKindScript = ".script";
constexpr std::string_view kKindPalette = ".quad";
constexpr std::string_view kExtPps = ".pps";
constexpr std::string_view kKindSound = ".sound";
constexpr size_t kInitialIdCapacity = 10;
// Raw resources are sounds, scripts and small data files of a few MiB; a
// record's size is a u32 in any case.
constexpr uint64_t kMaxRawFileBytes = 256ull * 1024 * 1024;

// The system's own texts, converted to GBK once.
struct ResourceTexts {
    std::string openFailed = platform::Gbk(u8"文件%s 打开失败!");
    std::string imageFailed = platform::Gbk(u8"图片%s加载失败!");
    std::string notFound = platform::Gbk(u8"资源载入错误:%s未找到");
    std::string reinstall = platform::Gbk(u8"资源:%s未能正确的载入,请重新下载游戏!");
    // Takes the path and then the three hashes; the placeholders must match the arguments in
    // AddRecordWithHashes.
    std::string collision = platform::Gbk(u8"资源%s的ID冲突:%u,%u,%u");
    std::string outOfMemoryLog = platform::Gbk(u8"ResourceManager::NewMemRes,内存申请失败");
    std::string outOfMemoryBox = platform::Gbk(u8"系统内存不足!请重新启动您的电脑。");
    std::string errorCaption = platform::Gbk(u8"错误");
    std::string paletteMissing = platform::Gbk(u8"pps:结构加载错误,全局调色板%s未在内存中!");
    std::string paletteShort = platform::Gbk(u8"pps:结构加载错误,全局调色板%s长度不匹配!");
};

const ResourceTexts &Texts()
{
    static const ResourceTexts s_texts;
    return s_texts;
}

}  // namespace

// Clearing the flag matters as much as freeing the object: LoadFoundRecord trusts a set flag and
// would hand out the emptied record instead of loading it again.
void ReleaseRecordObject(ResourceRecord &record)
{
    if (record.m_pImage)
        FreeImage(*record.m_pImage);
    record.m_pImage.reset();
    record.m_pBytes.reset();
    record.m_dwFlags &= ~uint32_t {kRecordLoadedAtRegistration};
}

ResourceManager &ResourceManager::GetInstance()
{
    static ResourceManager s_instance;
    return s_instance;
}

// Until SetResourceDirectory is called, relative registrations resolve against the program's own
// directory.
ResourceManager::ResourceManager() : m_handedOutIds(kInitialIdCapacity, 0), m_strResourceDir(GetExeDir()) {}

ResourceManager::~ResourceManager()
{
    // The fatal path can end the process inside a lookup by key; a mutex
    // must not be destroyed locked.
    for (; m_nLookupDepth > 0; --m_nLookupDepth)
        m_lookupLock.unlock();
    FreeTrackedBlocks();
}

void ResourceManager::AddRef()
{
    ++m_nUsers;
}

// The last user's release empties the registry, and so does a call when no user is counted.
void ResourceManager::Release()
{
    if (m_nUsers > 1) {
        --m_nUsers;
        return;
    }
    m_nUsers = 0;
    UnloadAll();
}

// The instance stays usable afterwards: the id list is back at its initial capacity with none in
// use, so NewId starts again from kFirstNewId.
void ResourceManager::UnloadAll()
{
    m_handedOutIds.assign(kInitialIdCapacity, 0);
    m_nIdCount = 0;
    for (auto &[dwId, record] : m_records)
        m_pfnReleaseObject(record);
    UnloadBass();
    m_records.clear();
    m_palettes.clear();
    FreeTrackedBlocks();
}

void ResourceManager::FreeTrackedBlocks()
{
    for (TrackedBlock &block : m_trackedBlocks) {
        if (block.pfnRelease != nullptr)
            block.pfnRelease(block.pBlock);
        else
            std::free(block.pBlock);
    }
    m_trackedBlocks.clear();
}

// The key is the name followed by the kind: name "hero" with kind ".imge" gives "hero.imge", the
// key GetImageByName("hero") builds. The extension is hashed separately, because the kind selects
// the loader while the extension selects the image decoder.
uint32_t ResourceManager::RegisterFile(std::string_view path, std::optional<std::string_view> name,
                                       std::string_view kind, bool bLoadNow, int nMode)
{
    ResourceRecord record;
    record.m_dwFlags = bLoadNow ? uint32_t {kRecordLoadedAtRegistration} : 0;
    std::string ext = GetFileExtLower(path);
    std::string namePart = name ? std::string(*name) : GetFileBaseName(path);
    if (nMode == kRegisterInResourceDirectory) {
        record.m_strPath = m_strResourceDir + std::string(path);
        // The directory part is lowercased too, whereas the other mode keeps the path exactly as
        // given.
        ToLowerGbk(record.m_strPath);
    } else {
        record.m_strPath = std::string(path);
    }
    std::string key = namePart + std::string(kind);
    record.m_dwExtTag = RSHash(ext);
    record.m_dwKindTag = RSHash(kind);
    return AddRecordWithHashes(RSHash(key), JSHash(key), Hash31(key), std::move(record));
}

uint32_t ResourceManager::AddRecordWithHashes(uint32_t dwR, uint32_t dwJ, uint32_t dwT, ResourceRecord record)
{
    // The same key registered again replaces its record in whichever
    // rotation it took, so it keeps its id and no stale twin stays behind.
    if (ResourceRecord *pOld = FindByHashes(dwR, dwJ, dwT))
        RemoveResource(pOld->m_dwId);

    // Each hash gets a turn as the id, with the other two kept as check keys. With hashes 5, 7, 9
    // and id 5 taken by another key, the record goes under id 7 with check keys 9 and 5; if 7 is
    // taken too, under 9 with 5 and 7.
    const uint32_t rotations[3][3] = {{dwR, dwJ, dwT}, {dwJ, dwT, dwR}, {dwT, dwR, dwJ}};
    const uint32_t *pChosen = nullptr;
    for (const auto &rotation : rotations) {
        if (m_records.count(rotation[0]) == 0) {
            pChosen = rotation;
            break;
        }
    }
    // All three candidate ids belong to other keys, so the record has no place left and the
    // process ends here.
    if (pChosen == nullptr) {
        char szLine[1024];
        std::snprintf(szLine, sizeof szLine, Texts().collision.c_str(),
                      record.m_strPath.c_str(), dwR, dwJ, dwT);
        WriteGameLogText(szLine);
        FatalLoadError(szLine);
    }
    record.m_dwId = pChosen[0];
    record.m_dwKey1 = pChosen[1];
    record.m_dwKey2 = pChosen[2];
    // Loading comes after the id is set, because LoadImage copies it into the image, and before
    // the record enters the map.
    if ((record.m_dwFlags & kRecordLoadedAtRegistration) != 0 && !LoadByKind(record))
        FatalLoadError(record.m_strPath);
    uint32_t dwId = record.m_dwId;
    m_records.insert_or_assign(dwId, std::move(record));
    return dwId;
}

// Uses the same rotations as AddRecordWithHashes, and the two must change together. Comparing both
// check keys keeps a different key that merely occupies the same id from being taken for a match.
// It only searches and never loads.
ResourceRecord *ResourceManager::FindByHashes(uint32_t dwR, uint32_t dwJ, uint32_t dwT)
{
    const uint32_t rotations[3][3] = {{dwR, dwJ, dwT}, {dwJ, dwT, dwR}, {dwT, dwR, dwJ}};
    for (const auto &rotation : rotations) {
        auto it = m_records.find(rotation[0]);
        if (it != m_records.end() && it->second.m_dwKey1 == rotation[1] && it->second.m_dwKey2 == rotation[2])
            return &it->second;
    }
    return nullptr;
}

// Null passes through as "not found", but a record whose load fails does not come back at all. A
// returned record can still lack an object, since raw kinds count as loaded even when their file
// could not be read.
ResourceRecord *ResourceManager::LoadFoundRecord(ResourceRecord *pRecord)
{
    if (pRecord == nullptr)
        return nullptr;
    if ((pRecord->m_dwFlags & kRecordLoadedAtRegistration) == 0 && !LoadByKind(*pRecord))
        FatalLoadError(pRecord->m_strPath);
    return pRecord;
}

ResourceRecord *ResourceManager::FindRecord(uint32_t dwId)
{
    auto it = m_records.find(dwId);
    return LoadFoundRecord(it == m_records.end() ? nullptr : &it->second);
}

// The lock is recursive, so a load started here can look up further keys on the same thread. The
// depth counts the locks held: std::exit in the fatal path does not unwind this frame, so the
// guard never unlocks and the destructor relies on the count.
ResourceRecord *ResourceManager::FindRecordByName(std::string_view key)
{
    std::lock_guard<std::recursive_mutex> lock(m_lookupLock);
    ++m_nLookupDepth;
    ResourceRecord *pRecord = FindByHashes(RSHash(key), JSHash(key), Hash31(key));
    // Id 0 means "not found" to callers of FindIdByName, so a record stored under it is treated as
    // absent here too.
    if (pRecord != nullptr && pRecord->m_dwId == 0)
        pRecord = nullptr;
    pRecord = LoadFoundRecord(pRecord);
    --m_nLookupDepth;
    return pRecord;
}

// Answers 0 for an unknown key and, unlike FindRecordByName, does not load the record.
uint32_t ResourceManager::FindIdByName(std::string_view key)
{
    ResourceRecord *pRecord = FindByHashes(RSHash(key), JSHash(key), Hash31(key));
    return pRecord == nullptr ? 0 : pRecord->m_dwId;
}

uint32_t ResourceManager::FindImageIdByName(std::string_view name)
{
    return FindIdByName(std::string(name) + std::string(kKindImage));
}

// May read the file on first use, so a call can be slow and a failed load ends the process. An
// unknown id gives null.
void *ResourceManager::GetResource(uint32_t dwId)
{
    ResourceRecord *pRecord = FindRecord(dwId);
    return pRecord == nullptr ? nullptr : pRecord->GetObject();
}

void *ResourceManager::GetResourceByName(std::string_view key)
{
    ResourceRecord *pRecord = FindRecordByName(key);
    return pRecord == nullptr ? nullptr : pRecord->GetObject();
}

// Also null when the id belongs to a record of another kind, which has no image.
ImageRecord *ResourceManager::GetImage(uint32_t dwId)
{
    ResourceRecord *pRecord = FindRecord(dwId);
    return pRecord == nullptr ? nullptr : pRecord->m_pImage.get();
}

ImageRecord *ResourceManager::GetImageByName(std::string_view name)
{
    ResourceRecord *pRecord = FindRecordByName(std::string(name) + std::string(kKindImage));
    return pRecord == nullptr ? nullptr : pRecord->m_pImage.get();
}

// Drops the record as well as its object, so the id is free again and earlier pointers to either
// must not be used.
void ResourceManager::RemoveResource(uint32_t dwId)
{
    auto it = m_records.find(dwId);
    if (it == m_records.end())
        return;
    m_pfnReleaseObject(it->second);
    m_records.erase(it);
}

// Keeps the record registered; with ReleaseRecordObject as the release function, the next lookup
// loads the object again.
void ResourceManager::ReleaseObject(uint32_t dwId)
{
    auto it = m_records.find(dwId);
    if (it != m_records.end())
        m_pfnReleaseObject(it->second);
}

// The key is kept in the record even if no image is loaded yet, and LoadImage applies it later. An
// image already in memory is keyed at once.
void ResourceManager::SetImageColorKey(uint32_t dwId, uint32_t dwColorKey)
{
    auto it = m_records.find(dwId);
    if (it == m_records.end())
        return;
    it->second.m_dwColorKey = dwColorKey;
    if (it->second.m_pImage != nullptr && dwColorKey != kMagentaKey)
        KeyImage(*it->second.m_pImage, dwColorKey);
}

// Paths are fixed when a file is registered, so this affects only later registrations.
void ResourceManager::SetResourceDirectory(std::string gbkDirectory)
{
    m_strResourceDir = std::move(gbkDirectory);
}

// The memory comes back zeroed. A request for 0 bytes still allocates one, giving a distinct
// pointer, while its tracked size stays 0. The list entry is made first, so a failure to grow the
// list cannot leak the block.
void *ResourceManager::NewMemRes(uint32_t dwBytes, MemResReleaseFunction pfnRelease)
{
    m_trackedBlocks.push_front(TrackedBlock {});
    // One allocator for every engine block, so any of them may be freed here.
    void *pBlock = std::calloc(dwBytes == 0 ? 1 : dwBytes, 1);
    if (pBlock == nullptr) {
        WriteGameLogText(Texts().outOfMemoryLog);
        ShowModalBox(Texts().outOfMemoryBox, Texts().errorCaption, BoxIcon::Error);
        RequestQuit();
        return nullptr;
    }
    m_trackedBlocks.front() = TrackedBlock {pBlock, dwBytes, pfnRelease};
    return pBlock;
}

// Answers the size asked for at allocation. Null or a pointer that is not tracked gives 0 and
// nothing is freed.
uint32_t ResourceManager::FreeMemRes(void *pBlock)
{
    if (pBlock == nullptr)
        return 0;
    for (auto it = m_trackedBlocks.begin(); it != m_trackedBlocks.end(); ++it) {
        if (it->pBlock != pBlock)
            continue;
        // The entry is copied and removed before the release function runs, so that function no
        // longer finds the block in the list.
        TrackedBlock block = *it;
        m_trackedBlocks.erase(it);
        if (block.pfnRelease != nullptr)
            block.pfnRelease(block.pBlock);
        else
            std::free(block.pBlock);
        return block.dwBytes;
    }
    return 0;
}

uint32_t ResourceManager::GetMemResSize(const void *pBlock) const
{
    if (pBlock == nullptr)
        return 0;
    for (const TrackedBlock &block : m_trackedBlocks) {
        if (block.pBlock == pBlock)
            return block.dwBytes;
    }
    return 0;
}

// Summed in 64 bits because the 32-bit sizes together can pass 4 GiB.
uint64_t ResourceManager::GetMemResBytes() const
{
    uint64_t nBytes = 0;
    for (const TrackedBlock &block : m_trackedBlocks)
        nBytes += block.dwBytes;
    return nBytes;
}

// The vector's size is its capacity and m_nIdCount the part in use. With 10 slots filled, the
// eleventh call must grow the buffer before writing index 10.
uint32_t ResourceManager::NewId()
{
    uint32_t dwId = m_nIdCount == 0 ? kFirstNewId : m_handedOutIds[m_nIdCount - 1] + 1;
    if (m_nIdCount == m_handedOutIds.size())
        GrowBuffer(m_handedOutIds, 0);
    m_handedOutIds[m_nIdCount++] = dwId;
    return dwId;
}

// Finds only palettes that LoadPalette has already stored; it does not load one.
PaletteRecord *ResourceManager::GetPalette(std::string_view name)
{
    auto it = m_palettes.find(std::string(name));
    return it == m_palettes.end() ? nullptr : &it->second;
}

// Does not return, and callers rely on that by using their record without a further check. The
// text is copied because the format calls need a terminated string. A box text longer than the
// buffer is cut.
void ResourceManager::FatalLoadError(std::string_view gbkText)
{
    std::string text(gbkText);
    WriteGameLog(Texts().notFound.c_str(), text.c_str());
    char szBox[1024];
    std::snprintf(szBox, sizeof szBox, Texts().reinstall.c_str(), text.c_str());
    ShowModalBox(szBox, std::string(), BoxIcon::Error);
    Release();
    std::exit(0);
}

// A record that already holds its object is left alone, so repeated lookups do not read the file
// again.
bool ResourceManager::LoadByKind(ResourceRecord &record)
{
    if (record.HasObject())
        return true;
    if (record.m_dwKindTag == RSHash(kKindImage))
        return LoadImage(record);
    if (record.m_dwKindTag == RSHash(kKindScript))
        return LoadScript(record);
    if (record.m_dwKindTag == RSHash(kKindPalette))
        return LoadPalette(record);
    // The result is not checked: an unreadable raw file leaves the record without bytes but is not
    // a fatal failure.
    record.m_pBytes = ReadRaw(record.m_strPath, record);
    return true;
}

std::unique_ptr<FileBytes> ResourceManager::ReadRaw(const std::string &path, ResourceRecord &record)
{
    // With no known size, one byte more than the limit is requested. A file over 256 MiB then
    // yields 268435457 bytes and fails the check below instead of being silently cut at the limit.
    uint64_t nWanted = record.m_dwSize == 0 ? kMaxRawFileBytes + 1 : record.m_dwSize;
    std::optional<std::vector<uint8_t>> bytes = ReadFileStart(path, nWanted);
    if (!bytes || bytes->size() > kMaxRawFileBytes) {
        WriteGameLog(Texts().openFailed.c_str(), path.c_str());
        return nullptr;
    }
    // The first successful read fixes the size, and later reloads ask for just that many bytes.
    if (record.m_dwSize == 0)
        record.m_dwSize = static_cast<uint32_t>(bytes->size());
    return std::make_unique<FileBytes>(std::move(*bytes));
}

bool ResourceManager::LoadImage(ResourceRecord &record)
{
    record.m_pImage = std::make_unique<ImageRecord>();
    ImageRecord &image = *record.m_pImage;
    // These defaults must be in place before decoding, since the decoders receive the same image
    // and may change its fields.
    image.m_dwResourceId = record.m_dwId;
    image.m_dwColorKey = kMagentaKey;
    image.m_dwFlags = kImageKeyed;
    bool bLoaded = false;
    if (record.m_dwExtTag == RSHash(kExtPps)) {
        std::unique_ptr<FileBytes> pBytes = ReadRaw(record.m_strPath, record);
        bLoaded = pBytes != nullptr && LoadPps(std::move(pBytes), image) != 0;
    } else {
        std::string ext = GetFileExtLower(record.m_strPath);
        bLoaded = DecodeImageFile(record.m_strPath, ext, image);
        if (!bLoaded)
            WriteGameLog(Texts().imageFailed.c_str(), record.m_strPath.c_str());
    }
    // A half-filled image is never left behind.
    if (!bLoaded)
        record.m_pImage.reset();
    else if (record.m_dwColorKey != kMagentaKey)
        KeyImage(image, record.m_dwColorKey);
    return bLoaded;
}

// The text goes to the script host and nothing is kept in the record. Without a host the load
// fails, which callers treat as fatal, so the host must be set before a script is loaded.
bool ResourceManager::LoadScript(ResourceRecord &record)
{
    if (m_pScriptHost == nullptr)
        return false;
    std::unique_ptr<FileBytes> pBytes = ReadRaw(record.m_strPath, record);
    if (pBytes == nullptr)
        return false;
    return m_pScriptHost->LoadScripts(pBytes->text()) != -1;
}

// The palette is filed under the name it carries itself, not under the record's key; .pps images
// refer to it by that name.
bool ResourceManager::LoadPalette(ResourceRecord &record)
{
    std::unique_ptr<FileBytes> pBytes = ReadRaw(record.m_strPath, record);
    if (pBytes == nullptr)
        return false;
    PaletteRecord palette;
    if (!palette.Load(pBytes->span()))
        return false;
    // Of two palettes with the same name the first stays.
    m_palettes.try_emplace(palette.GetName(), palette);
    return true;
}

// Completes what DecodePps leaves open: a palette given only by name is looked up here. Answering
// 0 makes LoadImage discard the image, even if its pixels decoded well.
uint32_t ResourceManager::LoadPps(std::unique_ptr<FileBytes> pBytes, ImageRecord &image)
{
    if (pBytes == nullptr)
        return 0;
    std::string paletteName;
    uint32_t dwPixelBytes = DecodePps(pBytes->span(), image, paletteName);
    if (dwPixelBytes == 0 || (image.m_dwFlags & kImageNamedPalette) == 0)
        return dwPixelBytes;
    const PaletteRecord *pPalette = GetPalette(paletteName);
    if (pPalette == nullptr) {
        WriteGameLog(Texts().paletteMissing.c_str(), paletteName.c_str());
        return 0;
    }
    // A longer palette is fine, a shorter one is not: an image of 200 colours accepts a palette of
    // 256 but rejects one of 128, whose missing entries its pixels could index.
    if (pPalette->GetCount() < image.m_wPaletteCount) {
        WriteGameLog(Texts().paletteShort.c_str(), paletteName.c_str());
        return 0;
    }
    image.m_pPalette = pPalette->Colors();
    return dwPixelBytes;
}

// Repeated calls return the library already running. A library set from outside takes precedence
// over the owned one, which is created once and kept. If Init fails the flag stays clear, so a
// later call tries again.
platform::ISampleLibrary *ResourceManager::LoadBass()
{
    if (IsSoundLibraryLoaded())
        return m_pSoundLibrary;
    platform::ISampleLibrary *pLibrary = m_pSampleLibrary;
    if (pLibrary == nullptr) {
        if (!m_pOwnedSampleLibrary)
            m_pOwnedSampleLibrary = std::make_unique<platform::SampleLibrary>();
        pLibrary = m_pOwnedSampleLibrary.get();
    }
    // The library counts as present when the output opened; without it the
    // player uses the system-sound path.
    if (!pLibrary->Init())
        return nullptr;
    pLibrary->Start();
    m_pSoundLibrary = pLibrary;
    m_dwSoundLibraryFlags |= kSoundLibraryLoaded;
    return pLibrary;
}

void ResourceManager::UnloadBass()
{
    if (!IsSoundLibraryLoaded())
        return;
    m_pSoundLibrary->Stop();
    // Free drops every sample, so the cache goes with it.
    m_pSoundLibrary->Free();
    m_pSoundLibrary = nullptr;
    m_samples.clear();
    m_dwSoundLibraryFlags &= ~uint32_t {kSoundLibraryLoaded};
}

uint32_t ResourceManager::FindSample(std::string_view name) const
{
    auto it = m_samples.find(std::string(name));
    return it == m_samples.end() ? 0 : it->second;
}

// A zero handle is not stored, so a failed load can be tried again rather than being remembered.
void ResourceManager::AddSample(std::string name, uint32_t hSample)
{
    if (hSample != 0)
        m_samples.insert_or_assign(std::move(name), hSample);
}

// Does not consult the cache itself; FindSample does that. "click.wav" is tried only as a file,
// "click" only as a registered record, and "click.sound" as a file first and then as a record. The
// handle is cached under the name exactly as passed.
uint32_t ResourceManager::LoadSampleByName(std::string_view name)
{
    if (!IsSoundLibraryLoaded())
        return 0;
    std::string ext = GetFileExtLower(name);
    uint32_t hSample = 0;
    if (ext == ".wav" || ext == ".mp3" || ext == ".ogg" || ext == kKindSound)
        hSample = m_pSoundLibrary->LoadSampleFile(platform::ResolvePath(name), kSampleMaxPlaybacks);
    if (hSample == 0 && (ext.empty() || ext == kKindSound))
        hSample = LoadSampleFromRecord(GetFileBaseName(name));
    AddSample(std::string(name), hSample);
    return hSample;
}

// Uses m_pSoundLibrary without a check, so the library must be loaded, as LoadSampleByName
// ensures.
uint32_t ResourceManager::LoadSampleFromRecord(std::string_view base)
{
    ResourceRecord *pRecord = FindRecordByName(std::string(base) + std::string(kKindSound));
    // A file that could not be read leaves its record without bytes: no
    // sample, and not the fatal path, as for any raw resource.
    if (pRecord == nullptr || pRecord->m_pBytes == nullptr)
        return 0;
    uint32_t hSample = m_pSoundLibrary->LoadSample(pRecord->m_pBytes->span(), kSampleMaxPlaybacks);
    // The library decoded its own copy.
    ReleaseObject(pRecord->m_dwId);
    return hSample;
}

// A source that is already set wins over the shared engine font.
std::shared_ptr<platform::GlyphSource> ResourceManager::GetGlyphSource()
{
    // One face for the whole process: opening it reads the font file.
    static const std::shared_ptr<platform::GlyphSource> pEngineFont = std::make_shared<platform::FontGlyphSource>();
    if (m_pGlyphs == nullptr)
        m_pGlyphs = pEngineFont;
    return m_pGlyphs;
}

// Created on first use with the glyph source of that moment; a source changed later is not passed
// on from here.
ITextRenderer &ResourceManager::GetTextRenderer()
{
    if (m_pTextRenderer == nullptr)
        m_pTextRenderer = NewRegistryTextRenderer(GetGlyphSource());
    return *m_pTextRenderer;
}

}  // namespace engine
