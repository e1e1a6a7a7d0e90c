/*
 * Resamples 16-bit audio to stereo by stepping a fixed-point position through the source frames.
 * Start sets the position and the step, and Fill carries the position on from call to call, so
 * consecutive slices join up.
 */
#include "platform/SampleAudio.h"

namespace platform {
namespace {

constexpr int kFractionBits = 32;
constexpr uint64_t kFractionMask = (uint64_t { 1 } << kFractionBits) - 1;

}  // namespace

uint64_t GetOutputFrames(const SampleAudio& audio, uint32_t dwOutputRate)
{
    if (audio.dwRate == 0)
        return 0;
    const uint64_t qwFrames = audio.GetFrames();
    // Adding the divisor less one rounds up: 100 frames at 44,100 Hz last 109 frames at 48,000 Hz,
    // not 108.
    return (qwFrames * dwOutputRate + audio.dwRate - 1) / audio.dwRate;
}

void SamplePlayhead::Start(const SampleAudio* pAudio, uint32_t dwOutputRate)
{
    m_pAudio = pAudio;
    m_qwPosition = 0;
    // 22,050 Hz into 44,100 Hz gives a step of 2^31, half a source frame for each output frame.
    m_qwStep = pAudio != nullptr && dwOutputRate != 0
        ? (uint64_t { pAudio->dwRate } << kFractionBits) / dwOutputRate
        : 0;
}

int16_t SamplePlayhead::GetSample(size_t nFrame, uint32_t dwSide) const
{
    const uint32_t dwChannel = m_pAudio->dwChannels == 1 ? 0 : dwSide;
    return m_pAudio->vecSamples[nFrame * m_pAudio->dwChannels + dwChannel];
}

void SamplePlayhead::Fill(int16_t* pOut, size_t nFrames)
{
    const size_t nSourceFrames = m_pAudio != nullptr ? m_pAudio->GetFrames() : 0;
    for (size_t n = 0; n < nFrames; ++n, m_qwPosition += m_qwStep) {
        const uint64_t qwFrame = m_qwPosition >> kFractionBits;
        // A zero step, as with no audio or no output rate, gives silence instead of one frame held
        // for ever.
        if (m_qwStep == 0 || qwFrame >= nSourceFrames) {
            pOut[2 * n] = pOut[2 * n + 1] = 0;
            continue;
        }
        // The last frame holds its value to the end.
        const size_t nNext = qwFrame + 1 < nSourceFrames ? qwFrame + 1 : qwFrame;
        const int64_t nFraction = static_cast<int64_t>(m_qwPosition & kFractionMask);
        for (uint32_t dwSide = 0; dwSide < 2; ++dwSide) {
            const int64_t nFrom = GetSample(qwFrame, dwSide);
            const int64_t nTo = GetSample(nNext, dwSide);
            // Halfway from 100 to 200 this gives 150; the product can pass 32 bits, hence the
            // 64-bit operands.
            pOut[2 * n + dwSide] = static_cast<int16_t>(nFrom + (((nTo - nFrom) * nFraction) >> kFractionBits));
        }
    }
}

}  // namespace platform
