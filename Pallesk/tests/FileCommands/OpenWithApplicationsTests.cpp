/*
 * Checks which applications the “Open With” menu offers for a selection, in what order, and how
 * the chosen one is started. The fixture writes a small set of desktop entries, one association
 * list and three sample files into temporary folders. The tests then ask a new lookup object about
 * them. The last test adds an entry of its own, whose program records the arguments it was given.
 */
#include "OpenWithApplications.h"

#include "TemporaryFolder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

using namespace Pallesk;
using Pallesk::Testing::TemporaryFolder;

namespace {

class OpenWithApplicationsTest : public ::testing::Test {
protected:
    // Two entries claim text/plain but must not turn up in the results: console.desktop needs a
    // terminal, and the program of gone.desktop doesn't exist. The nested entry claims image/png,
    // but the association list removes it under the ID vendor-nested.desktop, with a dash for the
    // folder. Viewer's Exec has no folder, so its program has to be found through the search path.
    void SetUp() override
    {
        application("editor.desktop", "Editor", "text/plain;", "/bin/true %F");
        application("viewer.desktop", "Viewer", "text/plain;text/markdown;", "true %U");
        application("mdonly.desktop", "Markdown Only", "text/markdown;", "/bin/true %f");
        application("images.desktop", "Images", "image/png;", "/bin/true %f");
        application("console.desktop", "Console", "text/plain;", "/bin/true %f", "Terminal=true\n");
        application("gone.desktop", "Gone", "text/plain;", "/nonexistent/program %f");
        application("vendor/nested.desktop", "Nested", "image/png;", "/bin/true %f");
        config.write("mimeapps.list",
                     "[Default Applications]\ntext/plain=viewer.desktop\nimage/png=images.desktop\n"
                     "[Removed Associations]\nimage/png=vendor-nested.desktop;\n");
        text = files.write("a.txt", "plain words\n");
        markdown = files.write("b.md", "# Heading\n");
        image = files.write("c.png");
    }

    void application(const QString& relativePath, const QString& name, const QString& mimeTypes,
                     const QString& exec, const QString& extra = {})
    {
        data.write("applications/" + relativePath,
                   ("[Desktop Entry]\nType=Application\nName=" + name + "\nMimeType=" + mimeTypes +
                    "\nExec=" + exec + "\n" + extra)
                       .toUtf8());
    }

    // Each call builds a new object, so entries that a test adds after SetUp are seen as well.
    OpenWithApplications lookup() const { return OpenWithApplications({config.path()}, {data.path()}, {}); }

    TemporaryFolder config;
    TemporaryFolder data;
    TemporaryFolder files;
    QString text;
    QString markdown;
    QString image;
};

TEST_F(OpenWithApplicationsTest, ListsTheCommonApplicationsWithTheDefaultFirst)
{
    // Markdown is opened by mdonly, viewer and editor, plain text by viewer and editor, so two are
    // common to both. The viewer leads as the default of text/plain, which also serves Markdown, a
    // type with no default of its own here.
    const auto menu = lookup().menu({markdown, text});
    ASSERT_EQ(menu.suggestions.size(), 2);
    EXPECT_EQ(menu.suggestions[0], (OpenWithApplications::Item{"viewer.desktop", "Viewer (default)", true}));
    EXPECT_EQ(menu.suggestions[1], (OpenWithApplications::Item{"editor.desktop", "Editor", false}));
    // The plain-text editor is among the suggestions, so it is not offered again.
    EXPECT_FALSE(menu.plainTextEditor);

    // Applications that name the type themselves come before those reached through its parent:
    // editor.desktop claims only text/plain and so comes last.
    EXPECT_EQ(lookup().applicationsForType("text/markdown"),
              (QStringList{"mdonly.desktop", "viewer.desktop", "editor.desktop"}));
}

TEST_F(OpenWithApplicationsTest, FilesNoApplicationOpensTogetherOfferThePlainTextEditor)
{
    // The image is opened only by images.desktop and the text only by the viewer and the editor,
    // so nothing is common. The plain-text editor offered instead is the default of text/plain,
    // and its title goes without “(default)”.
    const auto menu = lookup().menu({image, text});
    EXPECT_TRUE(menu.suggestions.isEmpty());
    ASSERT_TRUE(menu.plainTextEditor);
    EXPECT_EQ(menu.plainTextEditor->desktopID, "viewer.desktop");
    EXPECT_EQ(menu.plainTextEditor->title, "Viewer");

    // Removed associations and entries without a runnable program are left out.
    EXPECT_EQ(lookup().applicationsForType("image/png"), QStringList{"images.desktop"});
}

TEST_F(OpenWithApplicationsTest, TheDefaultGoesFirstOnlyWhenItOpensEveryFile)
{
    const auto lookupNow = lookup();
    EXPECT_EQ(lookupNow.suggestedApplications({markdown, text}, QString("editor.desktop")),
              (QStringList{"editor.desktop", "viewer.desktop"}));
    // mdonly.desktop can't open the text file, so naming it as the default neither adds it nor
    // changes the order.
    EXPECT_EQ(lookupNow.suggestedApplications({markdown, text}, QString("mdonly.desktop")),
              (QStringList{"viewer.desktop", "editor.desktop"}));
}

TEST_F(OpenWithApplicationsTest, OpensWithAnArgumentVectorNeverAShell)
{
    const QString output = files.filePath("arguments.out");
    // The script writes each argument on a line of its own, so a name split at its blanks would
    // show up as extra lines.
    const QString script =
        files.write("record.sh", ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + output + "'\n").toUtf8());
    // An entry counts only if its program can be run, so without the execute permission
    // record.desktop would not be usable.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    application("record.desktop", "Record", "text/plain;", script + " %F");
    // A shell that parsed this name would carry out the parts in $( ) and backquotes. In an
    // argument vector they are plain characters.
    const QString odd = files.write("a $(touch pwned) `x`.txt", "x");

    lookup().open("record.desktop", {text, odd});
    // The program writes its arguments in its own time: they are read until they are whole.
    const QByteArray expected = (text + "\n" + odd + "\n").toUtf8();
    QByteArray written;
    // The output file exists, empty or half written, before the script is done. It is opened anew
    // every 20 ms until the whole text matches, and after 30 seconds the comparison below reports
    // what was there.
    for (const QDeadlineTimer deadline(30000); written != expected && !deadline.hasExpired();) {
        QThread::msleep(20);
        QFile file(output);
        written = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    EXPECT_EQ(written, expected);
    EXPECT_FALSE(QFileInfo::exists(files.filePath("pwned")));
    EXPECT_ANY_THROW(lookup().open("missing.desktop", {text}));
}

} // namespace
