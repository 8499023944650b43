// The clean-up sheet offscreen against the loopback stand-in, whose disk usage holds one object of each kind
// (30, 500, 40 and 60 bytes; an in-use build-cache record besides) and whose prunes free 1000 bytes
// (containers), refuse with 409 (images), free 2500 bytes after 1.5 s (volumes) and answer nothing (build
// cache).
#include "ByteCountFormatter.h"
#include "CommandsTestSupport.h"
#include "Defaults.h"
#include "DockerCleanUpModel.h"
#include "DockerCleanUpView.h"
#include "TemporaryFolder.h"
#include "TestServer.h"
#include "UnixSocketTransport.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

using Target = DockerCleanUp::Target;

// Registered while the program's globals are initialised, before the tests run, so one server is
// shared by the tests here. Its request log is shared too and grows from test to test.
const TestServerEnvironment* const standIn =
    addTestServerEnvironment(QStringLiteral(PALLESK_DOCKER_TEST_SERVERS "/docker-standin.sh"));

class DockerCleanUpSheetTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override
    {
        // Deleting the sheet takes its model along. A test that has already deleted it leaves the
        // pointer null, and deleting null does nothing.
        delete sheet;
        QLocale::setDefault(QLocale::system());
        EXPECT_FALSE(requestLog().contains("UNEXPECTED")) << requestLog().toStdString();
    }

    // Reads the whole log anew on each call. Tests note its size before an action and look only at
    // what was added after it.
    static QByteArray requestLog()
    {
        QFile log(standIn->server().filePath(QStringLiteral("requests.log")));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

    // A measured sheet over the stand-in's engine.
    void openSheet()
    {
        const auto engine = DockerEngine::connect(
            std::make_shared<UnixSocketTransport>(standIn->server().filePath("engine.sock")));
        ASSERT_TRUE(engine);
        // The model starts without an owner because the view needs it to be built first. It is
        // handed to the view two statements later and from then on lives as long as the sheet.
        auto* model = new DockerCleanUpModel(
            DockerCleanUp(*engine), [this] { ++cleanedUp; }, defaults);
        sheet = new DockerCleanUpView(model, [this] { closed = true; });
        model->setParent(sheet);
        sheet->show();
        model->measure();
        // The button appears once the measurement has succeeded, so the rows are filled in when
        // the test goes on.
        ASSERT_TRUE(waitUntil([&] { return sheet->cleanUpButton()->isVisible(); })) << "measured";
    }

    // Collects in the order of allCases, so the result does not depend on the order of the stored
    // names.
    [[nodiscard]] QList<Target> switchedOn() const
    {
        QList<Target> on;
        for (const auto target : DockerCleanUp::allCases)
            if (sheet->targetSwitch(target)->isChecked())
                on.append(target);
        return on;
    }

    // Declared before the settings, which take its path when they are built. Members are destroyed
    // in reverse, so the folder also outlasts them.
    TemporaryFolder settingsFolder;
    Defaults defaults{QStringLiteral("docker-clean-up-test"), settingsFolder.path()};
    QPointer<DockerCleanUpView> sheet;
    // Counts the announcements instead of noting that one came, so a test can tell a single one
    // from several.
    int cleanedUp = 0;
    bool closed = false;
};

// True for either ending, so a wait on it returns at once when a clean-up fails and the checks
// that follow show the reason.
bool isDone(const DockerCleanUpModel& model)
{
    return std::holds_alternative<DockerCleanUpModel::Done>(model.phase()) ||
           std::holds_alternative<DockerCleanUpModel::Failed>(model.phase());
}

} // namespace

