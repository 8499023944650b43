#pragma once

#include "FileSystemProvider.h"
#include "FileSystemProviderError.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Pallesk::Testing {

// What a provider's test run hands the conformance suite: how to make its provider and a fresh writable
// folder for each case, and the facts in which sources legitimately differ.
struct ProviderSuiteTarget {
    std::string name;
    std::function<FileSystemProviderPtr()> makeProvider;
    // Makes a new empty folder for one case and answers its path in the provider's path space.
    std::function<QString(FileSystemProvider&)> makeTestFolder;
    // Removes that folder after the case (default: the provider's deleteItem).
    std::function<void(FileSystemProvider&, const QString&)> removeTestFolder;

    struct Features {
        // createFolder refuses a missing parent with notFound and an existing folder with alreadyExists.
        bool strictFolders = true;
        // copyItem reports a last progress value holding all bytes and files.
        bool reportsCopyProgress = true;
        // A cancelled writer over an existing file leaves that file as it was.
        bool keepsOriginalOnCancelledReplace = true;
        // Names may hold a line feed and bytes that are not UTF-8.
        bool allowsAnyBytesInNames = false;
    } features;
};

void PrintTo(const ProviderSuiteTarget& target, std::ostream* stream);

// GoogleTest names for instantiations: the target's name.
std::string providerSuiteTargetName(const ::testing::TestParamInfo<ProviderSuiteTarget>& info);

class ProviderConformance : public ::testing::TestWithParam<ProviderSuiteTarget> {
protected:
    void SetUp() override;
    void TearDown() override;

    [[nodiscard]] QString at(const QString& relativePath) const;
    // Creates the folder and its missing parents inside the test folder.
    void makeFolders(const QString& path);
    // Writes a whole file through the provider's writer, creating its folder where needed.
    void writeFile(const QString& path, const QByteArray& contents);
    // Reads a whole file through the provider's stream; also answers the chunk sizes.
    QByteArray readFile(const QString& path, QList<qsizetype>* chunkSizes = nullptr);
    // The names of a folder's entries, sorted.
    QStringList names(const QString& folderPath);

    FileSystemProviderPtr provider;
    QString folder;
};

// Runs work and expects a FileSystemProviderError of the kind; answers it for further checks.
FileSystemProviderError expectProviderError(const std::function<void()>& work,
                                            FileSystemProviderError::Kind kind);

} // namespace Pallesk::Testing
