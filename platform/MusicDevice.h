#pragma once
// Background music, one track at a time, addressed by its path the way the
// system's string commands address a device: every call names the path, and a
// call for a path other than the open one does nothing. Each call stands for
// one command string: Open "open <path>", QueryLength "status <path> length",
// Play "play <path>", Rewind "seek <path> to start", Close "close <path>",
// QueryMode "status <path> mode". Results are not reported; as with the
// system's commands, a file that does not open simply never plays.
// Paths are file-system paths (UTF-8, '/'); the owner builds them.
#include "platform/SoundDevice.h"

#include <memory>
#include <string>

namespace platform {

// Answers of QueryMode.
inline constexpr const char* kMusicModePlaying = "playing";
inline constexpr const char* kMusicModeStopped = "stopped";

class IMusicDevice {
public:
    virtual ~IMusicDevice() = default;
    virtual void Open(const std::string& strPath) = 0;
    // The track's length in milliseconds as decimal text, "" when unknown.
    virtual std::string QueryLength(const std::string& strPath) = 0;
    // Plays from the current position; a track that ran to its end stays
    // there until Rewind.
    virtual void Play(const std::string& strPath) = 0;
    virtual void Rewind(const std::string& strPath) = 0;
    virtual void Close(const std::string& strPath) = 0;
    // "playing" while the track plays, "stopped" when it is open and not
    // playing, "" when nothing is open under that path (never "stopped" for a
    // file that failed to open, so its owner never tries to restart it).
    virtual std::string QueryMode(const std::string& strPath) = 0;
};

struct MusicTrack;

// The mixer's music stream. UI thread only.
class MusicDevice : public IMusicDevice {
public:
    MusicDevice();
    ~MusicDevice() override;
    MusicDevice(const MusicDevice&) = delete;
    MusicDevice& operator=(const MusicDevice&) = delete;

    void Open(const std::string& strPath) override;
    std::string QueryLength(const std::string& strPath) override;
    void Play(const std::string& strPath) override;
    void Rewind(const std::string& strPath) override;
    void Close(const std::string& strPath) override;
    std::string QueryMode(const std::string& strPath) override;

private:
    bool IsOpenUnder(const std::string& strPath) const;
    bool IsTrackPlaying(const SoundOutputGuard& output) const;

    // Opened at the first Open, so a program that never plays music never
    // touches the output.
    std::unique_ptr<SoundDeviceLease> m_pLease;
    std::unique_ptr<MusicTrack> m_pTrack;
};

}  // namespace platform