TEST(DockerCleanUpRowTest, DetailTextsCountAndMeasure)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        Target target;
        std::optional<DockerCleanUp::Estimate> estimate;
        QString text;
    };
    // Covers no estimate at all, a count of 0 that hides its 500 bytes, sizes of 0 and -1 that
    // leave the size out, singular and plural nouns, and a count that needs a thousands separator.
    // Sizes are decimal, so 2000000 bytes read as 2 MB.
    const Case cases[] = {
        {Target::stoppedContainers, std::nullopt, QStringLiteral("Nothing to remove")},
        {Target::unusedVolumes, DockerCleanUp::Estimate{0, 500}, QStringLiteral("Nothing to remove")},
        {Target::unusedImages, DockerCleanUp::Estimate{3, 0}, QStringLiteral("3 images")},
        {Target::stoppedContainers, DockerCleanUp::Estimate{1, 2000000},
         QStringLiteral("1 container · 2 MB")},
        {Target::buildCache, DockerCleanUp::Estimate{1234, 1}, QStringLiteral("1,234 records · 1 byte")},
        {Target::unusedVolumes, DockerCleanUp::Estimate{1, -1}, QStringLiteral("1 volume")},
    };
    for (const auto& test : cases)
        EXPECT_EQ(DockerCleanUpView::detailText(test.target, test.estimate), test.text);
    QLocale::setDefault(QLocale::system());
}

