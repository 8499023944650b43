/*
 * Checks the small queries behind a pane's menu: text for copying paths and names, which cloud
 * actions apply and how their failures are told, the title of the eject command, and the arguments
 * and URIs that hand files to other programs. Most tests call functions and compare what they
 * return. The cloud tests go through a backend scripted in memory, so that states and refusals can
 * be set per path and the requests read back afterwards.
 */
#include "CloudFiles.h"
#include "EjectTitle.h"
#include "EmailShare.h"
#include "Error.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "SelectionText.h"
#include "ShowInFiles.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// Fills in only the path and the name, which is the part after the last slash. The other fields
// keep their defaults, so code under test that reads them sees a bare item.
FileItem item(const QString& path)
{
    FileItem result;
    result.path = path;
    result.name = path.section(u'/', -1);
    return result;
}

TEST(SelectionTextTest, CopyPathAndCopyNameGiveOneLinePerItem)
{
    LocalFileSystemProvider provider;
    const QList<FileItem> three{item("/home/a/one.txt"), item("/home/a/two words"), item("/srv/three")};
    EXPECT_EQ(SelectionText::copyPathText(provider, three, "/home/a"),
              "/home/a/one.txt\n/home/a/two words\n/srv/three");
    // With nothing selected, the folder shown in the pane stands in for the selection. The root
    // has no last part, so its name is given as “/” instead of an empty text.
    EXPECT_EQ(SelectionText::copyPathText(provider, {}, "/home/a"), "/home/a");
    EXPECT_EQ(SelectionText::copyNameText(three, "/home/a"), "one.txt\ntwo words\nthree");
    EXPECT_EQ(SelectionText::copyNameText({}, "/home/a"), "a");
    EXPECT_EQ(SelectionText::copyNameText({}, "/"), "/");
}

// A path missing from states is no cloud item. Downloading and evicting share request(), so
// refused applies to both and requested lists the calls of both in their order.
class ScriptedCloudBackend : public CloudFileBackend {
public:
    [[nodiscard]] std::optional<State> state(const QString& path) const override
    {
        const auto found = states.find(path);
        if (found == states.end())
            return std::nullopt;
        // Dereferencing a QHash iterator gives the value, not a pair of key and value.
        return *found;
    }
    void startDownloading(const QString& path) override { request(path); }
    void evict(const QString& path) override { request(path); }

    QHash<QString, State> states;
    QSet<QString> refused;
    QStringList requested;

private:
    void request(const QString& path)
    {
        // The path is noted before the refusal is thrown, so refused requests are listed too. The
        // test of refusals relies on this to see that each item was asked for.
        requested.append(path);
        if (refused.contains(path))
            throw GenericError("The service refused.");
    }
};

TEST(CloudFilesTest, OnlyCloudItemsOfLocalPanesCount)
{
    ScriptedCloudBackend backend;
    // As used here, the first flag says that the contents are downloaded and the second that the
    // item is a folder.
    backend.states.insert("/c/placeholder", {false, false});
    backend.states.insert("/c/downloaded", {true, false});
    backend.states.insert("/c/folder", {true, true});
    const QList<FileItem> selection{item("/c/placeholder"), item("/local/plain"), item("/c/downloaded")};

    // /local/plain has no state and drops out, leaving two of three items in their order. Passing
    // false, for a pane that isn't local, drops them all.
    const auto items = CloudFiles::cloudItems(backend, true, selection);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].path, "/c/placeholder");
    EXPECT_TRUE(CloudFiles::cloudItems(backend, false, selection).isEmpty());

    const struct {
        const char* label;
        QStringList paths;
        bool download;
        bool remove;
    } cases[] = {
        {"placeholder", {"/c/placeholder"}, true, false},
        {"downloaded", {"/c/downloaded"}, false, true},
        {"folder", {"/c/folder"}, true, true},
    };
    // A file can be either downloaded or freed, depending on its state. A folder allows both even
    // when marked as downloaded.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        QList<FileItem> chosen;
        for (const auto& path : testCase.paths)
            chosen.append(item(path));
        const auto cloud = CloudFiles::cloudItems(backend, true, chosen);
        EXPECT_EQ(CloudFiles::canDownload(cloud), testCase.download);
        EXPECT_EQ(CloudFiles::canRemoveDownloads(cloud), testCase.remove);
    }
}

