#pragma once
// What the waiting dialog asks of the application.
#include <string>
#include <string_view>

#include "platform/qt/SystemColors.h"

class ICommDlgApp {
public:
    virtual ~ICommDlgApp() = default;
    // [SKIN] Path of the game's ini: the skin's ini file as the system names
    // it (GBK, '\\' separators); empty when none is set.
    virtual std::string GetSkinPath() = 0;
    // "R G B", three blank-separated decimal numbers, to a COLORREF;
    // crDefault for an empty text.
    virtual platform::COLORREF ParseRgbString(std::string_view text, platform::COLORREF crDefault) = 0;
};