TEST_F(DockerCleanUpSheetTest, RowsAndSummaryFollowTheEstimateAndTheStoredChoice)
{
    struct Case {
        const char* name;
        // No value means that the key is absent, which is not the same as an empty list: the first
        // gives the default targets, the second is a stored choice of nothing.
        std::optional<QStringList> stored;
        QList<Target> on;
        QString summary;
    };
    // The sums come from the switched-on rows: 30 bytes for containers and 60 for the build cache
    // make 90, and the images alone make 500. An unknown stored name is passed over without
    // spoiling the known one beside it.
    const Case cases[] = {
        {"nothing stored",
         std::nullopt,
         {Target::stoppedContainers, Target::buildCache},
         QStringLiteral("Frees up to 90 bytes")},
        {"a name among unknown ones",
         QStringList{QStringLiteral("bogus"), QStringLiteral("unusedImages")},
         {Target::unusedImages},
         QStringLiteral("Frees up to 500 bytes")},
        {"an empty choice", QStringList{}, {}, QStringLiteral("Nothing selected")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The choice has to be in place before the sheet opens, as the switches are set from it.
        if (test.stored)
            defaults.setStringList(DockerCleanUpModel::storedTargetsKey, *test.stored);
        else
            defaults.remove(DockerCleanUpModel::storedTargetsKey);
        openSheet();
        EXPECT_EQ(sheet->detailLabel(Target::stoppedContainers)->text(),
                  QStringLiteral("1 container · 30 bytes"));
        EXPECT_EQ(sheet->detailLabel(Target::unusedImages)->text(), QStringLiteral("1 image · 500 bytes"));
        EXPECT_EQ(sheet->detailLabel(Target::unusedVolumes)->text(), QStringLiteral("1 volume · 40 bytes"));
        EXPECT_EQ(sheet->detailLabel(Target::buildCache)->text(), QStringLiteral("1 record · 60 bytes"))
            << "the in-use record is not counted";
        EXPECT_TRUE(sheet->volumesWarning()->isVisible());
        EXPECT_EQ(switchedOn(), test.on);
        EXPECT_EQ(sheet->summaryLabel()->text(), test.summary);
        // Clean Up is offered only with at least one target on, so the empty choice leaves it
        // disabled.
        EXPECT_EQ(sheet->cleanUpButton()->isEnabled(), !test.on.isEmpty());
        sheet->cancelButton()->click();
        EXPECT_TRUE(closed);
        // Compares optionals, so in the first case the key must still be absent and not just hold
        // an empty list.
        EXPECT_EQ(defaults.stringList(DockerCleanUpModel::storedTargetsKey), test.stored)
            << "Cancel stores nothing";
        // Both are reset for the next case, which opens a sheet of its own and must see its own
        // Cancel.
        closed = false;
        delete sheet;
    }

    // The empty choice of the last case is still stored, so this sheet opens with everything off
    // and the volumes' 40 bytes are the whole sum.
    openSheet();
    sheet->targetSwitch(Target::unusedVolumes)->click();
    EXPECT_EQ(sheet->summaryLabel()->text(), QStringLiteral("Frees up to 40 bytes"));
    EXPECT_TRUE(sheet->cleanUpButton()->isEnabled()) << "a switch turned on enables Clean Up";
    // Opening, switching and cancelling sheets announces no change, as nothing was cleaned.
    EXPECT_EQ(cleanedUp, 0);
}

TEST_F(DockerCleanUpSheetTest, CleansTheChosenTargetsInOrderAndAddsUpWhatTheyFreed)
{
    // Stored in an order that differs from the one the clean-up uses, so the checks can tell
    // whether the order comes from the list or from the targets themselves.
    defaults.setStringList(
        DockerCleanUpModel::storedTargetsKey,
        {QStringLiteral("buildCache"), QStringLiteral("unusedVolumes"), QStringLiteral("stoppedContainers")});
    openSheet();
    // The log already holds the requests of the measurement and of earlier tests. Cutting it at
    // this size leaves only what the clean-up sends.
    const auto before = requestLog().size();
    sheet->cleanUpButton()->click();
    // The choice is stored as soon as the button is clicked, before any prune has ended, and it is
    // put in the targets' own order.
    EXPECT_EQ(defaults.stringList(DockerCleanUpModel::storedTargetsKey),
              (QStringList{QStringLiteral("stoppedContainers"), QStringLiteral("unusedVolumes"),
                           QStringLiteral("buildCache")}));
    EXPECT_FALSE(sheet->cleanUpButton()->isVisible());
    // Escape would normally close the sheet. The volumes prune alone takes 1.5 seconds, so the
    // clean-up is still running when the key arrives.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet->isVisible()) << "no closing while the prunes run";
    EXPECT_FALSE(closed);
    ASSERT_TRUE(waitUntil([&] { return isDone(*sheet->model()); }));
    // 1000 bytes from the containers and 2500 from the volumes make 3500. The build cache's answer
    // names no amount and adds nothing.
    EXPECT_EQ(sheet->resultTitle()->text(),
              QStringLiteral("Docker freed ") + ByteCountFormatter::string(3500) + u'.');
    EXPECT_EQ(cleanedUp, 1);
    const auto log = requestLog().mid(before);
    const auto containers = log.indexOf("POST /v1.44/containers/prune");
    const auto volumes = log.indexOf("POST /v1.44/volumes/prune");
    const auto build = log.indexOf("POST /v1.44/build/prune?all=true");
    // indexOf gives -1 for a missing request. As the first position must be at least 0 and each
    // later one greater, the chain holds only if all three were sent, in this order.
    EXPECT_TRUE(containers >= 0 && containers < volumes && volumes < build) << log.toStdString();
    EXPECT_FALSE(log.contains("images/prune"));
    // Return presses the default button, which is what closes the sheet in the next step.
    EXPECT_TRUE(sheet->doneButton()->isDefault());
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_TRUE(closed);
}

TEST_F(DockerCleanUpSheetTest, ARejectedPruneEndsWithTheEnginesSentence)
{
    // The images come second of the three, so the run has one prune that succeeds, one that is
    // refused and one that must not be reached.
    defaults.setStringList(DockerCleanUpModel::storedTargetsKey,
                           {QStringLiteral("stoppedContainers"), QStringLiteral("unusedImages"),
                            QStringLiteral("unusedVolumes")});
    openSheet();
    const auto before = requestLog().size();
    sheet->cleanUpButton()->click();
    ASSERT_TRUE(waitUntil([&] { return isDone(*sheet->model()); }));
    EXPECT_EQ(sheet->resultTitle()->text(), QStringLiteral("Docker couldn’t clean up."));
    // The detail is the sentence from the engine's 409 answer, not a text of the sheet's own.
    EXPECT_EQ(sheet->resultDetail()->text(), QStringLiteral("A prune operation is already running."));
    // The containers were already pruned when the images were refused, so whoever shows the
    // engine's contents has to hear of it.
    EXPECT_EQ(cleanedUp, 1) << "a failed clean announces its change as well";
    EXPECT_FALSE(requestLog().mid(before).contains("volumes/prune")) << "nothing after the refusal";
    // The refusal leaves the stored choice whole, including the target that was never tried.
    EXPECT_EQ(defaults.stringList(DockerCleanUpModel::storedTargetsKey)->size(), 3);
}
