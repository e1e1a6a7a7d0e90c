#pragma once
// The waiting dialog's application services for tests: a skin path the test
// sets, and a plain reading of "R G B" that falls back on the default for
// anything else.
#include "net/ICommDlgApp.h"

class FakeCommDlgApp : public ICommDlgApp {
public:
    std::string GetSkinPath() override { return m_strSkinPath; }
    platform::COLORREF ParseRgbString(std::string_view text, platform::COLORREF crDefault) override;

    std::string m_strSkinPath;
};
