/*
 * Checks the rules for file names: which names are valid, which listed names can serve as path
 * components, where a number goes in a name, and how a free name is found in a folder. Tables of
 * cases drive the functions that work on text alone, while the searches run against an in-memory
 * provider filled beforehand. A free name is found in two ways: by probing the provider, or by
 * trying a creation again with the next number while it reports that the name is taken. In both,
 * an error of another kind ends the search and reaches the caller.
 */
#include "AvailableName.h"
#include "FileNaming.h"
#include "FileSystemProviderError.h"
#include "InMemoryProvider.h"

#include <vector>

#include <gtest/gtest.h>

namespace Pallesk {
namespace {

using Testing::InMemoryProvider;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(FileNamingTests, ValidNames)
{
    for (const char* name : {".hidden", "...", "   ", "a:b", " edge ", "ünïcode"})
        EXPECT_TRUE(FileNaming::isValidName(s(name))) << name;
    for (const char* name : {"", ".", "..", "a/b", "/"})
        EXPECT_FALSE(FileNaming::isValidName(s(name))) << name;
}

TEST(FileNamingTests, ListedNamesThatCannotBePathComponents)
{
    EXPECT_TRUE(FileNaming::isUsableListedName(s("a b.txt")));
    EXPECT_TRUE(FileNaming::isUsableListedName(s("..x")));
    // The last two strings hold a real NUL character. They are built with QChar(0) because s()
    // stops reading at the first NUL and would lose it.
    for (const QString& name :
         {s(""), s("."), s(".."), s("a/b"), s("/"), QString(QChar(0)), s("a") + QChar(0)})
        EXPECT_FALSE(FileNaming::isUsableListedName(name)) << name.toStdString();
}

TEST(FileNamingTests, NumberedName)
{
    const struct {
        const char* name;
        qint64 number;
        // With true the number goes in front of the last extension, so "archive.tar.gz" gives
        // "archive.tar 2.gz". A dot that starts or ends the name makes no extension, so ".profile"
        // and "name." get the number at their end.
        bool keepsExtension;
        const char* expected;
    } cases[] = {
        {"untitled.txt", 3, true, "untitled 3.txt"},
        {"untitled.txt", 3, false, "untitled.txt 3"},
        {"photo.jpg", 2, true, "photo 2.jpg"},
        {"archive.tar.gz", 2, true, "archive.tar 2.gz"},
        {"Project.old", 2, false, "Project.old 2"},
        {".profile", 2, true, ".profile 2"},
        {"name.", 2, true, "name. 2"},
        {"photo 2.jpg", 2, true, "photo 2 2.jpg"},
        {"untitled folder", 10, false, "untitled folder 10"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(FileNaming::numberedName(s(row.name), row.number, row.keepsExtension), s(row.expected))
            << row.name;
    }
}

TEST(FileNamingTests, AvailableNameTakesTheFirstFreeNumber)
{
    const struct {
        // Full paths, added as files; /work itself is there in each case.
        std::vector<const char*> existing;
        const char* name;
        bool keepsExtension;
        const char* folder;
        const char* expected;
    } cases[] = {
        {{}, "untitled folder", false, "/work", "/work/untitled folder"},
        {{"/work/untitled folder", "/work/untitled folder 2"},
         "untitled folder",
         false,
         "/work",
         "/work/untitled folder 3"},
        {{"/work/untitled folder 2"}, "untitled folder", false, "/work", "/work/untitled folder"},
        {{"/work/photo.jpg"}, "photo.jpg", true, "/work/", "/work/photo 2.jpg"},
        {{"/work/photo.jpg"}, "photo.jpg", false, "/work", "/work/photo.jpg 2"},
        {{"/x"}, "x", false, "/", "/x 2"},
    };
    for (const auto& row : cases) {
        const auto provider = std::make_shared<InMemoryProvider>();
        provider->addFolder(s("/work"));
        for (const char* path : row.existing)
            provider->addFile(s(path));
        // The bare name is tried first and numbers start at 2. With "untitled folder" and
        // "untitled folder 2" taken the answer is 3, but with only number 2 taken it is the bare
        // name.
        EXPECT_EQ(FileNaming::availableName(s(row.name), s(row.folder), row.keepsExtension, *provider),
                  s(row.expected))
            << row.name;
    }
}

TEST(FileNamingTests, AvailableNamePassesOnOtherErrors)
{
    const auto provider = std::make_shared<InMemoryProvider>();
    provider->addFile(s("/a"));
    // "/a" is taken, so the search has to probe "/a 2". That probe fails without telling whether
    // the path is free, so neither it nor a later number may be answered.
    provider->failPath(s("/a 2"), FileSystemProviderError::permissionDenied(s("/a 2")));
    try {
        (void)FileNaming::availableName(s("a"), s("/"), false, *provider);
        FAIL() << "no name may be answered when a probe fails";
    } catch (const FileSystemProviderError& error) {
        EXPECT_EQ(error, FileSystemProviderError::permissionDenied(s("/a 2")));
    }
}

TEST(FileNamingTests, CreateWithAvailableNameMovesOnWhileTheNameIsTaken)
{
    const auto provider = std::make_shared<InMemoryProvider>();
    provider->addFolder(s("/d/untitled folder"));
    provider->addFolder(s("/d/untitled folder 2"));
    // Taken between a probe and the creation: the exclusive create notices and takes the next number.
    const auto probed = FileNaming::availableName(s("untitled folder"), s("/d"), false, *provider);
    // The probe answered number 3, since the bare name and number 2 exist. With 3 now taken as
    // well, the creation below fails three times before number 4 succeeds.
    provider->addFolder(probed);

    QStringList attempts;
    const auto created =
        FileNaming::createWithAvailableName(s("untitled folder"), s("/d"), false, [&](const QString& path) {
            // Noted before the creation, so that attempts that throw are counted too.
            attempts.append(path);
            provider->createFolder(path);
        });
    EXPECT_EQ(created, s("/d/untitled folder 4"));
    EXPECT_EQ(attempts, (QStringList{s("/d/untitled folder"), s("/d/untitled folder 2"),
                                     s("/d/untitled folder 3"), s("/d/untitled folder 4")}));
    EXPECT_TRUE(provider->existingItem(created));
}

TEST(FileNamingTests, CreateWithAvailableNamePassesOnOtherErrors)
{
    int attempts = 0;
    EXPECT_THROW(FileNaming::createWithAvailableName(s("f.txt"), s("/"), true,
                                                     [&](const QString& path) {
                                                         ++attempts;
                                                         throw FileSystemProviderError::readOnlyDisk(path);
                                                     }),
                 FileSystemProviderError);
    // A read-only disk would refuse each further number as well, so the first failure has to be
    // the last attempt.
    EXPECT_EQ(attempts, 1);
}

} // namespace
} // namespace Pallesk
