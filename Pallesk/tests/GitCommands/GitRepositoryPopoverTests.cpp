// The repository popover's texts from a status and the details, and its buttons.
#include "GitRepositoryPopover.h"
#include "SymbolIcons.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

GitRepositoryModel modelWith(qint64 ahead, qint64 behind, QList<GitFileState> states = {}, int stashes = 0)
{
    GitRepositoryModel model;
    model.status.repositoryPath = QStringLiteral("/work/repo");
    model.status.branch = QStringLiteral("main");
    model.status.upstreamBranch = QStringLiteral("origin/main");
    model.status.commitsAhead = ahead;
    model.status.commitsBehind = behind;
    int index = 0;
    for (const auto state : states)
        model.status.changes.append({QStringLiteral("f%1").arg(index++), std::nullopt, state, false});
    model.details.stashCount = stashes;
    return model;
}

} // namespace

TEST(GitRepositoryPopover, SummariesOfSyncChangesAndStash)
{
    EXPECT_EQ(modelWith(1, 3).syncSummary(), "1 to push, 3 to pull");
    EXPECT_EQ(modelWith(2, 0).syncSummary(), "2 to push");
    EXPECT_EQ(modelWith(0, 0).syncSummary(), "Up to date");
    using S = GitFileState;
    const auto changed =
        modelWith(0, 0, {S::untracked, S::modified, S::conflicted, S::modified, S::containsChanges});
    EXPECT_EQ(changed.changesSummary(), "1 conflicted, 2 modified, 1 not in Git");
    EXPECT_TRUE(changed.hasConflicts());
    EXPECT_EQ(modelWith(0, 0).changesSummary(), "None");
    EXPECT_EQ(modelWith(0, 0, {}, 0).stashText(), "");
    EXPECT_EQ(modelWith(0, 0, {}, 1).stashText(), "1 set of changes set aside");
    EXPECT_EQ(modelWith(0, 0, {}, 4).stashText(), "4 sets of changes set aside");
}

TEST(GitRepositoryPopover, TheRemoteShowsHostAndPathOnly)
{
    auto model = modelWith(0, 0);
    EXPECT_EQ(model.remoteText(), "None");
    model.details.remoteURL = QStringLiteral("https://user:token@github.com/owner/repo.git");
    EXPECT_EQ(model.remoteText(), "github.com/owner/repo");
    model.details.remoteURL = QStringLiteral("/srv/git/repo.git");
    EXPECT_EQ(model.remoteText(), "/srv/git/repo.git") << "an address that does not parse shows whole";
}

TEST(GitRepositoryPopover, RelativeDates)
{
    const QDateTime now = QDateTime::fromString(QStringLiteral("2024-05-10T12:00:00Z"), Qt::ISODate);
    EXPECT_EQ(relativeDateText(now.addSecs(-20), now), "just now");
    EXPECT_EQ(relativeDateText(now.addSecs(-7200), now), "2 hours ago");
    EXPECT_EQ(relativeDateText(now.addDays(-1), now), "yesterday");
    EXPECT_EQ(relativeDateText(now.addDays(-3), now), "3 days ago");
    EXPECT_EQ(relativeDateText(now.addDays(-400), now), "last year");
}

TEST(GitRepositoryPopover, ConflictsPutResolveFirstAndTheBranchCanBeCopied)
{
    int resolved = 0;
    GitRepositoryPopover::Actions actions;
    actions.resolveConflicts = [&] { ++resolved; };
    auto model = modelWith(1, 3, {GitFileState::conflicted});
    model.canCommit = false;
    auto* popover = new GitRepositoryPopover(model, actions);
    EXPECT_FALSE(popover->button("Commit…"));
    ASSERT_TRUE(popover->button("Resolve Conflicts…"));
    EXPECT_TRUE(popover->button("Resolve Conflicts…")->isEnabled());
    EXPECT_EQ(popover->valueOf("Sync")->text(), "1 to push, 3 to pull");
    EXPECT_EQ(popover->valueOf("Changes")->palette().color(QPalette::WindowText), QColor(0xffff3b30));
    for (auto* button : popover->findChildren<QToolButton*>()) {
        if (button->toolTip() == "Copy Branch Name")
            button->click();
    }
    EXPECT_EQ(QApplication::clipboard()->text(), "main");
    popover->show();
    popover->button("Resolve Conflicts…")->click();
    EXPECT_EQ(resolved, 1);
    EXPECT_FALSE(popover->isVisible()) << "closed before the action";
}