TEST(CloudFilesTest, ReportsTheFirstRefusalAndStillAsksForTheRest)
{
    ScriptedCloudBackend backend;
    for (const char* path : {"/c/a", "/c/b", "/c/c"})
        backend.states.insert(path, {false, false});
    backend.refused = {"/c/a", "/c/b"};
    const auto items = CloudFiles::cloudItems(backend, true, {item("/c/a"), item("/c/b"), item("/c/c")});
    // Both “a” and “b” refuse, but only the first is named in the message. The loop over the items
    // must go on after an error, since “c” has to be requested as well.
    EXPECT_EQ(CloudFiles::perform(backend, CloudFiles::Operation::download, items),
              "Couldn’t download “a”: The service refused.");
    // The list is compared here because it is never cleared, and the calls below add to it.
    EXPECT_EQ(backend.requested, (QStringList{"/c/a", "/c/b", "/c/c"}));
    backend.refused = {"/c/c"};
    EXPECT_EQ(CloudFiles::perform(backend, CloudFiles::Operation::removeDownload, items),
              "Couldn’t remove the download of “c”: The service refused.");
    backend.refused.clear();
    EXPECT_EQ(CloudFiles::perform(backend, CloudFiles::Operation::download, items), std::nullopt);
}

TEST(CloudFilesTest, ThisSystemHasNoCloudItems)
{
    // Uses the backend of the running system instead of the scripted one, and an ordinary local
    // path must not count as a cloud item there.
    EXPECT_TRUE(CloudFiles::cloudItems(*CloudFileBackend::system(), true, {item("/etc/hostname")}).isEmpty());
}

TEST(MenuTitlesTest, EjectOrDisconnect)
{
    EXPECT_EQ(EjectTitle::title(false, "This Computer", std::nullopt), "Eject");
    // The computer's name never shows when ejecting. Only the volume's name does, if there is one,
    // while disconnecting names the server.
    EXPECT_EQ(EjectTitle::title(false, "This Computer", QString("Backup")), "Eject “Backup”");
    EXPECT_EQ(EjectTitle::title(true, "files.example.org", std::nullopt),
              "Disconnect from “files.example.org”");
}

TEST(ShareAndRevealTest, ArgumentVectorsAndURIsKeepEveryName)
{
    // The byte 0xE9 alone is not valid UTF-8. LocalPath carries it through a QString, so that both
    // results below can give it back unchanged.
    const QString odd = LocalPath::fromBytes("/home/a/caf\xe9 $(x).txt");
    EXPECT_EQ(EmailShare::arguments("/usr/bin/xdg-email", {"/home/a/one", odd}),
              (QList<QByteArray>{"/usr/bin/xdg-email", "--attach", "/home/a/one", "--attach",
                                 "/home/a/caf\xe9 $(x).txt"}));
    // The URI encodes the original byte as %E9, not the two bytes UTF-8 would use for “é”. The
    // blank, the dollar sign and the parentheses are encoded too.
    EXPECT_EQ(ShowInFiles::itemURIs({odd}), QStringList{"file:///home/a/caf%E9%20%24%28x%29.txt"});
    // Of several items in different folders, the first decides which folder is opened. The root
    // has no parent and stands for itself.
    EXPECT_EQ(ShowInFiles::fallbackFolder({"/home/a/one", "/srv/b"}), "/home/a");
    EXPECT_EQ(ShowInFiles::fallbackFolder({"/"}), "/");
}

} // namespace
