#include "ServerFileCache.h"
#include "ServerFileEditor.h"

#include "CommandsTestSupport.h"
#include "SSHTestSupport.h"
#include "TemporaryFolder.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

QByteArray serverBytes(FileSystemProvider& provider, const QString& path)
{
    QByteArray bytes;
    auto stream = provider.readContents(path);
    while (auto chunk = stream->next())
        bytes += *chunk;
    return bytes;
}

} // namespace

TEST(ServerFilesOverSFTPTest, AFetchedCopyIsEditedAndUploadedThroughTheSFTPWriter)
{
    auto server = connectAsKeyAccount();
    const QString path = makeServerFolder(*server) + "/notes.txt";
    {
        auto writer = server->makeWriter(path);
        writer->write("over ssh");
        writer->finish();
    }
    TemporaryFolder folder;
    ServerFileCache cache(folder.filePath("cache"));
    ServerFileEditor::Services services;
    QStringList questions;
    services.ask = [&](QWidget*, const Sheets::Alert& alert, std::function<void(int)> done) {
        questions.append(alert.messageText);
        done(1);
    };
    ServerFileEditor editor(cache, std::move(services));
    int passes = 0;
    QObject::connect(&editor, &ServerFileEditor::passEnded, [&] { ++passes; });
    QObject pane;
    const FileItem item = server->item(path);
    const QString copy = cache.fetch(item, server);
    EXPECT_EQ(copy, cache.localPath(item, *server));
    editor.openForEditing(copy, item, server, ServerFileEditor::Pane{&pane, {}, {}});

    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("edited over ssh");
    file.close();
    ASSERT_TRUE(waitUntil([&] { return passes == 1; }));
    EXPECT_TRUE(questions.isEmpty()) << questions.join("; ").toStdString();
    EXPECT_EQ(serverBytes(*server, path), "edited over ssh");
    EXPECT_TRUE(editor.unsyncedCopies().isEmpty());
}
