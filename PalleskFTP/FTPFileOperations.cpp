// The operations of FTPFileSystemProvider that change the server: folders, copies, moves and deletion.
#include "FTPFileSystemProvider.h"

#include "CancellationToken.h"
#include "Error.h"
#include "ExpectedLengthStream.h"
#include "FTPFileReader.h"
#include "FTPFileWriter.h"
#include "FTPRequestErrors.h"
#include "FileSystemProviderError.h"
#include "LeftTemporaryStore.h"
#include "PartialCopyError.h"
#include "ProviderPath.h"
#include "TransferHiddenName.h"

namespace Pallesk {

using FTPRequestErrors::commandPath;

void FTPFileSystemProvider::createFolder(const QString& path)
{
    const auto normalized = ProviderPath::normalize(path);
    const auto parent = ProviderPath::parent(normalized);
    if (!parent)
        throw FileSystemProviderError::alreadyExists(path);
    // One listing of the parent answers both questions: is the parent there, and is the name free.
    bool taken = false;
    try {
        taken = listedEntry(*parent, ProviderPath::lastComponent(normalized)).has_value();
    } catch (const FileSystemProviderError& error) {
        if (error.kind() == FileSystemProviderError::Kind::notFound)
            throw FileSystemProviderError::notFound(path);
        throw;
    }
    if (taken)
        throw FileSystemProviderError::alreadyExists(path);
    runCommands({QStringLiteral("MKD ") + commandPath(path)}, path);
}

void FTPFileSystemProvider::createEmptyFile(const QString& path)
{
    if (existingItem(path))
        throw FileSystemProviderError::alreadyExists(path);
    // STOR would empty a file that someone stored under the name since the probe; APPE of nothing leaves its
    // bytes as they were. Such a file with contents is told apart by its size afterwards, and one the server
    // won't let us append to (or a folder) by the refusal: the name counts as taken. An empty file that
    // appeared in that window, or a second creator racing for the name, can't be told apart and shares it.
    const auto target = commandPath(path);
    try {
        m_client->perform([&](FTPConnection& connection, FTPCancellation& cancellation) {
            connection.appendNothing(target, cancellation);
        });
    } catch (const FTPRequestFailure& failure) {
        if (existingItem(path))
            throw FileSystemProviderError::alreadyExists(path);
        throwMapped(failure, path);
    }
    if (item(path).sizeInBytes.value_or(0) > 0)
        throw FileSystemProviderError::alreadyExists(path);
}

void FTPFileSystemProvider::refuseIntoItself(const QString& sourcePath, const QString& destinationPath,
                                             const QString& reason) const
{
    const auto source = ProviderPath::normalize(sourcePath);
    const auto destination = ProviderPath::normalize(destinationPath);
    if (destination == source)
        throw FileSystemProviderError::alreadyExists(destinationPath);
    if (ProviderPath::isSameOrDescendant(destination, source))
        throw FileSystemProviderError::operationFailed(destinationPath, reason);
}

void FTPFileSystemProvider::copyItem(const QString& sourcePath, const QString& destinationPath,
                                     const CopyProgressCallback& progress)
{
    refuseIntoItself(sourcePath, destinationPath, QStringLiteral("A folder can’t be copied into itself."));
    if (existingItem(destinationPath))
        throw FileSystemProviderError::alreadyExists(destinationPath);
    const auto source = lookUp(sourcePath).item;
    const auto destination = ProviderPath::normalize(destinationPath);
    CopyProgress record;
    if (source.isDirectory && !source.isSymbolicLink)
        copyFolder(source, destination, record, progress);
    else
        copyTree(source, destination, record, progress); // a file appears under its name only when whole
}

// The folder is built under a hidden name (unless the target has one already) and takes its name once it is
// whole, so a copy that stops half-way never looks finished. A failure or cancellation removes the hidden
// folder with everything in it (all of it this copy's); when that can't be done (the server is gone), the
// folder is remembered for the next connection to remove, and the error says what is left.
void FTPFileSystemProvider::copyFolder(const FileItem& source, const QString& target, CopyProgress& record,
                                       const CopyProgressCallback& progress)
{
    const QString name = ProviderPath::lastComponent(target);
    const QString building =
        TransferHiddenName::isHiddenName(name)
            ? target
            : ProviderPath::join(ProviderPath::parent(target).value_or(ProviderPath::root()),
                                 TransferHiddenName::make(name));
    bool made = false;
    try {
        runCommands({QStringLiteral("MKD ") + commandPath(building)}, building);
        made = true;
        const auto step = FolderWalkStep::start(source.path);
        for (const auto& child : contentsOfFolder(source.path))
            copyTree(child, ProviderPath::join(building, child.name), record, progress, step);
        if (building != target)
            moveItem(building, target, {});
    } catch (...) {
        auto failure = std::current_exception();
        const auto cutAt = QDateTime::currentDateTimeUtc();
        // An error about the hidden folder or what lies in it names the folder the user asked for.
        try {
            std::rethrow_exception(failure);
        } catch (const FileSystemProviderError& error) {
            if (building != target && ProviderPath::isSameOrDescendant(error.path(), building))
                failure = std::make_exception_ptr(FileSystemProviderError(
                    error.kind(), target + error.path().mid(building.size()), error.reason()));
        } catch (...) {
        }
        if (made && !deleteQuietly(building)) {
            LeftTemporary left{id(), building};
            left.kind = LeftTemporary::Kind::folder;
            left.latestModification = cutAt.addSecs(m_client->timeouts().stallSeconds);
            LeftTemporaryStore::shared().remember(left);
            throw PartialCopyError(failure, TransferHiddenName::shownName(name));
        }
        std::rethrow_exception(failure);
    }
}

void FTPFileSystemProvider::copyTree(const FileItem& item, const QString& destinationPath,
                                     CopyProgress& record, const CopyProgressCallback& progress,
                                     const FolderWalkStep::Ptr& parent)
{
    checkCancelled();
    // A link to a folder is not followed: copying it would copy what it points to, perhaps its own parent.
    if (item.isSymbolicLink && item.isDirectory)
        return;
    if (!item.isDirectory) {
        copyFile(item, destinationPath, record, progress);
        return;
    }
    const auto step = parent ? FolderWalkStep::enter(parent, item.path) : FolderWalkStep::start(item.path);
    runCommands({QStringLiteral("MKD ") + commandPath(destinationPath)}, destinationPath);
    for (const auto& child : contentsOfFolder(item.path))
        copyTree(child, ProviderPath::join(destinationPath, child.name), record, progress, step);
}

bool FTPFileSystemProvider::deleteQuietly(const QString& folderPath)
{
    const CurrentCancellation::Scope shielded{CancellationToken()};
    FileItem folder;
    folder.path = folderPath;
    folder.isDirectory = true;
    try {
        deleteTree(folder);
        return true;
    } catch (...) {
        // The server may be gone; the copy's own failure is what the user hears about.
        return false;
    }
}

void FTPFileSystemProvider::copyFile(const FileItem& item, const QString& destinationPath,
                                     CopyProgress& record, const CopyProgressCallback& progress)
{
    const auto target = commandPath(destinationPath);
    // A file that ends before its listed size (cut short, or shrunk since) is no copy.
    auto stream = ExpectedLengthStream::forItem(
        FTPFileReader::open(m_client, ProviderPath::normalize(item.path)), item);
    FTPFileWriter writer(m_client, target, item.sizeInBytes);
    record.currentFileName = item.name;
    const auto report = [&] {
        if (progress)
            progress(record);
    };
    try {
        while (auto chunk = stream->next()) {
            checkCancelled();
            writer.write(*chunk);
            record.copiedBytes += chunk->size();
            report();
        }
        writer.finish();
    } catch (...) {
        writer.cancel();
        throw;
    }
    record.copiedFiles += 1;
    report();
}

void FTPFileSystemProvider::moveItem(const QString& sourcePath, const QString& destinationPath,
                                     const CopyProgressCallback&)
{
    refuseIntoItself(sourcePath, destinationPath, QStringLiteral("A folder can’t be moved into itself."));
    if (existingItem(destinationPath))
        throw FileSystemProviderError::alreadyExists(destinationPath);
    const QStringList commands{QStringLiteral("RNFR ") + commandPath(sourcePath),
                               QStringLiteral("RNTO ") + commandPath(destinationPath)};
    runCommands(commands, sourcePath);
}

void FTPFileSystemProvider::deleteItem(const QString& path)
{
    deleteTree(lookUp(path).item);
}

void FTPFileSystemProvider::deleteTree(const FileItem& item)
{
    // Links are removed, never followed.
    if (!item.isDirectory || item.isSymbolicLink) {
        runCommands({QStringLiteral("DELE ") + commandPath(item.path)}, item.path);
        return;
    }
    // The listed children are deleted as listed: one listing per folder, not one per child.
    for (const auto& child : contentsOfFolder(item.path)) {
        checkCancelled();
        deleteTree(child);
    }
    runCommands({QStringLiteral("RMD ") + commandPath(item.path)}, item.path);
}

QString FTPFileSystemProvider::moveToTrash(const QString& path)
{
    throw FileSystemProviderError::operationFailed(path, QStringLiteral("FTP servers have no Trash."));
}

} // namespace Pallesk
