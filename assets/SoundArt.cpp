/*
 * Makes the effects, voices and music as byte strings and saves each through the canvas. Effects
 * are plain tones. Voices and music go through RunTool, which runs an outside program and returns
 * the file it wrote; an empty string is the one sign of failure, and the callers then save a tone
 * or the raw wave instead. The three Generate methods share no state but the canvas.
 */
#include "assets/SoundArt.h"

#include "platform/WaveWriter.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>

namespace assets {

namespace {

// First and last id of each range, both included: 16 effects and 9.
constexpr uint32_t kEffectRanges[2][2] = {{29000, 29015}, {29100, 29108}};
constexpr uint32_t kRate = 22050;
constexpr int kToolTimeoutMs = 20000;

std::string AsString(const std::vector<uint8_t> &bytes) { return std::string(bytes.begin(), bytes.end()); }

// A 16-bit mono WAVE image of the samples.
std::string MakeWaveImage(const std::vector<int16_t> &samples)
{
    // Only the header of this wave is kept. Its two size fields describe the dropped samples, so
    // they are overwritten below: the data size at byte 40, and at byte 4 the file size less 8,
    // which is 36 plus the data. A tune of 88192 samples gives 176384 and 176420.
    std::vector<uint8_t> header = platform::MakeWave(1, kRate);
    std::string out(header.begin(), header.begin() + platform::kWaveHeaderBytes);
    const uint32_t nData = static_cast<uint32_t>(samples.size() * 2);
    auto put32 = [&out](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put32(4, 36 + nData);
    put32(40, nData);
    for (int16_t s : samples) {
        out.push_back(static_cast<char>(s & 0xFF));
        out.push_back(static_cast<char>((s >> 8) & 0xFF));
    }
    return out;
}

// A short tune of plucked notes, a few seconds long, that loops cleanly.
std::vector<int16_t> MakeTune(int nVariant)
{
    static const double kScale[8] = {261.6, 293.7, 329.6, 392.0, 440.0, 523.3, 587.3, 659.3};
    static const int kMelody[16] = {0, 2, 4, 5, 4, 2, 3, 1, 0, 4, 5, 7, 6, 4, 2, 0};
    // 5512 samples, about a quarter of a second, so sixteen notes last about 4 seconds.
    const uint32_t nNote = kRate / 4;
    std::vector<int16_t> samples;
    for (int n = 0; n < 16; ++n) {
        // The variant shifts each note up the scale and wraps at its end: 7 + 3 becomes 2.
        const double f = kScale[(kMelody[n] + nVariant) % 8];
        for (uint32_t i = 0; i < nNote; ++i) {
            const double t = static_cast<double>(i) / kRate;
            // Decays from 1 to about 0.22 by the note's end. The peak of 9000 is well inside 16
            // bits, so the cast below cannot overflow.
            const double env = std::exp(-6.0 * t);
            samples.push_back(static_cast<int16_t>(9000.0 * env * std::sin(2 * std::numbers::pi * f * t)));
        }
    }
    return samples;
}

std::string RunTool(const QString &program, const QStringList &args, const QString &outFile)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return {};
    QProcess process;
    process.start(program, args);
    // A failed start, a run past the timeout and a non-zero exit all give an empty result. A tool
    // still running is killed when process is destroyed.
    if (!process.waitForFinished(kToolTimeoutMs) || process.exitCode() != 0)
        return {};
    QFile file(outFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

}  // namespace

std::vector<VoiceLine> GetVoiceLines()
{
    std::vector<VoiceLine> lines = {
        {"peng0", "peng4"}, {"peng1", "peng4 le5"}, {"gang0", "gang4"}, {"gang1", "gang4 le5"},
        {"gang2", "an4 gang4"}, {"chi0", "chi1"}, {"chi1", "chi1 le5"}, {"hu0", "hu2 le5"},
        {"hu1", "hu2"}, {"hua0", "bu3 hua1"}, {"hua1", "hua1"}, {"liuju", "liu2 ju2"}, {"zimo", "zi4 mo1"}};
    const char *const kNumbers[9] = {"yi1", "er4", "san1", "si4", "wu3", "liu4", "qi1", "ba1", "jiu3"};
    const char *const kSuits[3] = {"wan4", "tiao2", "tong3"};
    // File numbers are suit * 10 + value, so 13 is the three of the second suit; 10, 20 and 30
    // stay unused.
    for (int s = 0; s < 3; ++s) {
        for (int v = 1; v <= 9; ++v)
            lines.push_back({std::to_string(s * 10 + v), std::string(kNumbers[v - 1]) + " " + kSuits[s]});
    }
    const char *const kHonours[7] = {"dong1 feng1", "nan2 feng1", "xi1 feng1", "bei3 feng1", "hong2 zhong1",
                                     "fa1 cai2", "bai2 ban3"};
    for (int i = 0; i < 7; ++i)
        lines.push_back({std::to_string(31 + i), kHonours[i]});
    const char *const kFlowers[8] = {"chun1", "xia4", "qiu1", "dong1", "mei2", "lan2", "zhu2", "ju2"};
    for (int i = 0; i < 8; ++i)
        lines.push_back({std::to_string(41 + i), kFlowers[i]});
    return lines;
}

void SoundArt::GenerateEffects()
{
    for (const auto &range : kEffectRanges) {
        // The pitch restarts with each range: 29000 and 29100 both sound at 400 Hz, and 29015 at
        // 1000 Hz.
        for (uint32_t id = range[0]; id <= range[1]; ++id) {
            // Short enough for the plays that block the UI thread.
            const double dFrequency = 400.0 + 40.0 * (id % 100);
            m_canvas.SaveBytes("res/sound/" + std::to_string(id) + ".wav",
                               AsString(platform::MakeWave(120, kRate, dFrequency)));
        }
    }
}

std::string SoundArt::Speak(const std::string &strPinyin, int nPitch)
{
    // The folder is removed when this returns, by which time RunTool has read the file into
    // memory.
    QTemporaryDir dir;
    const QString out = dir.filePath("v.wav");
    return RunTool("espeak-ng",
                   {"-v", "cmn-latn-pinyin", "-p", QString::number(nPitch), "-s", "170", "-w", out,
                    QString::fromStdString(strPinyin)},
                   out);
}

void SoundArt::GenerateVoices()
{
    const std::vector<VoiceLine> lines = GetVoiceLines();
    // The gender digit picks the pitch; both dialect folders share a voice.
    for (int nGender = 0; nGender < 2; ++nGender) {
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string wave = Speak(lines[i].strPinyin, nGender == 0 ? 70 : 35);
            // The fallback pitch rises 10 Hz a line from 300, so reordering GetVoiceLines changes
            // the tones.
            if (wave.empty())
                wave = AsString(platform::MakeWave(200, kRate, 300.0 + 10.0 * static_cast<double>(i)));
            for (int nDialect = 0; nDialect < 2; ++nDialect) {
                m_canvas.SaveBytes("sound/" + std::to_string(nGender) + std::to_string(nDialect) + "/" +
                                       lines[i].strFile + ".wav",
                                   wave);
            }
        }
    }
}

std::string SoundArt::EncodeMp3(const std::string &wave)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in.wav"), out = dir.filePath("out.mp3");
    QFile file(in);
    if (!file.open(QIODevice::WriteOnly) || file.write(wave.data(), static_cast<qint64>(wave.size())) < 0)
        return {};
    // Closing flushes buffered samples, so that lame finds the whole file.
    file.close();
    return RunTool("lame", {"--quiet", "-m", "m", "-b", "32", in, out}, out);
}

void SoundArt::GenerateMusic(const std::string &strStyle)
{
    // Only the exact name Classic gets the unshifted tune; other styles start three scale steps
    // higher.
    const std::string wave = MakeWaveImage(MakeTune(strStyle == "Classic" ? 0 : 3));
    std::string mp3 = EncodeMp3(wave);
    m_canvas.SaveBytes("sound/" + strStyle + "/default.mp3", mp3.empty() ? wave : mp3);
}

}  // namespace assets
