#pragma once
// Fails a test that leaves a top-level widget or an installed translator
// behind, and removes what it left, so that the next test of the process
// (and the next round of --gtest_repeat) starts from what this one found.
// The Qt test main installs one for every test; a test owns what it makes
// (on the stack, in a std::unique_ptr, as a child of a widget it deletes)
// and removes the translators it installs (InstallToolkitTranslation's
// guard does).
//
// A widget counts when it is a window (QApplication::topLevelWidgets) made
// during the test and still there once the test's deleteLater() calls have
// run; a translator when the application owns it (the usual
// new QTranslator(qApp)) and it is still installed.
#include <QPointer>
#include <QTranslator>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace platform::testing {

class TestLeftoverListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo &) override { NoteWhatIsThere(); }
    void OnTestEnd(const ::testing::TestInfo &) override { RemoveLeftovers(); }

    // What exists now is not the test's to remove.
    void NoteWhatIsThere();
    // Reports (as a failure of the current test) and removes every window
    // and installed translator made since NoteWhatIsThere; how many.
    int RemoveLeftovers();

private:
    int RemoveLeftoverWidgets();
    int RemoveLeftoverTranslators();

    std::vector<QPointer<QWidget>> m_knownWidgets;
    std::vector<QPointer<QTranslator>> m_knownTranslators;
};

}  // namespace platform::testing
