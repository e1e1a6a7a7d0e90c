#pragma once
// The engine's one registry of resources. Files are registered under a name
// and a kind (".imge", ".script", ".quad" or anything else for raw bytes),
// get a 32-bit id from three hashes of name + kind, and are loaded on first
// use. It also hands out tracked memory blocks (the only allocator for engine
// blocks), unique ids, and keeps the named ".quad" palettes.
//
// A resource that cannot be loaded is fatal: the user is told to download the
// game again and the process ends with exit code 0. Used on the UI thread;
// only the lookup by key takes a lock.
#include "engine/resource/EngineFiles.h"
#include "engine/resource/PaletteRecord.h"
#include "engine/resource/ResourceRecord.h"
#include "engine/resource/ScriptLoader.h"
#include "platform/GlyphSource.h"
#include "platform/SampleLibrary.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ITextRenderer;

// The registry's text renderer over the glyphs; defined in the render folder,
// which the registry does not include.
std::shared_ptr<ITextRenderer> NewRegistryTextRenderer(std::shared_ptr<platform::GlyphSource> pGlyphs);

// Frees a tracked block (and whatever it holds); std::free when none is given.
using MemResReleaseFunction = void (*)(void *);

// First id NewId hands out after construction and after the last release.
constexpr uint32_t kFirstNewId = 19840323;
// Registration mode that opens resource directory + path, lower-cased.
constexpr int kRegisterInResourceDirectory = 1;

// Bits of the sound library flags.
enum SoundLibraryFlags : uint32_t {
    kSoundLibraryLoaded = 1,
    // The older entry-point set plays at a given volume, frequency and pan.
    // The mixer offers the newer behaviour only (full volume), so this bit
    // is never set here.
    kSoundLibraryOlderSet = 2,
};

// Each sample plays on at most this many channels at once; a further play
// restarts the one started earliest.
constexpr uint32_t kSampleMaxPlaybacks = 3;

class ResourceManager {
public:
    static ResourceManager &GetInstance();

