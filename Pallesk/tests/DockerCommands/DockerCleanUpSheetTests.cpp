// The clean-up sheet presented on a Docker pane against a real engine: its rows count what the engine holds,
// and cleaning the stopped containers and unused images removes them and announces the change.
#include "ByteCountFormatter.h"
#include "CommandsTestSupport.h"
#include "Defaults.h"
#include "DockerCleanUpModel.h"
#include "DockerCleanUpView.h"
#include "DockerCommandsTestSupport.h"
#include "PaneDockerCommands.h"
#include "TemporaryFolder.h"
#include "TestPaneHost.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

using Target = DockerCleanUp::Target;

// Gives the names in the provider's order from a fresh listing, so calls before and after a
// clean-up show its effect.
QStringList names(DockerFileSystemProvider& provider, const QString& folder)
{
    QStringList names;
    for (const auto& item : provider.contentsOfFolder(folder))
        names.append(item.name);
    return names;
}

} // namespace

TEST(DockerCleanUpSheetOnEngineTest, CleaningStoppedContainersAndUnusedImagesRemovesThem)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // With no stored choice the sheet falls back on its first-time selection, which is checked
    // below.
    Defaults::standard().remove(DockerCleanUpModel::storedTargetsKey);
    makeDockerFixture();
    auto provider = testDockerProvider();
    ASSERT_TRUE(provider);
    TestPaneHost pane(provider, QStringLiteral("/Containers"));
    // The sheet is looked up among the children of the pane's window, so that window has to exist
    // before the sheet is presented.
    pane.showInWindow();
    PaneDockerCommands commands(pane);
    // Has to exist before the clean-up runs, or the change it announces would go unrecorded.
    ChangeRecorder recorder;
    commands.presentDockerCleanUp(provider);
    auto* sheet = pane.windowWidget()->findChild<DockerCleanUpView*>();
    ASSERT_TRUE(sheet);
    // The Clean Up button appears when the measurement is over. The estimates are read only after
    // that.
    ASSERT_TRUE(waitUntil([&] { return sheet->cleanUpButton()->isVisible(); }, 20000));

    const auto& estimates = sheet->model()->estimates();
    EXPECT_EQ(estimates.value(Target::stoppedContainers).itemCount, 2) << "idle and user";
    EXPECT_EQ(estimates.value(Target::unusedImages).itemCount, 1) << "pallesk/built:1";
    EXPECT_EQ(estimates.value(Target::unusedVolumes).itemCount, 1) << "data2";
    EXPECT_TRUE(
        sheet->detailLabel(Target::stoppedContainers)->text().startsWith(QStringLiteral("2 containers")));
    // Ties each row to its own estimate whatever the engine's sizes are, since the bytes differ
    // between machines and cannot be written out here.
    for (const auto target : DockerCleanUp::allCases)
        EXPECT_EQ(sheet->detailLabel(target)->text(),
                  DockerCleanUpView::detailText(target, estimates.value(target)));
    EXPECT_TRUE(sheet->targetSwitch(Target::stoppedContainers)->isChecked())
        << "the choice of a first clean-up";
    EXPECT_FALSE(sheet->targetSwitch(Target::unusedImages)->isChecked());

    sheet->targetSwitch(Target::unusedImages)->click();
    // Whether the build cache starts switched on depends on what the engine holds. Switching it
    // off leaves the two chosen targets on any machine, which the stored list below relies on.
    if (sheet->targetSwitch(Target::buildCache)->isChecked())
        sheet->targetSwitch(Target::buildCache)->click();
    EXPECT_TRUE(sheet->summaryLabel()->text().startsWith(QStringLiteral("Frees up to ")))
        << sheet->summaryLabel()->text().toStdString();
    sheet->cleanUpButton()->click();
    // Waits for success alone, so a failed clean-up runs into the time limit and prints the
    // sheet's own explanation.
    ASSERT_TRUE(waitUntil(
        [&] { return std::holds_alternative<DockerCleanUpModel::Done>(sheet->model()->phase()); }, 60000))
        << sheet->resultDetail()->text().toStdString();
    // std::get throws unless the phase is Done, which the wait above has made sure of.
    const auto freed = std::get<DockerCleanUpModel::Done>(sheet->model()->phase()).reclaimedBytes;
    EXPECT_GE(freed, 0) << "the engine's own accounting";
    // The title is built from the amount the model reports, because the space freed is not known
    // in advance.
    EXPECT_EQ(sheet->resultTitle()->text(),
              QStringLiteral("Docker freed ") + ByteCountFormatter::string(freed) + u'.');
    EXPECT_EQ(Defaults::standard().stringList(DockerCleanUpModel::storedTargetsKey),
              (QStringList{QStringLiteral("stoppedContainers"), QStringLiteral("unusedImages")}));
    // Two targets were cleaned but one change is announced. It names the root and all four
    // folders, including those of the targets that were not chosen.
    ASSERT_EQ(recorder.changes.size(), 1);
    EXPECT_EQ(
        recorder.changes.first(),
        (FileSystemChange{QStringLiteral("docker"),
                          {QStringLiteral("/"), QStringLiteral("/Images"), QStringLiteral("/Containers"),
                           QStringLiteral("/Volumes"), QStringLiteral("/Build Cache")}}));
    // The two stopped containers, idle and user, are gone and the running one stays.
    EXPECT_EQ(names(*provider, QStringLiteral("/Containers")), QStringList{QStringLiteral("web")});
    EXPECT_FALSE(names(*provider, QStringLiteral("/Images")).contains(QStringLiteral("pallesk/built:1")));
    EXPECT_TRUE(names(*provider, QStringLiteral("/Volumes")).contains(QStringLiteral("data2")))
        << "volumes were not chosen";
    sheet->doneButton()->click();
    QLocale::setDefault(QLocale::system());
}

