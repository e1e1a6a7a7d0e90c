#pragma once
// BUTTONFRAME: a horizontal bar drawn from three image pieces (a left end, one
// middle piece per slot, a right end) carrying a fixed number of button
// slots. Controls placed into the slots follow the bar (they are linked to
// it); with hover tracking the bar fades in while the pointer is over it and
// out when it leaves, enabling and disabling its buttons. The frame entity
// and the pieces belong to the object manager and go with the frame's
// control; slots name their controls by id, so a control deleted elsewhere
// reads as an empty slot. UI thread only.
#include "engine/core/AdvancedButton.h"
#include "engine/core/ControlObject.h"
#include "engine/core/PlaneEntity.h"

#include <cstdint>
#include <vector>

namespace engine {

class GameBase;
struct InputState;

// Caller-owned: pPieces points at three image rectangles in a row, the left
// end, the right end and the middle piece.
struct ButtonFrameLook {
    const ImageRef *pPieces = nullptr;
};

struct ButtonSlot {
    int32_t nOffsetX = 0;  // the button's centre from the frame's centre
    int32_t nOffsetY = 0;
    int32_t nWidth = 0;    // requested size; both 0 keep the button's own
    int32_t nHeight = 0;
    uint32_t dwControlId = 0;
};

enum ButtonFrameStyle : uint32_t {
    kFrameHoverFade = 1,  // enter and leave (2, 3) fade the bar
    kFrameSyncOn14 = 2,   // message 14 enables the buttons while hovered
};

// Link of pieces and buttons to the bar: deleted with it, and moves, depth,
// size, refresh, opacity, visibility and rotation follow it.
constexpr uint32_t kFramePieceLink = 0x1806F;

class BUTTONFRAME : public ControlObject {
public:
    using ControlObject::SetEvent;

    // The facade whose animation requests fade the bar (not owned).
    void SetGame(GameBase *pGame) { m_pGame = pGame; }

    uint32_t Setup(int32_t nCount, const ButtonFrameLook *pLook, uint32_t dwStyle);
    void SetStyle(uint32_t dwBits) { m_dwStyle |= dwBits; }
    uint32_t GetStyle() const { return m_dwStyle; }
    // Binds a code on the frame's own control; 0 before Setup.
    int32_t SetEvent(uint32_t dwCode, int32_t nCommand, uint32_t dwTarget);
    // Dropped buttons, or -1 when neither count nor look changes (and for a
    // count below -1, which is refused).
    int32_t SetButtonCount(int32_t nCount, const ButtonFrameLook *pLook, uint32_t nMode);

    virtual void BuildPieces();
    virtual void LayoutPieces();
    virtual int32_t PlaceButtons();
    // The control previously in the slot, or null; a control without a
    // bound entity is refused (null, nothing changes).
    virtual GameControl *OnButton(int32_t nIndex, GameControl *pControl);
    virtual GameControl *OffButton(int32_t nIndex);
    GameControl *GetButton(int32_t nIndex);

    uint32_t HandleMessage(const EngineMessage &message) override;
    void Uninit() override;

    int32_t GetWidth() const;
    int32_t GetHeight() const;
    GameEntity *GetFrameEntity() const;
    uint32_t GetFrameEntityId() const { return m_dwFrameEntity; }
    int32_t GetSlotCount() const { return m_nSlotCount; }
    const ButtonSlot *GetSlot(int32_t nIndex) const;
    uint32_t GetPieceId(int32_t nIndex) const;
    uint32_t IsHovered() const { return m_bHovered; }
    uint32_t IsSetUp() const { return m_bSetUp; }

    uint32_t OnEnter(const InputState &state);
    uint32_t OnLeave(const InputState &state);
    void Fade(double dStep, double dTarget);
    void SyncButtons(uint32_t bShow);

private:
    bool IsSlotIndexValid(int32_t nIndex, const char8_t *pszError) const;
    uint32_t CreatePiece(const ImageRef &ref, int32_t nDepth);
    void ClearPieces();
    void ResetButtonMattes();
    void CancelFades();
    void StartFade(double dStep, double dTarget, uint32_t dwCommand);

    uint32_t m_dwFrameEntity = 0;
    int32_t m_nSlotCount = 0;
    std::vector<ButtonSlot> m_slots;
    std::vector<uint32_t> m_pieces;  // entity ids: left, right, then one middle per slot
    uint32_t m_bSetUp = 0;
    uint32_t m_dwStyle = 0;
    const ButtonFrameLook *m_pLook = nullptr;
    uint32_t m_bHovered = 0;
    GameBase *m_pGame = nullptr;
};

// Matte of a button's face (image or plane kind), as the blitter reads it.
void SetButtonMatte(GameEntity &entity, uint32_t dwMatte);

}  // namespace engine
