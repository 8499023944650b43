#include "SFTPFileSystemProvider.h"

#include "CancellationToken.h"
#include "ChannelStream.h"
#include "ExpectedLengthStream.h"
#include "FileNaming.h"
#include "FileSystemProviderError.h"
#include "FolderWalkStep.h"
#include "LeftTemporaryStore.h"
#include "ListedItems.h"
#include "ListingProgress.h"
#include "PartialCopyError.h"
#include "ProviderPath.h"
#include "RunningScript.h"
#include "SFTPConnectionError.h"
#include "SFTPFileReader.h"
#include "SFTPFileWriter.h"
#include "SFTPProtocolError.h"
#include "SSHAskpassServer.h"
#include "TransferHiddenName.h"

#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <limits>

namespace Pallesk {

namespace {

constexpr quint64 largestSize = quint64(std::numeric_limits<qint64>::max());
// How long after a cut the server may still write what reached it before: ssh gives a silent server up after
// three keep-alives 30 seconds apart.
constexpr int serverWritesAfterCutSeconds = 90;

QByteArray pathPayload(const QString& path)
{
    QByteArray payload;
    SFTPWire::appendString(payload, path);
    return payload;
}

// What an SFTP failure status says in our words; the server's own words are the error's details.
const QString serverFailureReason = QStringLiteral("The server couldn’t complete the request.");

// Servers that answer a refusal of the system with the generic failure code and its words in the message
// (rclone's: "open /srv/…/up: permission denied").
bool refusesPermission(const QString& words)
{
    const auto lowered = words.toLower();
    return lowered.contains(QLatin1String("permission denied")) ||
           lowered.contains(QLatin1String("access denied")) ||
           lowered.contains(QLatin1String("operation not permitted"));
}

// A request whose success carries nothing: ok or any reply that is not a status.
void expectSuccess(const SFTPResponse& response)
{
    SFTPConnection::throwUnlessOk(response);
}

} // namespace

void SFTPFileSystemProvider::throwProviderError(std::exception_ptr error, const QString& path)
{
    try {
        std::rethrow_exception(error);
    } catch (const FileSystemProviderError&) {
        throw;
    } catch (const SFTPConnectionError& connectionError) {
        if (connectionError.kind() != SFTPConnectionError::Kind::connectionLost ||
            !connectionError.itemName().isEmpty())
            throw;
        throw connectionError.aboutItem(TransferHiddenName::shownName(ProviderPath::lastComponent(path)));
    } catch (const CancellationError&) {
        throw;
    } catch (const SFTPStatus& status) {
        // The sentence is ours and names the user's item; the server's words (which may name its own folders
        // and our temporaries) go to the details, with the names the user knows.
        const auto words = TransferHiddenName::withShownNames(status.message());
        if (status.is(SFTPStatusCode::noSuchFile))
            throw FileSystemProviderError::notFound(path);
        if (status.is(SFTPStatusCode::permissionDenied))
            throw FileSystemProviderError::permissionDenied(path);
        if (refusesPermission(words))
            throw FileSystemProviderError::permissionDenied(path).withDetails(words);
        throw FileSystemProviderError::operationFailed(path, serverFailureReason).withDetails(words);
    } catch (const std::exception& other) {
        throw FileSystemProviderError::operationFailed(path, errorDescription(other));
    }
}

std::shared_ptr<SFTPFileSystemProvider> SFTPFileSystemProvider::connect(const SSHDestination& destination,
                                                                        const SSHPrompting* prompting)
{
    std::unique_ptr<SSHAskpassServer> askpass;
    if (prompting)
        askpass = std::make_unique<SSHAskpassServer>(prompting->answer);
    // Once the session is set up, ssh ending means the connection was lost, whatever it writes about it.
    auto established = std::make_shared<std::atomic<bool>>(false);
    // The prompt server goes when connecting ends, whatever the outcome: ssh asks its questions only now.
    auto connection = SFTPConnection::start(
        SSHDestination::sshExecutablePath(), destination.sftpArguments(prompting != nullptr),
        SSHPrompting::environment(prompting, askpass.get()),
        [destination, established](const QString& errorOutput) {
            if (*established)
                return std::make_exception_ptr(SFTPConnectionError::connectionLost(destination.host));
            return std::make_exception_ptr(SFTPConnectionError::classify(errorOutput, destination));
        });
    auto provider = open(std::move(connection), destination);
    *established = true;
    // More sessions for files in flight log in as this one did, without asking anything.
    provider->m_sessions = std::make_shared<SFTPSessionPool>(provider->m_connection, [destination] {
        auto opened = std::make_shared<std::atomic<bool>>(false);
        auto extra = SFTPConnection::start(
            SSHDestination::sshExecutablePath(), destination.sftpArguments(false),
            SSHPrompting::environment(nullptr, nullptr), [destination, opened](const QString& errorOutput) {
                if (*opened)
                    return std::make_exception_ptr(SFTPConnectionError::connectionLost(destination.host));
                return std::make_exception_ptr(SFTPConnectionError::classify(errorOutput, destination));
            });
        *opened = true;
        return extra;
    });
    // What earlier writers and copies had to leave behind on this server goes now (on a thread of its own),
    // where it is still as they left it.
    LeftTemporaryStore::shared().removeLeftoversInBackground(provider);
    return provider;
}

std::shared_ptr<SFTPFileSystemProvider>
SFTPFileSystemProvider::open(std::shared_ptr<SFTPConnection> connection,
                             std::optional<SSHDestination> destination)
{
    std::shared_ptr<SFTPFileSystemProvider> provider(new SFTPFileSystemProvider);
    provider->m_homePath = connection->realPath(QStringLiteral("."));
    provider->m_connection = std::move(connection);
    provider->m_sessions = std::make_shared<SFTPSessionPool>(provider->m_connection, nullptr);
    if (destination) {
        provider->m_id = destination->providerID();
        provider->m_displayName = destination->displayName();
    } else {
        provider->m_id = QStringLiteral("sftp://");
        provider->m_displayName = QStringLiteral("SFTP");
    }
    provider->m_destination = std::move(destination);
    return provider;
}

SFTPAttributes SFTPFileSystemProvider::lstat(const QString& path)
{
    const auto response = m_connection->request(SFTPPacketType::lstat, pathPayload(path));
    if (response.kind != SFTPResponse::Kind::attributes)
        SFTPConnection::throwUnexpected(response);
    return response.attributes;
}

std::optional<SFTPAttributes> SFTPFileSystemProvider::statIfPossible(const QString& path)
{
    try {
        const auto response = m_connection->request(SFTPPacketType::stat, pathPayload(path));
        if (response.kind == SFTPResponse::Kind::attributes)
            return response.attributes;
    } catch (...) {
    }
    return std::nullopt;
}

FileItem SFTPFileSystemProvider::makeItem(const QString& path, const QString& name,
                                          const SFTPAttributes& attributes, bool looksThroughLinks)
{
    FileItem item;
    item.path = path;
    item.name = name;
    item.isSymbolicLink = attributes.isSymbolicLink();
    if (item.isSymbolicLink && looksThroughLinks) {
        const auto target = statIfPossible(path);
        item.isDirectory = target && target->isDirectory();
    } else if (!item.isSymbolicLink) {
        item.isDirectory = attributes.isDirectory();
    }
    item.isHidden = name.startsWith(u'.');
    if (attributes.sizeInBytes)
        item.sizeInBytes = qint64(std::min(*attributes.sizeInBytes, largestSize));
    // The UTC time spec keeps the date inside the value; a QTimeZone would give each one an allocation.
    if (attributes.modifiedAtSeconds)
        item.modifiedAt = QDateTime::fromSecsSinceEpoch(*attributes.modifiedAtSeconds, Qt::UTC);
    return item;
}

QList<FileItem> SFTPFileSystemProvider::listItems(const QString& folderPath)
{
    // Each name once, its first entry winning; the items gather compactly as the pages arrive, so that a
    // large folder costs its answer once, and the count so far is reported for whoever shows it.
    ListedItems items;
    // Links taken, by their place: each is looked through (STAT) once the handle is closed, and only once
    // however often the server names it.
    struct TakenLink {
        qsizetype index;
        QString path;
        QString name;
        SFTPAttributes attributes;
    };
    std::vector<TakenLink> links;
    try {
        m_connection->readDirectory(folderPath, m_listedItemsLimit, [&](SFTPNameEntry&& entry) {
            // A name the server sends that could not be one path component is left out.
            if (!FileNaming::isUsableListedName(entry.filename))
                return;
            const QString path = ProviderPath::join(folderPath, entry.filename);
            if (!items.append(makeItem(path, entry.filename, entry.attributes, false)))
                return;
            ListingProgress::report(items.size());
            if (entry.attributes.isSymbolicLink())
                links.push_back({items.size() - 1, path, std::move(entry.filename), entry.attributes});
        });
        for (const auto& link : links)
            items.replace(link.index, makeItem(link.path, link.name, link.attributes));
    } catch (...) {
        throwProviderError(std::current_exception(), folderPath);
    }
    return items.take();
}

QList<FileItem> SFTPFileSystemProvider::contentsOfFolder(const QString& path)
{
    return listItems(path);
}

FileItem SFTPFileSystemProvider::item(const QString& path)
{
    try {
        const auto attributes = lstat(path);
        return makeItem(ProviderPath::normalize(path), ProviderPath::lastComponent(path), attributes);
    } catch (...) {
        throwProviderError(std::current_exception(), path);
    }
}

FileDetails SFTPFileSystemProvider::details(const QString& path)
{
    FileDetails details;
    details.item = item(path);
    SFTPAttributes attributes;
    try {
        attributes = lstat(path);
    } catch (...) {
        throwProviderError(std::current_exception(), path);
    }
    if (const auto parent = ProviderPath::parent(path)) {
        try {
            // The parent's listing is read up to the item's first entry (its handle closed there).
            const QString name = ProviderPath::lastComponent(path);
            std::optional<QString> longname;
            struct Found {};
            try {
                m_connection->readDirectory(*parent, m_listedItemsLimit, [&](SFTPNameEntry&& entry) {
                    if (entry.filename != name)
                        return;
                    longname = std::move(entry.longname);
                    throw Found{};
                });
            } catch (const Found&) {
            }
            const QStringList pieces =
                longname ? longname->split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
                         : QStringList();
            if (pieces.size() >= 4) {
                details.ownerName = pieces[2];
                details.groupName = pieces[3];
            }
        } catch (const CancellationError&) {
            throw;
        } catch (...) {
            // The owner's name is a nicety: without the listing, the ids below stand for it.
        }
    }
    if (!details.ownerName) {
        if (attributes.userID)
            details.ownerName = QStringLiteral("uid %1").arg(*attributes.userID);
        if (attributes.groupID)
            details.groupName = QStringLiteral("gid %1").arg(*attributes.groupID);
    }
    if (details.item.isSymbolicLink) {
        try {
            details.symbolicLinkDestination = m_connection->readLink(path);
        } catch (const CancellationError&) {
            throw;
        } catch (...) {
        }
    }
    if (details.item.isFolder()) {
        try {
            // Counted as the pages arrive: the names alone, each once.
            QSet<QString> names;
            m_connection->readDirectory(path, m_listedItemsLimit,
                                        [&](SFTPNameEntry&& entry) { names.insert(entry.filename); });
            details.itemCount = int(names.size());
        } catch (const CancellationError&) {
            throw;
        } catch (...) {
        }
    }
    if (attributes.permissions)
        details.permissions = FilePermissions{quint16(*attributes.permissions & 0xFFFF)};
    details.additionalAttributesTitle = QStringLiteral("Object");
    return details;
}

void SFTPFileSystemProvider::makeFolderRequest(const QString& path)
{
    const auto response = m_connection->request(SFTPPacketType::mkdir, [&] {
        QByteArray payload = pathPayload(path);
        SFTPWire::appendEmptyAttributes(payload);
        return payload;
    }());
    throwIfNameTaken(response, path);
    expectSuccess(response);
}

void SFTPFileSystemProvider::throwIfNameTaken(const SFTPResponse& response, const QString& path)
{
    if (response.kind != SFTPResponse::Kind::status || !response.status->is(SFTPStatusCode::failure))
        return;
    try {
        (void)lstat(path);
    } catch (...) {
        throw *response.status;
    }
    throw FileSystemProviderError::alreadyExists(path);
}

void SFTPFileSystemProvider::refuseTakenName(const QString& path)
{
    try {
        (void)lstat(path);
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        return;
    }
    throw FileSystemProviderError::alreadyExists(path);
}

void SFTPFileSystemProvider::createFolder(const QString& path)
{
    try {
        refuseTakenName(path);
        makeFolderRequest(path);
    } catch (...) {
        throwProviderError(std::current_exception(), path);
    }
}

void SFTPFileSystemProvider::createEmptyFile(const QString& path)
{
    try {
        refuseTakenName(path);
        QByteArray payload = pathPayload(path);
        SFTPWire::appendUInt32(payload,
                               SFTPOpenFlags::write | SFTPOpenFlags::create | SFTPOpenFlags::exclusive);
        SFTPWire::appendEmptyAttributes(payload);
        const auto response = m_connection->request(SFTPPacketType::open, payload);
        throwIfNameTaken(response, path);
        if (response.kind != SFTPResponse::Kind::handle)
            SFTPConnection::throwUnexpected(response);
        QByteArray handle;
        SFTPWire::appendLengthPrefixed(handle, response.bytes);
        expectSuccess(m_connection->request(SFTPPacketType::close, handle));
    } catch (...) {
        throwProviderError(std::current_exception(), path);
    }
}

void SFTPFileSystemProvider::moveItem(const QString& sourcePath, const QString& destinationPath,
                                      const CopyProgressCallback&)
{
    try {
        // A change of case alone finds the item itself on a server that ignores case.
        if (sourcePath.compare(destinationPath, Qt::CaseInsensitive) != 0)
            refuseTakenName(destinationPath);
        QByteArray payload = pathPayload(sourcePath);
        SFTPWire::appendString(payload, destinationPath);
        const auto response = m_connection->request(SFTPPacketType::rename, payload);
        throwIfNameTaken(response, destinationPath);
        expectSuccess(response);
    } catch (...) {
        throwProviderError(std::current_exception(), sourcePath);
    }
}

QString SFTPFileSystemProvider::moveToTrash(const QString& path)
{
    throw FileSystemProviderError::operationFailed(path, QStringLiteral("This server has no Trash."));
}

void SFTPFileSystemProvider::removeRecursively(const QString& path, const FolderWalkStep::Ptr& parent)
{
    SFTPAttributes attributes;
    try {
        checkCancelled();
        attributes = lstat(path);
        if (!attributes.isDirectory()) {
            expectSuccess(m_connection->request(SFTPPacketType::remove, pathPayload(path)));
            return;
        }
    } catch (...) {
        throwProviderError(std::current_exception(), path);
    }
    const auto step = parent ? FolderWalkStep::enter(parent, path) : FolderWalkStep::start(path);
    // The names alone, each once, are kept of the listing.
    QStringList names;
    try {
        QSet<QString> seen;
        m_connection->readDirectory(path, m_listedItemsLimit, [&](SFTPNameEntry&& entry) {
            const qsizetype before = seen.size();
            seen.insert(entry.filename);
            if (seen.size() != before && FileNaming::isUsableListedName(entry.filename))
                names.append(std::move(entry.filename));
        });
    } catch (...) {
        throwProviderError(std::current_exception(), path);
    }
    for (const auto& name : names)
        removeRecursively(ProviderPath::join(path, name), step);
    try {
        expectSuccess(m_connection->request(SFTPPacketType::rmdir, pathPayload(path)));
    } catch (...) {
        throwProviderError(std::current_exception(), path);
    }
}

void SFTPFileSystemProvider::deleteItem(const QString& path)
{
    removeRecursively(path, nullptr);
}

QByteArray SFTPFileSystemProvider::openFile(const QString& path, quint32 flags)
{
    return openFile(*m_connection, path, flags);
}

QByteArray SFTPFileSystemProvider::openFile(SFTPConnection& connection, const QString& path, quint32 flags)
{
    QByteArray payload = pathPayload(path);
    SFTPWire::appendUInt32(payload, flags);
    SFTPWire::appendEmptyAttributes(payload);
    try {
        const auto response = connection.request(SFTPPacketType::open, payload);
        if (response.kind != SFTPResponse::Kind::handle)
            SFTPConnection::throwUnexpected(response);
        return response.bytes;
    } catch (...) {
        throwProviderError(std::current_exception(), path);
    }
}

std::shared_ptr<SFTPSessionPool::Lease> SFTPFileSystemProvider::leaseSession()
{
    return SFTPSessionPool::lease(m_sessions, std::min(streamLimit(), maximumSessions));
}

FileChunkStream SFTPFileSystemProvider::readContents(const QString& path)
{
    auto lease = leaseSession();
    const QByteArray handle = openFile(*lease->connection(), path, SFTPOpenFlags::read);
    auto reader =
        std::make_shared<SFTPFileReader>(lease->connection(), handle, path, m_readLength, readWindow);
    // The reader keeps its own window of READs; the channel holds a couple of chunks on top of it, so the
    // consumer never waits for a round trip and never lets the reader run far ahead. The session stays
    // leased while the stream lives.
    return ChannelStream<QByteArray>::start(2, [reader, lease](ChannelSink<QByteArray>& sink) {
        while (auto chunk = reader->nextChunk()) {
            if (!sink.yield(std::move(*chunk)))
                return; // the consumer went away; the reader's release closes the handle
        }
    });
}

namespace {

// A writer that keeps its session leased until it is done with.
class LeasedWriter final : public FileWriter {
public:
    LeasedWriter(FileWriterPtr writer, std::shared_ptr<SFTPSessionPool::Lease> lease)
        : m_lease(std::move(lease)), m_writer(std::move(writer))
    {}
    void write(const QByteArray& chunk) override { m_writer->write(chunk); }
    void finish() override { m_writer->finish(); }
    void cancel() noexcept override { m_writer->cancel(); }

private:
    // Declared first, so that the writer (which may still cancel) goes before the lease.
    std::shared_ptr<SFTPSessionPool::Lease> m_lease;
    FileWriterPtr m_writer;
};

} // namespace

FileWriterPtr SFTPFileSystemProvider::makeWriter(const QString& path)
{
    auto lease = leaseSession();
    auto writer = SFTPFileWriter::open(lease->connection(), path, m_id);
    return std::make_unique<LeasedWriter>(std::move(writer), std::move(lease));
}

void SFTPFileSystemProvider::copyItem(const QString& sourcePath, const QString& destinationPath,
                                      const CopyProgressCallback& progress)
{
    // The caller has settled conflicts; an item already at the destination is never replaced here.
    if (existingItem(destinationPath))
        throw FileSystemProviderError::alreadyExists(destinationPath);
    const FileItem source = item(sourcePath);
    const QString target = ProviderPath::normalize(destinationPath);
    CopyProgress state;
    if (!source.isDirectory || source.isSymbolicLink) {
        // The writer puts the file in place only once it is whole.
        copyEntry(source, target, nullptr, state, progress);
        return;
    }
    copyFolder(source, target, state, progress);
}

// The folder is built under a hidden name (unless the target has one already) and takes its name once it is
// whole. A failure or cancellation removes the hidden folder and everything in it: all of it is this copy's.
// When the connection is lost meanwhile, only a hidden folder can stay behind, never one that looks whole,
// and it is remembered for the next connection to remove.
void SFTPFileSystemProvider::copyFolder(const FileItem& source, const QString& target, CopyProgress& progress,
                                        const CopyProgressCallback& callback)
{
    const QString name = ProviderPath::lastComponent(target);
    const QString building =
        TransferHiddenName::isHiddenName(name)
            ? target
            : ProviderPath::join(ProviderPath::parent(target).value_or(QStringLiteral("/")),
                                 TransferHiddenName::make(name));
    bool made = false;
    try {
        createFolder(building);
        made = true;
        const auto step = FolderWalkStep::start(source.path);
        for (const auto& child : listItems(source.path)) {
            checkCancelled();
            copyEntry(child, ProviderPath::join(building, child.name), step, progress, callback);
        }
        if (building != target)
            moveItem(building, target, {});
    } catch (...) {
        auto error = std::current_exception();
        const auto cutAt = QDateTime::currentDateTimeUtc();
        try {
            std::rethrow_exception(error);
        } catch (const FileSystemProviderError& failure) {
            // An error about the hidden folder or what lies in it names the folder the user asked for.
            if (building != target && ProviderPath::isSameOrDescendant(failure.path(), building))
                error = std::make_exception_ptr(
                    FileSystemProviderError(failure.kind(), target + failure.path().mid(building.size()),
                                            failure.reason())
                        .withDetails(failure.details().value_or(QString())));
        } catch (...) {
        }
        if (made) {
            CurrentCancellation::Scope shielded{CancellationToken()};
            try {
                removeRecursively(building, nullptr);
            } catch (...) {
                // The server can't be reached (a refusal of a part is an answer, but leaves it too): the
                // hidden folder waits for the next connection, and the error says so.
                LeftTemporary left{m_id, building};
                left.kind = LeftTemporary::Kind::folder;
                left.latestModification = cutAt.addSecs(serverWritesAfterCutSeconds);
                LeftTemporaryStore::shared().remember(left);
                throw PartialCopyError(error, TransferHiddenName::shownName(name));
            }
        }
        std::rethrow_exception(error);
    }
}

void SFTPFileSystemProvider::copyEntry(const FileItem& source, const QString& targetPath,
                                       const FolderWalkStep::Ptr& parent, CopyProgress& progress,
                                       const CopyProgressCallback& callback)
{
    if (source.isSymbolicLink && source.isDirectory)
        return;
    if (source.isDirectory) {
        const auto step =
            parent ? FolderWalkStep::enter(parent, source.path) : FolderWalkStep::start(source.path);
        createFolder(targetPath);
        for (const auto& child : listItems(source.path)) {
            checkCancelled();
            copyEntry(child, ProviderPath::join(targetPath, child.name), step, progress, callback);
        }
        return;
    }
    SFTPFileReader reader(m_connection, openFile(source.path, SFTPOpenFlags::read), source.path, m_readLength,
                          readWindow);
    auto writer = SFTPFileWriter::open(m_connection, targetPath, m_id);
    progress.currentFileName = source.name;
    try {
        qint64 received = 0;
        while (auto chunk = reader.nextChunk()) {
            checkCancelled();
            writer->write(*chunk);
            received += chunk->size();
            progress.copiedBytes += chunk->size();
            if (callback)
                callback(progress);
        }
        // A file that ends before its listed size (cut short, or shrunk since) is no copy.
        ExpectedLengthStream::checkEnd(source.name, received, ExpectedLengthStream::expectedSizeOf(source));
        writer->finish();
    } catch (...) {
        writer->cancel();
        throw;
    }
    progress.copiedFiles += 1;
    if (callback)
        callback(progress);
}

std::optional<qint64> SFTPFileSystemProvider::availableCapacity(const QString& path)
{
    try {
        if (const auto bytes = m_connection->statvfs(path))
            return qint64(std::min(*bytes, largestSize));
    } catch (...) {
    }
    return std::nullopt;
}

void SFTPFileSystemProvider::disconnect()
{
    m_sessions->terminateExtraSessions();
    m_connection->terminate();
}

bool SFTPFileSystemProvider::hasEndedConnection() const
{
    return m_connection->isClosed();
}

std::optional<QUrl> SFTPFileSystemProvider::url(const QString& path) const
{
    if (!m_destination)
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("sftp"));
    if (m_destination->username)
        url.setUserName(*m_destination->username);
    url.setHost(m_destination->host);
    if (m_destination->port)
        url.setPort(*m_destination->port);
    url.setPath(ProviderPath::normalize(path));
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QString> SFTPFileSystemProvider::sshTerminalHost() const
{
    if (!m_destination)
        return std::nullopt;
    return m_destination->host;
}

QStringList SFTPFileSystemProvider::sshTerminalArguments(const QString& remoteCommand) const
{
    if (!m_destination)
        return {};
    return m_destination->terminalArguments(remoteCommand);
}

} // namespace Pallesk

namespace Pallesk {

ShellScriptResult SFTPFileSystemProvider::runShellScript(const QString& script, const SSHPrompting* prompting)
{
    if (!m_destination)
        throw SFTPConnectionError::connectionClosed();
    std::unique_ptr<SSHAskpassServer> askpass;
    if (prompting)
        askpass = std::make_unique<SSHAskpassServer>(prompting->answer);
    const QStringList arguments =
        m_destination->sshArguments(prompting != nullptr) +
        QStringList{QStringLiteral("--"), m_destination->host, QStringLiteral("sh -s")};
    RunningScript running(SSHDestination::sshExecutablePath(), arguments,
                          SSHPrompting::environment(prompting, askpass.get()));
    const auto token = CurrentCancellation::token();
    auto registration = token.onCancel([&running] { running.stop(10); });
    ShellScriptResult result = running.run(script.toUtf8());
    registration.reset();
    if (token.isCancelled())
        throw CancellationError();
    if (result.exitStatus == 255)
        throw SFTPConnectionError::classify(result.errorOutput, *m_destination);
    return result;
}

} // namespace Pallesk
