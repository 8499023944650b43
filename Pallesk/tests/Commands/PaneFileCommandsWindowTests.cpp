// The file commands in the application's window, through the keys a user presses.
#include "CommandsTestSupport.h"
#include "FileSystemProviderError.h"
#include "LocalFileSystemProvider.h"
#include "WindowScene.h"
#include "WindowTestSupport.h"

#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// This computer's files, of which the source refuses to remove some (as a Docker engine refuses to delete an
// image in use); they go neither to the Trash nor away.
class RefusingProvider : public LocalFileSystemProvider {
public:
    QSet<QString> refused;

    QString moveToTrash(const QString& path) override
    {
        refuse(path);
        return LocalFileSystemProvider::moveToTrash(path);
    }
    void deleteItem(const QString& path) override
    {
        refuse(path);
        LocalFileSystemProvider::deleteItem(path);
    }

private:
    void refuse(const QString& path) const
    {
        if (refused.contains(path.section(u'/', -1)))
            throw FileSystemProviderError(FileSystemProviderError::Kind::permissionDenied, path);
    }
};

} // namespace

// A refused removal leaves the selection where it was: only what went moves it on, so a second Move to
// Trash asks about the same items again and never about their neighbours.
TEST(PaneFileCommandsWindowTest, ARefusedRemovalKeepsTheRefusedItemsSelected)
{
    PrivateTrash trash;
    WindowScene scene;
    TemporaryFolder files;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        files.write(QString::fromLatin1(name));
    auto provider = std::make_shared<RefusingProvider>();
    provider->refused = {QStringLiteral("b.txt")};
    PaneViewController& pane = scene.leftPane();
    pane.openLocation(provider, files.path());
    ASSERT_TRUE(scene.waitForNames(pane, {"a.txt", "b.txt", "c.txt", "d.txt"}));
    QWidget* window = scene.window;
    const auto removeSelection = [&](const QStringList& names) {
        QSet<QString> paths;
        for (const auto& name : names)
            paths.insert(files.filePath(name));
        QList<int> rows;
        for (int row = 0; row < pane.items().size(); ++row) {
            if (paths.contains(pane.items().at(row).path))
                rows.append(row);
        }
        pane.controller().selectRows(rows);
        pane.focusCurrentFileView();
        QTest::keyClick(pane.currentFileView(), Qt::Key_Backspace, Qt::ControlModifier);
        QMessageBox* alert = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (alert = shownAlert(window)) != nullptr; }, 30000));
        if (alert)
            answer(alert, QStringLiteral("OK"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !pane.controller().isLoading(); }, 30000));
        settle();
    };

    removeSelection({"b.txt"});
    EXPECT_EQ(pane.items().size(), 4);
    EXPECT_EQ(pane.selectedPaths(), QSet<QString>{files.filePath("b.txt")}) << "not its neighbour c.txt";

    // Three chosen: a.txt goes, b.txt is refused, and the removal stops before c.txt.
    removeSelection({"a.txt", "b.txt", "c.txt"});
    ASSERT_TRUE(scene.waitForNames(pane, {"b.txt", "c.txt", "d.txt"}));
    EXPECT_EQ(pane.selectedPaths(), (QSet<QString>{files.filePath("b.txt"), files.filePath("c.txt")}));
}
