#pragma once
// The host's keyboard and mouse in the engine's terms: Qt keys as the
// Windows virtual-key codes the engine and game compare against, the key
// message flags word, the mouse key-state flags, and the system cursor ids
// as Qt cursor shapes.
#include <Qt>
#include <cstdint>

namespace engine {

// 0 for a key the engine has no code for.
uint32_t TranslateQtKey(int nKey, Qt::KeyboardModifiers modifiers);
// Repeat count 1; bit 30 the key was down before (auto-repeat, and every
// key-up); bit 31 a release.
uint32_t MakeKeyFlags(bool bAutoRepeat, bool bRelease);
// MK_LBUTTON 1, MK_RBUTTON 2, MK_SHIFT 4, MK_CONTROL 8, MK_MBUTTON 0x10.
uint32_t MakeMouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
Qt::CursorShape TranslateCursorId(uint32_t dwCursorId);

}  // namespace engine
