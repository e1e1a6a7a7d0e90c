/*
 * Turns Qt's keys, modifiers and buttons into the Windows-style codes and flag words the widget
 * hands to its driver, and cursor ids into Qt shapes. The functions keep no state: they work from
 * their arguments and two constant tables. A key tries the keypad mapping first, then the ranges
 * where its code can be computed, and last the table. A result of 0 means the key has no code, and
 * the widget then forwards nothing to the driver.
 */
#include "engine/qt/HostKeyMap.h"

#include "engine/core/GameHostWindow.h"

#include <iterator>

namespace engine {

namespace {

struct KeyCode {
    int nQtKey;
    uint32_t dwVirtualKey;
};

// Keys whose code differs from Qt's. Shifted symbols give the code of the
// key they are on, as the Windows key messages do.
constexpr KeyCode kKeyCodes[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},       {Qt::Key_Backtab, 0x09},   {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},     {Qt::Key_Shift, 0x10},     {Qt::Key_Control, 0x11},   {Qt::Key_Alt, 0x12},
    {Qt::Key_Pause, 0x13},     {Qt::Key_CapsLock, 0x14},  {Qt::Key_Escape, 0x1B},    {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},    {Qt::Key_PageDown, 0x22},  {Qt::Key_End, 0x23},       {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},      {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},     {Qt::Key_Down, 0x28},
    {Qt::Key_Print, 0x2C},     {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},    {Qt::Key_Meta, 0x5B},
    {Qt::Key_Menu, 0x5D},      {Qt::Key_NumLock, 0x90},   {Qt::Key_ScrollLock, 0x91}, {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Colon, 0xBA},     {Qt::Key_Equal, 0xBB},     {Qt::Key_Plus, 0xBB},      {Qt::Key_Comma, 0xBC},
    {Qt::Key_Less, 0xBC},      {Qt::Key_Minus, 0xBD},     {Qt::Key_Underscore, 0xBD}, {Qt::Key_Period, 0xBE},
    {Qt::Key_Greater, 0xBE},   {Qt::Key_Slash, 0xBF},     {Qt::Key_Question, 0xBF},  {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_AsciiTilde, 0xC0}, {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_BraceLeft, 0xDB}, {Qt::Key_Backslash, 0xDC},
    {Qt::Key_Bar, 0xDC},       {Qt::Key_BracketRight, 0xDD}, {Qt::Key_BraceRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_QuoteDbl, 0xDE},  {Qt::Key_Exclam, '1'},     {Qt::Key_At, '2'},         {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},     {Qt::Key_Percent, '5'},    {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},   {Qt::Key_ParenLeft, '9'},  {Qt::Key_ParenRight, '0'},
};

// On the keypad: digits 0x60-0x69 and the operators.
uint32_t TranslateKeypadKey(int nKey)
{
    // Qt's digit keys are consecutive, so Key_7 gives 0x60 + 7 = 0x67.
    if (nKey >= Qt::Key_0 && nKey <= Qt::Key_9)
        return 0x60 + static_cast<uint32_t>(nKey - Qt::Key_0);
    switch (nKey) {
    case Qt::Key_Asterisk:
        return 0x6A;
    case Qt::Key_Plus:
        return 0x6B;
    case Qt::Key_Minus:
        return 0x6D;
    case Qt::Key_Period:
        return 0x6E;
    case Qt::Key_Slash:
        return 0x6F;
    default:
        // Sends the caller on to the general mapping, so the keypad's Enter still becomes 0x0D.
        return 0;
    }
}

struct CursorShape {
    uint32_t dwCursorId;
    Qt::CursorShape eShape;
};

// Searched from the front by TranslateCursorId; an id without an entry shows as the arrow.
constexpr CursorShape kCursorShapes[] = {
    {kCursorArrow, Qt::ArrowCursor},    {kCursorIBeam, Qt::IBeamCursor},       {kCursorWait, Qt::WaitCursor},
    {kCursorCross, Qt::CrossCursor},    {32516, Qt::UpArrowCursor},            {32642, Qt::SizeFDiagCursor},
    {32643, Qt::SizeBDiagCursor},       {32644, Qt::SizeHorCursor},            {32645, Qt::SizeVerCursor},
    {kCursorSizeAll, Qt::SizeAllCursor}, {kCursorNo, Qt::ForbiddenCursor},     {kCursorHand, Qt::PointingHandCursor},
    {32650, Qt::BusyCursor},            {32651, Qt::WhatsThisCursor},
};

}  // namespace

uint32_t TranslateQtKey(int nKey, Qt::KeyboardModifiers modifiers)
{
    // Has to come before the digit range below: keypad 5 would otherwise give '5' (0x35) instead
    // of 0x65.
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        if (uint32_t dwCode = TranslateKeypadKey(nKey))
            return dwCode;
    }
    // Qt gives these keys their ASCII values, which are the virtual-key codes too: Key_A is 0x41
    // for either case of the letter.
    if ((nKey >= Qt::Key_A && nKey <= Qt::Key_Z) || (nKey >= Qt::Key_0 && nKey <= Qt::Key_9))
        return static_cast<uint32_t>(nKey);
    // Function keys are consecutive on both sides, so F5 gives 0x70 + 4 = 0x74.
    if (nKey >= Qt::Key_F1 && nKey <= Qt::Key_F24)
        return 0x70 + static_cast<uint32_t>(nKey - Qt::Key_F1);
    for (const KeyCode &code : kKeyCodes) {
        if (code.nQtKey == nKey)
            return code.dwVirtualKey;
    }
    return 0;
}

// Laid out like the lParam of a Windows key message: a repeat count of 1 in the low word, bit 30
// when the key was already down, bit 31 for a release. A first press gives 0x00000001, an
// auto-repeat 0x40000001 and a release 0xC0000001.
uint32_t MakeKeyFlags(bool bAutoRepeat, bool bRelease)
{
    uint32_t dwFlags = 1;
    // A key being released was down before, so a release sets this bit as well.
    if (bAutoRepeat || bRelease)
        dwFlags |= 1u << 30;
    if (bRelease)
        dwFlags |= 1u << 31;
    return dwFlags;
}

// The bits are those of the Windows mouse messages: the left button held with Shift gives 0x01 |
// 0x04 = 0x05. Qt's buttons() leaves out the button just released, so a release event's flags
// don't contain its own button.
uint32_t MakeMouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    uint32_t dwFlags = 0;
    if (buttons.testFlag(Qt::LeftButton))
        dwFlags |= 0x01;
    if (buttons.testFlag(Qt::RightButton))
        dwFlags |= 0x02;
    if (modifiers.testFlag(Qt::ShiftModifier))
        dwFlags |= 0x04;
    if (modifiers.testFlag(Qt::ControlModifier))
        dwFlags |= 0x08;
    if (buttons.testFlag(Qt::MiddleButton))
        dwFlags |= 0x10;
    return dwFlags;
}

Qt::CursorShape TranslateCursorId(uint32_t dwCursorId)
{
    for (const CursorShape &shape : kCursorShapes) {
        if (shape.dwCursorId == dwCursorId)
            return shape.eShape;
    }
    return Qt::ArrowCursor;
}

}  // namespace engine
