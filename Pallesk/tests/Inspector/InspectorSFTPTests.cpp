/*
 * Checks what the inspector shows for a file on an SSH server. The file is written through the
 * server's own writer, then inspected with that server as the source.
 */
#include "InspectorPreviewBar.h"
#include "InspectorTestSupport.h"
#include "SSHTestSupport.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

namespace Pallesk::Testing {
namespace {

TEST_F(InspectorTest, AFileOnAnSSHServerShowsItsIconAndNoPreview)
{
    auto server = connectAsKeyAccount();
    const QString path = makeServerFolder(*server) + QStringLiteral("/notes.txt");
    {
        auto writer = server->makeWriter(path);
        writer->write("on the server");
        writer->finish();
    }
    inspect({path}, server);
    EXPECT_EQ(inspector->titleLabel()->text(), QStringLiteral("notes.txt"));
    EXPECT_EQ(inspector->shownPreview(), inspector->iconView());
    EXPECT_FALSE(inspector->iconView()->pixmap().isNull());
    EXPECT_FALSE(inspector->previewBar()->isVisible());
    // A preview that arrived late would have landed by now, so the empty text view proves
    // something.
    ASSERT_TRUE(settle());
    EXPECT_TRUE(inspector->textView()->toPlainText().isEmpty());
    // "on the server" is 13 bytes long.
    EXPECT_EQ(rowValue(QStringLiteral("General"), QStringLiteral("Size")),
              QStringLiteral("13 bytes (13 bytes)"));
}

} // namespace
} // namespace Pallesk::Testing
