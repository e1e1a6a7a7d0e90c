#pragma once
// The program's sounds: the built-in effects res/sound/<id>.wav, the four
// voice folders sound/<gender><dialect>/ spoken by espeak-ng's Mandarin
// pinyin voice, and each style's background music sound/<style>/default.mp3
// encoded by lame. Without those tools the voices fall back to tones and the
// music to a WAVE image under the same name, so a machine without them
// still gets a complete tree.
#include "assets/AssetCanvas.h"

#include <string>
#include <vector>

namespace assets {

struct VoiceLine {
    std::string strFile;   // without ".wav"
    std::string strPinyin;
};
// Every voice file a folder holds: the action calls and the tile names.
std::vector<VoiceLine> GetVoiceLines();

class SoundArt {
public:
    explicit SoundArt(AssetCanvas &canvas) : m_canvas(canvas) {}
    void GenerateEffects();
    void GenerateVoices();
    void GenerateMusic(const std::string &strStyle);

private:
    // The tool's output, or empty when it could not run.
    std::string Speak(const std::string &strPinyin, int nPitch);
    std::string EncodeMp3(const std::string &wave);

    AssetCanvas &m_canvas;
};

}  // namespace assets
