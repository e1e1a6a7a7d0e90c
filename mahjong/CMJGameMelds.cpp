// Where melds, laid-open hands and the winning tile lie on the engine
// table, and the win effect.
#include "mahjong/CMJGame.h"

#include "engine/core/GameEntity.h"

#include <cstdlib>

namespace {

// Computes where a seat's melds, revealed hand and winning tile lie inside its table area, and
// builds the win effect from engine entities. Seats 0 and 2 run their tiles along y, seat 1 and
// the own seat along x. The tile placement methods only write coordinates into the tile record,
// and for the own seat both take their line from GetSeatMeldGeometry, so hand and melds stay
// level.
constexpr int32_t kUprightStep = 26;
constexpr int32_t kMeldLineTop = 11;
constexpr int32_t kOwnMeldLineSpace = 36;
constexpr int32_t kEffectLayer = 2;
constexpr int32_t kEffectDepth = 5000;
constexpr int32_t kParticleDepth = 5001;
constexpr int32_t kParticleSize = 20;
constexpr int32_t kParticleWaves = 5;
constexpr int32_t kParticlesPerWave = 10;
constexpr int32_t kGrowStep = 3;
constexpr int32_t kSoundWin = 29107;
constexpr uint32_t kSoundWinFlags = 0x11;
constexpr uint32_t kMagentaKey = 0xFF00FF;

}  // namespace

// The results are filled by position, so they depend on the field order of SeatMeldGeometry. Any
// seat other than 0 to 2 gets the own seat's values.
CMJGameBase::SeatMeldGeometry CMJGame::GetSeatMeldGeometry(int32_t nSeat) const
{
    // Groups hold two upright tiles and one lying sideways: 2 x 21 + 25
    // along a side seat, 2 x 26 + 33 along the top and own seats.
    const int32_t nSideStep = 2 * kLieStep + 25;
    const int32_t nRowStep = 2 * kUprightStep + kSidewaysW;
    switch (nSeat) {
    case 0:
        return {0, nSideStep, kLieStep, 25, true, false, 0, 0};
    case 1:
        return {kMeldLineTop, nRowStep, kUprightStep, kSidewaysW, false, true, 0, 0};
    case 2:
        return {GetSeatAreaDepth(2) - kSidewaysW, nSideStep, kLieStep, 25, true, true, kMeldLineTop, 7};
    default:
        return {(GetSeatAreaDepth(kOwnSeat) - kOwnMeldLineSpace) / 2, nRowStep, kUprightStep, kSidewaysW, false, false,
                0, 4};
    }
}

// Seat 0 and the own seat count back from the far end of the area, seats 1 and 2 forward from its
// start. With a step of 21, seat 0 has position 0 at nLength - 30 and position 1 at nLength - 51.
void CMJGame::PlaceRevealedTile(int32_t nSeat, MJTile &tile, int32_t nPos)
{
    const int32_t nLength = GetSeatAreaLength(nSeat);
    switch (nSeat) {
    case 0:
        tile.nX = 0;
        tile.nY = nLength - 30 - kLieStep * nPos;
        break;
    case 1:
        tile.nX = kUprightStep * nPos + 10;
        tile.nY = kMeldLineTop;
        break;
    case 2:
        tile.nX = GetSeatAreaDepth(2) - kSidewaysW;
        tile.nY = kLieStep * nPos + 19;
        break;
    default:
        tile.nX = nLength - 12 - kUprightStep * (nPos + 5);
        tile.nY = GetSeatMeldGeometry(kOwnSeat).nLine;
        break;
    }
}