// Every text of the popover, once laid out at its width, is shown whole or cut with "…": a label's lines
// fit its width and its height holds them all, and no label reaches past the popover.
TEST(GitRepositoryPopover, EveryTextFitsOrEndsInAnEllipsis)
{
    using S = GitFileState;
    struct Case {
        const char* name;
        const char* subject;
        const char* branch;
        const char* author;
    };
    const Case cases[] = {
        {"merge subject", "Merge branch 'feature'", "main", "Ann"},
        {"long subject",
         "Teach the importer to keep the original creation dates of every photo it copies from a camera card "
         "and to say so in the summary at the end",
         "main", "Ann"},
        {"one long word",
         "Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "main",
         "Ann"},
        {"long names", "Fix", "feature/a-branch-name-that-goes-on-and-on-past-the-edge-of-the-popover",
         "Bartholomew Fitzgerald-Montgomery Wolfeschlegelsteinhausen"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto model = modelWith(12, 34,
                               {S::modified, S::modified, S::added, S::renamed, S::deleted, S::untracked,
                                S::untracked, S::untracked},
                               2);
        model.status.branch = QString::fromUtf8(test.branch);
        model.status.upstreamBranch = QStringLiteral("origin/") + *model.status.branch;
        model.details.remoteURL =
            QStringLiteral("https://github.com/owner/a-repository-with-a-long-name.git");
        model.details.lastCommit =
            GitCommitSummary{QStringLiteral("a1b2c3d"), QString::fromUtf8(test.author),
                             QDateTime::currentDateTimeUtc().addDays(-3), QString::fromUtf8(test.subject)};
        ASSERT_EQ(model.changesSummary(), "2 modified, 1 added, 1 renamed, 1 deleted, 3 not in Git");
        GitRepositoryPopover popover(model, {});
        popover.show();
        popover.adjustSize();
        QApplication::processEvents();
        const QRect inside = popover.contentsRect();
        const QMap<QString, QString> whole{
            {QStringLiteral("Last Commit"), model.details.lastCommit->subject},
            {QStringLiteral("Changes"), model.changesSummary()},
            {QStringLiteral("Branch"), *model.status.branch},
            {QStringLiteral("Upstream"), *model.status.upstreamBranch},
            {QStringLiteral("CommitLine"), model.lastCommitLine(QDateTime::currentDateTimeUtc())},
        };
        for (auto it = whole.cbegin(); it != whole.cend(); ++it) {
            const QString shown = popover.valueOf(it.key())->text();
            QString joined = shown;
            joined.replace(u'\n', u' ');
            EXPECT_TRUE(joined == it.value() || shown.endsWith(QStringLiteral("…")))
                << it.key().toStdString() << ": " << shown.toStdString();
        }
        EXPECT_EQ(popover.valueOf("Changes")->text().replace(u'\n', u' '), model.changesSummary());
        for (auto* label : popover.findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty() || label->textFormat() == Qt::RichText ||
                label->text().startsWith(u'<'))
                continue;
            const QString text = label->text();
            const QFontMetrics metrics = label->fontMetrics();
            const QStringList lines = text.split(u'\n');
            for (const auto& line : lines)
                EXPECT_LE(metrics.horizontalAdvance(line), label->contentsRect().width())
                    << line.toStdString();
            EXPECT_GE(label->contentsRect().height(),
                      lines.size() * metrics.lineSpacing() - metrics.leading())
                << text.toStdString();
            const QRect placed(label->mapTo(&popover, QPoint(0, 0)), label->size());
            EXPECT_TRUE(inside.contains(placed)) << text.toStdString();
        }
        for (auto* button : popover.findChildren<QPushButton*>()) {
            const QRect placed(button->mapTo(&popover, QPoint(0, 0)), button->size());
            EXPECT_TRUE(inside.contains(placed)) << button->text().toStdString();
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        }
    }
}

TEST(GitRepositoryPopover, EverySymbolOfTheGitSheetsIsThere)
{
    for (const char* name : {"arrow.triangle.branch", "arrow.triangle.merge", "exclamationmark.triangle.fill",
                             "doc.on.doc", "terminal", "checkmark.circle.fill"})
        EXPECT_TRUE(SymbolIcons::hasSymbol(QString::fromLatin1(name))) << name;
}
