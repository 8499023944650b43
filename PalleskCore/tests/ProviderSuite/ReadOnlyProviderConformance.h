#pragma once

#include "FileSystemProvider.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Pallesk::Testing {

// The provider contract for a read-only source whose tree is made outside the provider (an archive): the
// suite writes a seed tree into a local folder, the target makes a provider showing that tree, and every
// case reads it; every change must fail with readOnlyDisk and change nothing.
struct ReadOnlyProviderSuiteTarget {
    std::string name;
    // A provider showing the tree of the local folder at its root; what it makes beside the folder (as
    // seededFolder + ".ext") is removed with it.
    std::function<FileSystemProviderPtr(const QString& seededFolder)> makeProvider;
};

void PrintTo(const ReadOnlyProviderSuiteTarget& target, std::ostream* stream);
std::string
readOnlyProviderSuiteTargetName(const ::testing::TestParamInfo<ReadOnlyProviderSuiteTarget>& info);

class ReadOnlyProviderConformance : public ::testing::TestWithParam<ReadOnlyProviderSuiteTarget> {
protected:
    void SetUp() override;
    void TearDown() override;

    // The seed: relative paths of files with their contents, and of empty folders.
    static QList<std::pair<QString, QByteArray>> seedFiles();
    static QStringList seedFolders();

    QString caseFolder;
    QString seeded;
    FileSystemProviderPtr provider;
};

} // namespace Pallesk::Testing
