/*
 * Checks how a file's MIME type, its kind text and its plain-text flag are derived from a
 * FileItem. The items are bare records built by fileItem and folderItem, so the paths need not
 * exist on disk and only the name and the fields set here matter. The extension normally beats the
 * type reported by the provider, but special files such as pipes go by the reported type. Each
 * test makes its own resolver, and the table rows carry a name that is printed when they fail.
 */
#include "FileTypeResolver.h"

#include "DeferredProvider.h"

#include <gtest/gtest.h>

using namespace Pallesk;
using Testing::fileItem;
using Testing::folderItem;

namespace {

// A nullopt contentType means the provider reported nothing; an empty string is a separate case,
// which must lead to the same fallback type.
FileItem remoteFile(const QString& name, std::optional<QString> contentType = std::nullopt)
{
    FileItem item = fileItem(QStringLiteral("/remote/") + name);
    item.contentType = std::move(contentType);
    return item;
}

} // namespace

TEST(FileTypeResolver, TypeComesFromTheLastExtensionThenTheReportedType)
{
    FileTypeResolver resolver;
    struct Case {
        const char* name;
        FileItem item;
        const char* type;
    };
    // A package is a folder that is typed by its extension, unlike the plain folder.pdf below,
    // which stays inode/directory.
    FileItem app = folderItem("/remote/Thing.desktop");
    app.isPackage = true;
    // For archive.tar.gz only the final gz counts, giving application/gzip rather than a type for
    // the double extension or the reported zip. README has no extension, so its reported type is
    // used, lowercased and without the charset parameter.
    const Case cases[] = {
        {"folder", folderItem("/remote/folder.pdf"), "inode/directory"},
        {"package by extension", app, "application/x-desktop"},
        {"README with a reported type", remoteFile("README", "Text/Markdown; charset=utf-8"),
         "text/markdown"},
        {"README without one", remoteFile("README"), "application/octet-stream"},
        {"empty reported type", remoteFile("README", ""), "application/octet-stream"},
        {"last extension wins", remoteFile("archive.tar.gz", "application/zip"), "application/gzip"},
        {"extension beats the reported type", remoteFile("page.pdf", "text/html"), "application/pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolver.contentType(c.item).name(), QString::fromLatin1(c.type)) << c.name;
}

TEST(FileTypeResolver, KindTextPrefersTheProviderAndCapitalises)
{
    FileTypeResolver resolver;
    FileItem described = remoteFile("x.pdf");
    described.kindDescription = QStringLiteral("Container");
    EXPECT_EQ(resolver.kindName(described), QStringLiteral("Container"));
    EXPECT_EQ(resolver.kindName(remoteFile("README")), QStringLiteral("Document"));
    // The folder's wording is left open; the test asks only for some text that starts with a
    // capital.
    const QString folderKind = resolver.kindName(folderItem("/remote/f"));
    ASSERT_FALSE(folderKind.isEmpty());
    EXPECT_TRUE(folderKind.at(0).isUpper()) << folderKind.toStdString();
    EXPECT_NE(resolver.kindName(remoteFile("a.pdf")), QStringLiteral("Document"));
}

// SVG, HTML and RTF files hold readable characters, yet must answer false; JSON and source code
// must answer true.
TEST(FileTypeResolver, PlainTextLeavesOutRichTextHtmlAndImages)
{
    FileTypeResolver resolver;
    const std::pair<const char*, bool> cases[] = {
        {"main.cpp", true},    {"notes.txt", true},    {"data.json", true},
        {"script.py", true},   {"drawing.svg", false}, {"page.html", false},
        {"letter.rtf", false}, {"photo.png", false},   {"a.pdf", false}};
    for (const auto& [name, plain] : cases)
        EXPECT_EQ(resolver.isPlainText(remoteFile(QString::fromLatin1(name))), plain) << name;
}

TEST(FileTypeResolver, NormalisesReportedTypes)
{
    EXPECT_EQ(FileTypeResolver::normalizedMimeName(" \tText/HTML ; charset=utf-8"),
              QStringLiteral("text/html"));
    // Empty segments between semicolons are skipped, so the first one with content, image/PNG,
    // becomes the result.
    EXPECT_EQ(FileTypeResolver::normalizedMimeName(";  ;image/PNG"), QStringLiteral("image/png"));
    // In Qt a null and an empty QString compare equal, so this accepts either.
    EXPECT_EQ(FileTypeResolver::normalizedMimeName(""), QString());
}

TEST(FileTypeResolver, PipesSocketsDevicesAndBrokenLinksAreTheirOwnKind)
{
    FileTypeResolver resolver;
    struct Case {
        const char* name;
        const char* contentType;
        const char* kind;
    };
    // The name's extension does not make a pipe a document.
    const Case cases[] = {
        {"pipe.pdf", "inode/fifo", "Pipe"},
        {"socket", "inode/socket", "Socket"},
        {"tty", "inode/chardevice", "Character device"},
        {"disk", "inode/blockdevice", "Block device"},
        {"gone.txt", "inode/symlink", "Symbolic link"},
    };
    // The type must come back exactly as reported, even for pipe.pdf and gone.txt, whose
    // extensions would otherwise decide.
    for (const auto& c : cases) {
        FileItem item = fileItem(QStringLiteral("/data/") + QLatin1String(c.name));
        item.contentType = QString::fromLatin1(c.contentType);
        EXPECT_EQ(resolver.contentType(item).name(), QString::fromLatin1(c.contentType)) << c.name;
        EXPECT_EQ(resolver.kindName(item), QString::fromLatin1(c.kind)) << c.name;
    }
}
