// The Connect to Server sheet offscreen: the rows and checks every kind shares. Each kind's form and
// connecting through the sheet are tested beside its kind (Pallesk/tests/ServerKinds/<Kind>).
#include "ConnectToServerTest.h"
#include "ConnectToServerViewController.h"
#include "SymbolIcons.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// MARK: The form

TEST(ConnectToServerTexts, IconChoicesAndOptionalTexts)
{
    // Every icon the sheet offers has its picture (an unknown symbol would draw nothing).
    EXPECT_EQ(ConnectToServerViewController::iconChoices().size(), 18);
    for (const auto& [symbol, title] : ConnectToServerViewController::iconChoices()) {
        EXPECT_FALSE(SymbolIcons::icon(symbol).isNull()) << symbol.toStdString();
        EXPECT_FALSE((ServerIcon{symbol, ServerIcon::Color::red}.image(16).isNull())) << symbol.toStdString();
    }
    EXPECT_EQ(ConnectToServerViewController::optionalText(QStringLiteral(" \t host \t")), "host");
    EXPECT_EQ(ConnectToServerViewController::optionalText(QStringLiteral(" \t ")), std::nullopt);
}

// The rows every kind shares: SMB is present in every build.
TEST_F(ConnectToServerTest, TheSMBFormHidesTheSpeedLimitsAndTheWebAddress)
{
    open();
    chooseKind("smb");
    EXPECT_FALSE(shows("downloadLimitPopUp"));
    EXPECT_FALSE(shows("webAddressField"));
    EXPECT_EQ(sheet->focusWidget(), field("smbServerField"));
}

// MARK: Checks

TEST_F(ConnectToServerTest, ChecksShowTheirTextAndKeepTheForm)
{
    expectEachCheckRefuses({
        {"smb", [](auto& t) { t.type("webAddressField", "ftp://files.example.com"); },
         "The web address should look like https://files.example.com."},
    });
    // Return in a field is Connect.
    QTest::keyClick(field("smbServerField"), Qt::Key_Return);
    EXPECT_EQ(error(), "The web address should look like https://files.example.com.");
}

} // namespace
