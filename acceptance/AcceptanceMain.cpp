// The suite's main. Each run of the program gets a 1280x1024 display of its
// own, on which its scenarios start their tables: under ctest, which runs
// each scenario as a program of its own, the scenarios then run beside each
// other and beside the rest of the tests, none reading another's windows.
// MJ_ACCEPTANCE_DISPLAY names a display to use instead (":0" to watch).
#include <gtest/gtest.h>

#include <QSize>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "PrivateDisplay.h"

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<PrivateDisplay> pDisplay;
    const char *pChosen = std::getenv("MJ_ACCEPTANCE_DISPLAY");
    if (pChosen != nullptr && *pChosen != '\0') {
        setenv("DISPLAY", pChosen, 1);
    } else if (!testing::GTEST_FLAG(list_tests)) {
        pDisplay = std::make_unique<PrivateDisplay>(QSize(1280, 1024));
        if (pDisplay->Get().empty()) {
            std::fprintf(stderr, "the suite's Xvfb did not start\n");
            return 1;
        }
        setenv("DISPLAY", pDisplay->Get().c_str(), 1);
    }
    return RUN_ALL_TESTS();
}
