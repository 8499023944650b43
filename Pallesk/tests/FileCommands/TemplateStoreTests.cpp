/*
 * Exercises the template folder from its first use to saving copies into it. Each test points
 * TemplateStore at a folder inside its own temporary folder, so the first call that needs the
 * templates creates and seeds it there. The tests then check the listing, the names given to
 * copies, and what remains after a copy fails. The folder path is shared by the whole process, so
 * TearDown resets it.
 */
#include "TemplateStore.h"

#include "LocalPath.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Pallesk;
using Pallesk::Testing::TemporaryFolder;

namespace {

class TemplateStoreTest : public ::testing::Test {
protected:
    // The Pallesk/Templates folder does not exist yet at this point, which is what makes the next
    // use a first use.
    void SetUp() override { TemplateStore::setFolderPathForTesting(data.filePath("Pallesk/Templates")); }
    void TearDown() override { TemplateStore::setFolderPathForTesting({}); }

    QStringList names() const
    {
        QStringList result;
        for (const auto& path : TemplateStore::templates())
            result.append(QFileInfo(path).fileName());
        return result;
    }

    TemporaryFolder data;
};

TEST_F(TemplateStoreTest, FirstUseSeedsThreeFilesAndNeverAgain)
{
    EXPECT_EQ(names(), (QStringList{"Markdown.md", "Shell Script.sh", "Web Page.html"}));
    const QString folder = TemplateStore::folderPath();
    QFile markdown(folder + "/Markdown.md");
    ASSERT_TRUE(markdown.open(QIODevice::ReadOnly));
    EXPECT_EQ(markdown.readAll(), "# Title\n\n");
    EXPECT_TRUE(QFileInfo(folder + "/Shell Script.sh").isExecutable());
    EXPECT_FALSE(QFileInfo(folder + "/Markdown.md").isExecutable());
    QFile page(folder + "/Web Page.html");
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    EXPECT_EQ(html.size(), 197);
    EXPECT_EQ(html.count('\n'), 11);

    // Deleting the files but keeping the folder must leave the list empty: seeding depends on the
    // folder being absent, not on it being empty. Once the folder itself is removed, the three
    // files come back.
    for (const auto& path : TemplateStore::templates())
        ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(names().isEmpty());

    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(names().size(), 3);
}

TEST_F(TemplateStoreTest, ListsVisibleEntriesInNaturalOrder)
{
    TemplateStore::prepareFolder();
    // The seeded files are cleared first, so that the listing below holds just the entries made
    // here.
    for (const auto& path : TemplateStore::templates())
        QFile::remove(path);
    const QString folder = TemplateStore::folderPath();
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    for (const char* name : {"Note 10.txt", "Note 2.txt", ".hidden", "alpha.txt"})
        QFile(folder + '/' + name).open(QIODevice::WriteOnly);
    QDir(folder).mkdir("Project");
    // Numbers compare by value, so Note 2 comes before Note 10, and letter case does not put alpha
    // after Note. The dot file is left out, and a folder is listed like a file.
    EXPECT_EQ(names(), (QStringList{"alpha.txt", "Note 2.txt", "Note 10.txt", "Project"}));
}

TEST_F(TemplateStoreTest, SavesCopiesUnderFreeNames)
{
    TemporaryFolder source;
    const QString report = source.write("Markdown.md", "mine");
    const QString other = source.write("other/Markdown.md", "second");
    source.write("Project/readme.txt", "inside");
    source.write("Project/.config", "hidden inside");

    // The seeded Markdown.md already holds the plain name, so the first copy becomes Markdown 2.md
    // and the second Markdown 3.md.
    TemplateStore::saveAsTemplates({report, other, source.filePath("Project")});
    const QString folder = TemplateStore::folderPath();
    QFile copy(folder + "/Markdown 2.md");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "mine");
    EXPECT_TRUE(QFileInfo::exists(folder + "/Markdown 3.md"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/Project/readme.txt"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/Project/.config"));
    EXPECT_TRUE(names().contains("Project"));

    // A free name is returned unchanged. Once it is taken, the number goes before the last suffix,
    // giving archive.tar 2.gz, and at the end of a name without a suffix.
    EXPECT_EQ(TemplateStore::uniqueTemplatePath("archive.tar.gz"), folder + "/archive.tar.gz");
    QFile(folder + "/archive.tar.gz").open(QIODevice::WriteOnly);
    EXPECT_EQ(TemplateStore::uniqueTemplatePath("archive.tar.gz"), folder + "/archive.tar 2.gz");
    EXPECT_EQ(TemplateStore::uniqueTemplatePath("Project"), folder + "/Project 2");
}

TEST_F(TemplateStoreTest, AFailedCopyStopsAndKeepsEarlierCopies)
{
    TemporaryFolder source;
    const QString first = source.write("first.txt", "1");
    const QString third = source.write("third.txt", "3");
    // The second source does not exist, so the call throws after first.txt is copied and before
    // third.txt is reached.
    EXPECT_ANY_THROW(TemplateStore::saveAsTemplates({first, source.filePath("missing.txt"), third}));
    EXPECT_TRUE(QFileInfo::exists(TemplateStore::folderPath() + "/first.txt"));
    EXPECT_FALSE(QFileInfo::exists(TemplateStore::folderPath() + "/third.txt"));
}

TEST(TemplateStoreTexts, SavedStatus)
{
    EXPECT_EQ(TemplateStore::savedStatusText({"/a/Invoice.numbers"}),
              "Saved “Invoice.numbers” as a template");
    EXPECT_EQ(TemplateStore::savedStatusText({"/a", "/b", "/c"}), "Saved 3 templates");
}

} // namespace