// A fresh engine holds nothing to remove: every row says so and stays off, whatever was stored; an engine
// that has gone fails the measurement with its description.
TEST(DockerCleanUpSheetOnEngineTest, NothingToRemoveOffersNothingAndAnEngineGoneFailsTheMeasurement)
{
    // Stores two targets so that the switches found off below are off because there is nothing to
    // remove, not because nothing had been chosen.
    Defaults::standard().setStringList(
        DockerCleanUpModel::storedTargetsKey,
        {QStringLiteral("stoppedContainers"), QStringLiteral("unusedVolumes")});
    const TemporaryFolder folder;
    // The provider goes through a link so that the second half can make the engine unreachable by
    // removing it, without stopping the engine.
    const QString link = folder.filePath(QStringLiteral("engine.sock"));
    ASSERT_TRUE(QFile::link(dockerSocketPath(), link));
    auto provider = testDockerProvider(link);
    ASSERT_TRUE(provider);
    TestPaneHost pane(provider, QStringLiteral("/"));
    pane.showInWindow();
    PaneDockerCommands commands(pane);
    commands.presentDockerCleanUp(provider);
    auto* sheet = pane.windowWidget()->findChild<DockerCleanUpView*>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitUntil([&] { return sheet->cleanUpButton()->isVisible(); }, 20000));
    for (const auto target : DockerCleanUp::allCases) {
        EXPECT_EQ(sheet->detailLabel(target)->text(), QStringLiteral("Nothing to remove"));
        EXPECT_FALSE(sheet->targetSwitch(target)->isEnabled());
        EXPECT_FALSE(sheet->targetSwitch(target)->isChecked());
    }
    // The warning about volumes is hidden although that target is among the stored ones, as there
    // are no volumes to lose.
    EXPECT_FALSE(sheet->volumesWarning()->isVisible());
    EXPECT_EQ(sheet->summaryLabel()->text(), QStringLiteral("Nothing selected"));
    EXPECT_FALSE(sheet->cleanUpButton()->isEnabled());
    // Closes the first sheet and lets its events run before the same window gets another one.
    sheet->cancelButton()->click();
    QCoreApplication::processEvents();

    // The provider stays the same object, so the failure comes from measuring over a socket path
    // that no longer exists.
    ASSERT_TRUE(QFile::remove(link));
    commands.presentDockerCleanUp(provider);
    QCoreApplication::processEvents();
    // The first sheet may still be a child of the window. Children are listed in the order they
    // were added, so the last one is the sheet just presented.
    sheet = pane.windowWidget()->findChildren<DockerCleanUpView*>().last();
    // Done appears in place of Clean Up when there is a result to show, which here is the failed
    // measurement.
    ASSERT_TRUE(waitUntil([&] { return sheet->doneButton()->isVisible(); }, 20000));
    EXPECT_EQ(sheet->resultTitle()->text(), QStringLiteral("Docker couldn’t clean up."));
    EXPECT_EQ(sheet->resultDetail()->text(), QStringLiteral("Docker isn’t running."));
    // Both names stored at the start are still there, so neither the cancelled sheet nor the
    // failed one has touched the choice.
    EXPECT_EQ(Defaults::standard().stringList(DockerCleanUpModel::storedTargetsKey)->size(), 2)
        << "a failed measurement stores nothing";
}
