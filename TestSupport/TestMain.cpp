#include "PrivateHome.h"
#include "SanitizerOptions.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Tests run with their own QCoreApplication and in test mode, so settings and data folders never touch the
// user's own.
int main(int argc, char** argv)
{
    const Pallesk::Testing::PrivateHome home;
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
