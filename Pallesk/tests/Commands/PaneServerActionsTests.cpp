// The texts and the file-request form of the pane's server commands; the commands themselves run against
// the servers of the kinds that offer them (Pallesk/tests/ServerKinds/S3, WebDAV).
#include "FileRequestForm.h"
#include "PaneServerActions.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

TEST(ServerActionTexts, LinksThatExpireBeforeTheLifetimeAskedForAreWarnedAbout)
{
    // A fixed instant keeps the expected texts independent of the clock the test runs under;
    // expiries and warning are both reckoned from it.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    // One link that ends after 7200 seconds against a wish for 604800 (7 days) is far too short,
    // so the singular text is expected.
    const auto warning = PaneServerActions::earlyExpiryWarning({now.addSecs(7200)}, 604800, now);
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->messageText,
              "The link works until " + PaneServerActions::expiryText(now.addSecs(7200)));
    EXPECT_EQ(warning->informativeText,
              "This account signs in with temporary keys, which expire then. An access key that doesn\u2019t "
              "expire can sign links for up to 7 days.");
    // With several links the earliest end counts, wherever it stands in the list: 7200 comes
    // second here but is named rather than 9000.
    const auto plural =
        PaneServerActions::earlyExpiryWarning({now.addSecs(9000), now.addSecs(7200)}, 86400, now);
    ASSERT_TRUE(plural);
    EXPECT_EQ(plural->messageText,
              "The links work until " + PaneServerActions::expiryText(now.addSecs(7200)));
    EXPECT_FALSE(PaneServerActions::earlyExpiryWarning({now.addSecs(3600 - 30)}, 3600, now))
        << "less than a minute short is no warning";
    EXPECT_FALSE(PaneServerActions::earlyExpiryWarning({}, 3600, now));
}

TEST(FileRequestFormTests, TheFormStartsWithItsDefaultsAndReadsItsFieldsCleanedUp)
{
    FileRequestForm form;
    EXPECT_EQ(form.folderNameField->text(), "Requested Files");
    EXPECT_EQ(form.lifetimePopUp->currentText(), "For 1 Day");
    EXPECT_EQ(form.lifetimeSeconds(), 86400);
    EXPECT_EQ(form.message(), std::nullopt);
    // A message of nothing but white space counts as no message, the same as an untouched field.
    form.messageField->setText("  \n ");
    EXPECT_EQ(form.message(), std::nullopt);
    form.messageField->setText("  Send the scans\n");
    EXPECT_EQ(form.message(), "Send the scans");
    // Three rules of the folder name: blank input falls back to the default, outer spaces go, and
    // a slash, which would split the name into a path, becomes a dash.
    for (const auto& [typed, used] : std::initializer_list<std::pair<QString, QString>>{
             {"   ", "Requested Files"}, {" 2026/05 scans ", "2026-05 scans"}, {"/", "-"}})
        EXPECT_EQ(FileRequestForm::folderName(typed), used) << typed.toStdString();
    // The test deletes the view itself, after the last use of the form's fields.
    delete form.view;
}

} // namespace
