// The new-bucket sheet: names that break the bucket rules are explained and nothing is created; a good name
// becomes a bucket at the top level.
#include "CommandsTestSupport.h"
#include "InMemoryProvider.h"
#include "NewBucketSheet.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// Waits for the name dialog to appear under the window, fills it in and accepts it. Answers null,
// with the test marked as failed, when no dialog comes.
QInputDialog* answerSheet(QWidget& window, const QString& name)
{
    QInputDialog* dialog = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (dialog = window.findChild<QInputDialog*>()) != nullptr; }));
    if (dialog) {
        dialog->setTextValue(name);
        dialog->accept();
    }
    return dialog;
}

} // namespace

TEST(NewBucketSheet, RefusesNamesThatBreakTheRulesAndCreatesGoodOnes)
{
    QWidget window;
    window.show();
    auto provider = std::make_shared<InMemoryProvider>();
    // Stays empty until the callback runs, which tells "never called" apart from a call with an
    // empty path.
    std::optional<QString> created;

    beginNewBucketSheet(&window, provider, [&](const QString& path, std::exception_ptr) { created = path; });
    answerSheet(window, QStringLiteral("Bad_Name"));
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (alert = window.findChild<QMessageBox*>()) != nullptr; }));
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("Use only lowercase letters, numbers, dots and hyphens."));
    alert->accept();
    // The refused name must neither reach the callback nor leave a bucket in the provider.
    EXPECT_FALSE(created);
    EXPECT_FALSE(provider->existingItem(QStringLiteral("/Bad_Name")));

    beginNewBucketSheet(&window, provider, [&](const QString& path, std::exception_ptr) { created = path; });
    // The surrounding spaces are dropped before the rules are applied; otherwise they would be
    // refused like the underscore and capitals above. The bucket becomes a folder directly under
    // the root, "/my-bucket".
    answerSheet(window, QStringLiteral(" my-bucket "));
    ASSERT_TRUE(waitUntil([&] { return created.has_value(); }));
    EXPECT_EQ(*created, QStringLiteral("/my-bucket"));
    EXPECT_TRUE(provider->item(QStringLiteral("/my-bucket")).isDirectory);
}