void CMJGame::ShowWinningTile(int32_t nSeat, int32_t nFace)
{
    // The base goes first, so the coordinates written below are the ones that stay.
    CMJGameBase::ShowWinningTile(nSeat, nFace);
    MJTile *pTile = GetHandTile(nSeat, 0);
    if (pTile == nullptr)
        return;
    const int32_t nLength = GetSeatAreaLength(nSeat);
    switch (nSeat) {
    case 0:
        pTile->nX = 0;
        pTile->nY = nLength - 11 - kLieStep;
        break;
    case 1:
        pTile->nX = 0;
        pTile->nY = kMeldLineTop;
        break;
    case 2:
        pTile->nX = GetSeatAreaDepth(2) - kSidewaysW;
        pTile->nY = 0;
        break;
    default:
        // This is nLength - 130, while PlaceRevealedTile puts position 1 at nLength - 168: one 26
        // step plus a gap of 12.
        pTile->nX = nLength - 5 * kUprightStep;
        pTile->nY = GetSeatMeldGeometry(kOwnSeat).nLine;
        break;
    }
}

void CMJGame::PlayWinEffect(int32_t nSeat)
{
    // Results feed remainders and n below divides, so a source set in m_random must not return
    // negative values.
    const auto random = [this]() { return m_random ? m_random() : std::rand(); };
    const engine::EnginePoint at = GetSeatMarkerPosition(nSeat);
    const engine::ImageRef hu = GetFrameRef(m_imageIds[kImgHu], 0);
    // At least 1, because both are divisors in the particle scatter.
    const int32_t w = std::max(hu.nWidth, 1), h = std::max(hu.nHeight, 1);
    if (engine::GameEntity *pHu = CreateImageEntity(kEffectLayer, at.x, at.y, hu.dwResourceId, hu.nSourceX,
                                                    hu.nSourceY, w, h, "", kMagentaKey)) {
        AddTransientEntity(pHu->GetId());
        pHu->SetDepth(kEffectDepth);
        ShowEntity(pHu, 1);
        ResizeEntityTo(pHu, 1, 1, w, h, kGrowStep, kGrowStep, 0, 0, {});
        if (nSeat >= 0 && nSeat < kSeatCount) {
            // The pictures kept off it, the ready icons among them, move.
            m_winEffects[static_cast<size_t>(nSeat)] = engine::RectAround(at, w, h);
            // Needs the rectangle stored first.
            PlaceTableItems();
        }
    }
    const uint32_t dwParticles = m_imageIds[kImgParticle];
    // Wave k only picks the picture column at 20 x k; the delay depends on i alone, so the waves
    // overlap.
    for (int32_t k = 0; k < kParticleWaves; ++k) {
        for (int32_t i = 0; i < kParticlesPerWave; ++i) {
            const int32_t x = at.x + random() % w - w / 2;
            const int32_t y = at.y + random() % h - h / 2;
            const int32_t s = 1 + random() % 4;
            const int32_t n = 1 + random() % 30;
            // Shown 100 x i ms late, it starts lower and more opaque by what
            // the wait would have cost, so that it appears at its point.
            engine::GameEntity *pParticle =
                CreateImageEntity(kEffectLayer, x, y + (100 * s * i) / 30, dwParticles, kParticleSize * k, 0,
                                  kParticleSize, kParticleSize, "", kMagentaKey);
            if (pParticle == nullptr)
                continue;
            pParticle->SetDepth(kParticleDepth);
            // For i = 3, n = 10 this is 1.9; ten fade steps of 0.1 during the 300 ms wait leave
            // 0.9, the value an undelayed particle starts with.
            pParticle->SetAlpha(1.0 + (i * 10.0 / 3.0 - 1.0) / n);
            // Hidden while its move and fade already run.
            ShowEntity(pParticle, 0);
            MoveEntityBy(pParticle, 0, x, y - s * n, s, 0, {});
            ShowEntityAfter(pParticle, 1, 0, 100 * i, 0, 0, 0);
            FadeEntityTo(pParticle, 1.0 / n, 0.0, 0, 0, 0, 0, 0, 0);
            AddTransientEntity(pParticle->GetId());
        }
    }
    PlayResourceSound(kSoundWin, kSoundWinFlags);
}
