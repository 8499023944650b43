#include "PrivateHome.h"
#include "SanitizerOptions.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Widget tests run offscreen with a QApplication, in test mode so settings never touch the user's own.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const Pallesk::Testing::PrivateHome home;
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