    // Tests make their own registries; the program uses GetInstance.
    ResourceManager();
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager &) = delete;
    ResourceManager &operator=(const ResourceManager &) = delete;

    void AddRef();
    // Above one user only counts down; otherwise unloads everything.
    void Release();

    // name: none takes the file's base name. Returns the id; a failed load
    // now, or ids taken in all three rotations, end the program.
    uint32_t RegisterFile(std::string_view path, std::optional<std::string_view> name, std::string_view kind,
                          bool bLoadNow, int nMode);

    void *GetResource(uint32_t dwId);
    void *GetResourceByName(std::string_view key);
    ImageRecord *GetImage(uint32_t dwId);
    ImageRecord *GetImageByName(std::string_view name);
    // The id registered for name + ".imge", or 0; loads nothing, no lock.
    uint32_t FindImageIdByName(std::string_view name);
    uint32_t FindIdByName(std::string_view key);
    ResourceRecord *FindRecord(uint32_t dwId);
    ResourceRecord *FindRecordByName(std::string_view key);
    void RemoveResource(uint32_t dwId);
    // Keeps the record; the next lookup loads the object again.
    void ReleaseObject(uint32_t dwId);
    // The colour (COLORREF) an image keys out: now when it is loaded, else
    // when it loads; kept for every later load.
    void SetImageColorKey(uint32_t dwId, uint32_t dwColorKey);
    // The caller includes the trailing separator.
    void SetResourceDirectory(std::string gbkDirectory);
    const std::string &GetResourceDirectory() const { return m_strResourceDir; }

    // A zero-filled tracked block, or none when memory is exhausted (the
    // user is told and the program asked to quit).
    void *NewMemRes(uint32_t dwBytes, MemResReleaseFunction pfnRelease = nullptr);
    // Frees a tracked block and answers its size; a pointer this registry
    // did not hand out is left alone and answers 0.
    uint32_t FreeMemRes(void *pBlock);
    // Size of a block this registry handed out and has not freed; 0 for any
    // other pointer, so a word that may hold a block can be checked first.
    uint32_t GetMemResSize(const void *pBlock) const;
    uint64_t GetMemResBytes() const;

    uint32_t NewId();

    PaletteRecord *GetPalette(std::string_view name);
    size_t GetPaletteCount() const { return m_palettes.size(); }
    // The registry holds no named cursors.
    void *GetCursor(std::string_view) { return nullptr; }

    void SetScriptHost(IScriptLoader *pHost) { m_pScriptHost = pHost; }
    IScriptLoader *GetScriptHost() const { return m_pScriptHost; }

    // The glyphs every text renderer of the engine draws with: the process's
    // FreeType face unless a source was installed (tests install a fixed one).
    void SetGlyphSource(std::shared_ptr<platform::GlyphSource> pGlyphs) { m_pGlyphs = std::move(pGlyphs); }
    std::shared_ptr<platform::GlyphSource> GetGlyphSource();
    // The shared text renderer that planes and the facade's text use; made
    // over GetGlyphSource on first use.
    ITextRenderer &GetTextRenderer();

    [[noreturn]] void FatalLoadError(std::string_view gbkText);

    // Loading by kind; each answers success. LoadByKind succeeds at once when
    // the record holds its object, and for raw kinds even when the read
    // failed (the lookup then answers none).
    bool LoadByKind(ResourceRecord &record);
    std::unique_ptr<FileBytes> ReadRaw(const std::string &path, ResourceRecord &record);
    bool LoadImage(ResourceRecord &record);
    bool LoadScript(ResourceRecord &record);
    bool LoadPalette(ResourceRecord &record);
    // Decodes ".pps" bytes and resolves a named palette; pixel bytes or 0.
    uint32_t LoadPps(std::unique_ptr<FileBytes> pBytes, ImageRecord &image);

    // The optional sound library. LoadBass starts it and answers it, or none
    // when it is absent (the output did not open); the registry's last
    // release unloads it, and until the next LoadBass nothing is called on
    // it. SetSampleLibrary installs a stand-in (not owned; nullptr goes back
    // to the mixer's own library); call it while the library is unloaded.
    void SetSampleLibrary(platform::ISampleLibrary *pLibrary) { m_pSampleLibrary = pLibrary; }
    platform::ISampleLibrary *LoadBass();
    void UnloadBass();
    bool IsSoundLibraryLoaded() const { return (m_dwSoundLibraryFlags & kSoundLibraryLoaded) != 0; }
    platform::ISampleLibrary *GetSoundLibrary() const { return m_pSoundLibrary; }
    uint32_t GetSoundLibraryFlags() const { return m_dwSoundLibraryFlags; }
    // The sample cache: names as given (GBK) to non-zero sample handles.
    uint32_t FindSample(std::string_view name) const;
    void AddSample(std::string name, uint32_t hSample);
    size_t GetSampleCount() const { return m_samples.size(); }
    // Loads a sound file, or the registered base + ".sound" resource, as a
    // sample and caches a non-zero result under name; 0 when the library is
    // unloaded, the extension is not a sound's or nothing loads.
    uint32_t LoadSampleByName(std::string_view name);

    // Registration with given hashes, so tests can reach the rotations and
    // the three-way collision without searching for colliding names.
    uint32_t AddRecordWithHashes(uint32_t dwR, uint32_t dwJ, uint32_t dwT, ResourceRecord record);
    size_t GetRecordCount() const { return m_records.size(); }

private:
    struct TrackedBlock {
        void *pBlock = nullptr;
        uint32_t dwBytes = 0;
        MemResReleaseFunction pfnRelease = nullptr;
    };

    ResourceRecord *FindByHashes(uint32_t dwR, uint32_t dwJ, uint32_t dwT);
    ResourceRecord *LoadFoundRecord(ResourceRecord *pRecord);
    void FreeTrackedBlocks();
    void UnloadAll();
    uint32_t LoadSampleFromRecord(std::string_view base);

    std::map<uint32_t, ResourceRecord> m_records;
    std::list<TrackedBlock> m_trackedBlocks;
    // Registry palettes must stay put: images point at their colours.
    std::map<std::string, PaletteRecord> m_palettes;
    std::vector<uint32_t> m_handedOutIds;  // its size is the capacity
    size_t m_nIdCount = 0;
    std::string m_strResourceDir;
    IScriptLoader *m_pScriptHost = nullptr;
    int m_nUsers = 0;
    std::recursive_mutex m_lookupLock;
    // How deep the lookup by key holds m_lookupLock: the fatal path may end
    // the process inside a lookup, and the destructor must unlock first.
    int m_nLookupDepth = 0;
    void (*m_pfnReleaseObject)(ResourceRecord &) = ReleaseRecordObject;
    platform::ISampleLibrary *m_pSampleLibrary = nullptr;  // installed, not owned
    std::unique_ptr<platform::SampleLibrary> m_pOwnedSampleLibrary;
    platform::ISampleLibrary *m_pSoundLibrary = nullptr;   // while loaded
    uint32_t m_dwSoundLibraryFlags = 0;
    std::map<std::string, uint32_t> m_samples;
    std::shared_ptr<platform::GlyphSource> m_pGlyphs;
    std::shared_ptr<ITextRenderer> m_pTextRenderer;
};

}  // namespace engine
