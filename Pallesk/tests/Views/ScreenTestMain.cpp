#include "SanitizerOptions.h"
#include "ViewsTestFixtures.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

// Screen tests run on a private X server of their own (Xvfb) with the xcb platform, so what they draw is
// what a desktop session would show. Listing the tests needs no server.
int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    std::unique_ptr<Pallesk::Testing::VirtualDisplay> display;
    if (!listing)
        display = std::make_unique<Pallesk::Testing::VirtualDisplay>();
    if (display && display->isRunning()) {
        qputenv("DISPLAY", display->name());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("PALLESK_NO_SCREEN", "1");
    }
    QStandardPaths::setTestModeEnabled(true);
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
