#pragma once
// The table's tip button: the engine's push button that also tells the game
// when the pointer rests on it, so the game can show the button's tip on the
// note board (210053 with the tip text) and hide it again when the pointer
// moves on (210054). Everything else is the push button's own handling.
// Owned by the engine core once registered. UI thread only.
#include "engine/core/AdvancedButton.h"

#include <cstdint>
#include <string>
#include <string_view>

class CMJTipButton : public engine::ADVANCEDBUTTON {
public:
    static constexpr uint32_t kCmdShowTip = 210053;
    static constexpr uint32_t kCmdHideTip = 210054;

    // The push button's events, and the hover and the move after it.
    void Init() override;
    void Uninit() override;
    uint32_t HandleMessage(const engine::EngineMessage &message) override;

    // Kept in a tracked block of the button's own, which every tip message
    // lends to the game; needs the core.
    void SetTipText(std::string_view gbkText);
    std::string GetTipText() const;
    void SetFontSize(int32_t nSize) { m_nFontSize = nSize; }
    int32_t GetFontSize() const { return m_nFontSize; }

private:
    void PostTip();
    void FreeTip();

    void *m_pTip = nullptr;
    int32_t m_nFontSize = 0;
};
