/*
 * Connects to an FTP server and answers questions about its items by listing folders. Each listing
 * flows from listEntries through a per-entry callback, either to a search for one name or to a
 * whole folder's items, and symbolic links are then probed with further requests before the items
 * are handed out. The requests share one client, which also remembers which listing command
 * worked, so the first successful listing decides how later ones are made. Failed requests surface
 * as FTPRequestFailure and are translated into errors that name the path the caller asked about.
 */
#include "FTPFileSystemProvider.h"

#include "Error.h"
#include "FTPCertificates.h"
#include "FTPError.h"
#include "FTPFileReader.h"
#include "FTPFileWriter.h"
#include "FTPListingReader.h"
#include "FTPRequestErrors.h"
#include "FileNaming.h"
#include "FileSystemProviderError.h"
#include "ListedItems.h"
#include "ListingProgress.h"
#include "ProviderPath.h"

#include <algorithm>

namespace Pallesk {

namespace {

// An exception_ptr can't be asked for its type, so the mapped error is thrown and caught again
// here. A certificate problem becomes an FTPError that carries the server's certificate, or says
// that it couldn't be read; every other error is returned as it was mapped.
std::exception_ptr mapConnectFailure(const FTPRequestFailure& failure, const FTPDestination& destination)
{
    auto mapped = FTPRequestErrors::mapRequestFailure(failure, ProviderPath::root(), destination.host,
                                                      FTPRequestErrors::Stage::connecting);
    try {
        std::rethrow_exception(mapped);
    } catch (const FTPCertificateProblem& problem) {
        // Read anonymously: nothing of the user's reaches a server whose certificate is in question.
        const auto certificate = FTPCertificates::certificate(destination);
        if (!certificate)
            return std::make_exception_ptr(FTPError::certificateUnreadable(destination.host));
        return std::make_exception_ptr(FTPError::untrustedCertificate(
            *certificate, problem.kind() == FTPCertificateProblem::Kind::changed));
    } catch (...) {
        return mapped;
    }
}

// The last length characters of text in a string that shares text's storage: they end where it ends, so
// they are terminated as every string's characters are, and changing either string copies it first. A
// listed item's path and name then take one allocation, not two.
QString sharedSuffix(const QString& text, qsizetype length)
{
    // Moving the pointer inside data_ptr() doesn't detach the copy, which is what keeps the
    // storage shared. For "/a/b.txt" (8 characters) and a length of 5, the start moves by 3 and
    // the result reads "b.txt". The length must not exceed the text's size.
    QString suffix = text;
    auto& data = suffix.data_ptr();
    data.ptr += data.size - length;
    data.size = length;
    return suffix;
}

} // namespace

std::shared_ptr<FTPFileSystemProvider>
FTPFileSystemProvider::connect(const FTPDestination& destination, const std::optional<QString>& password,
                               const std::optional<QString>& displayName)
{
    std::shared_ptr<FTPFileSystemProvider> provider(new FTPFileSystemProvider());
    provider->m_client = std::make_shared<FTPClient>(destination, password);
    std::optional<QString> entryPath;
    try {
        // The command list is empty on purpose: the request still has to connect and log in, so a
        // wrong password or certificate fails here and not at the first listing. The entry path is
        // read inside the same request because it belongs to that connection.
        entryPath = provider->m_client->perform([](FTPConnection& connection, FTPCancellation& cancellation) {
            (void)connection.performCommands({}, cancellation);
            return connection.entryPath();
        });
    } catch (const FTPRequestFailure& failure) {
        std::rethrow_exception(mapConnectFailure(failure, destination));
    }
    const auto home = entryPath.value_or(QStringLiteral("/"));
    // A server may report a login folder that isn't a slash path, such as a drive letter; the root
    // stands in for it, since the other paths here are absolute.
    provider->m_homePath =
        home.startsWith(QLatin1Char('/')) ? ProviderPath::normalize(home) : ProviderPath::root();
    provider->m_displayName = displayName.value_or(destination.displayName());
    // What earlier writers and copies had to leave behind on this server goes now (on a thread of its own),
    // where it is still as they left it.
    const std::weak_ptr<FTPFileSystemProvider> weak = provider;
    // The callback holds only a weak reference, so it doesn't keep the provider alive by itself.
    // Once the provider is gone it answers that no time is known.
    LeftTemporaryStore::shared().removeLeftoversInBackground(
        provider, {}, [weak](const FileItem& item) -> std::optional<LeftTemporaryStore::ModificationSpan> {
            const auto strong = weak.lock();
            return strong ? strong->modificationSpan(item) : std::nullopt;
        });
    return provider;
}

std::optional<LeftTemporaryStore::ModificationSpan>
FTPFileSystemProvider::modificationSpan(const FileItem& item)
{
    // MLSD times are precise to the second, so the span starts and ends at the same moment and no
    // further request is needed.
    if (item.modifiedAt && m_client->listingCommand() == FTPClient::ListingCommand::mlsd)
        return LeftTemporaryStore::ModificationSpan{*item.modifiedAt, *item.modifiedAt};
    if (!item.isDirectory) {
        try {
            const auto reply =
                m_client->perform([&](FTPConnection& connection, FTPCancellation& cancellation) {
                    return connection.performCommands(
                        {QStringLiteral("MDTM ") + FTPRequestErrors::commandPath(item.path)}, cancellation);
                });
            // "213 YYYYMMDDHHMMSS[.sss]", in UTC.
            if (const auto line = reply.lastLineWithCode(213)) {
                // The first four characters are the code and its separator: "213 20240102030405"
                // leaves "20240102030405" for the parser. A time that doesn't parse falls through
                // to the listing's date.
                if (const auto moment = FTPListingParser::parseMLSDTime(line->mid(4).trimmed()))
                    return LeftTemporaryStore::ModificationSpan{*moment, *moment};
            }
        } catch (const FTPRequestFailure& failure) {
            // A server without MDTM, or one that won't say for this file, leaves the listing's date.
            if (failure.reply().code < 500)
                throwMapped(failure, item.path);
        }
    }
    // Folders, refused MDTM requests and unreadable answers all end up here, with only the
    // listing's date to go by.
    if (!item.modifiedAt)
        return std::nullopt;
    // A Unix listing gives the minute, or only the day for older items (read as midnight).
    const auto& listed = *item.modifiedAt;
    // A listed 14:05 gives the span 14:05 to 14:06, while midnight gives the whole day up to the
    // next midnight. An item really changed at 00:00 can't be told from a day-only date, so it
    // gets the wider span too.
    const bool dayOnly = listed.time() == QTime(0, 0);
    return LeftTemporaryStore::ModificationSpan{listed, dayOnly ? listed.addDays(1) : listed.addSecs(60)};
}

size_t FTPFileSystemProvider::simultaneousStreams() const
{
    const auto limit = m_client->connectionLimit();
    // With a saved count of 4, a server limit of 2 gives 2, a limit of 9 gives 4 and a limit of 0
    // still gives 1. The clamp requires streamLimit() to be at least 1.
    return limit ? std::clamp<size_t>(size_t(*limit), 1, streamLimit()) : streamLimit();
}

QString FTPFileSystemProvider::id() const
{
    return m_client->destination().providerID();
}

void FTPFileSystemProvider::throwMapped(const FTPRequestFailure& failure, const QString& path) const
{
    std::rethrow_exception(FTPRequestErrors::mapRequestFailure(failure, path, m_client->destination().host));
}

void FTPFileSystemProvider::runCommands(const QStringList& commands, const QString& errorPath)
{
    try {
        // All the lines go through one perform call and so over one connection, which a pair such
        // as RNFR and RNTO depends on: the server ties the second to the first.
        m_client->perform([&](FTPConnection& connection, FTPCancellation& cancellation) {
            (void)connection.performCommands(commands, cancellation);
        });
    } catch (const FTPRequestFailure& failure) {
        throwMapped(failure, errorPath);
    }
}

void FTPFileSystemProvider::listEntries(const QString& folderPath, const EntryTaker& take)
{
    using Command = FTPClient::ListingCommand;
    const auto remembered = m_client->listingCommand();
    // Once a command is remembered it is the sole candidate, so a later refusal is reported
    // instead of starting the search again.
    const QList<Command> candidates = remembered
                                          ? QList<Command>{*remembered}
                                          : QList<Command>{Command::mlsd, Command::listAll, Command::list};
    std::optional<FTPRequestFailure> lastFailure;
    for (const auto command : candidates) {
        bool tookAny = false;
        // A listing that never ends (a server that keeps sending lines) stops at the bound, and its bytes at
        // the bound's share of them (a line that never ends, lines of no usable name).
        qint64 taken = 0;
        qint64 received = 0;
        const qint64 mostBytes = m_listedItemsLimit * ListingProgress::answerBytesPerItem;
        FTPListingReader reader(command == Command::mlsd ? FTPListingReader::Format::mlsd
                                                         : FTPListingReader::Format::list,
                                QDateTime::currentDateTimeUtc(), [&](FTPEntry&& entry) {
                                    if (!FileNaming::isUsableListedName(entry.name))
                                        return;
                                    // With a limit of 3, the third entry is still taken and the
                                    // fourth throws. Entries with unusable names return before
                                    // this count, so only the byte bound limits them.
                                    if (++taken > m_listedItemsLimit)
                                        throw ListingProgress::tooManyItems(folderPath, m_listedItemsLimit);
                                    tookAny = true;
                                    take(std::move(entry));
                                });
        try {
            m_client->perform([&](FTPConnection& connection, FTPCancellation& cancellation) {
                connection.performListing(
                    folderPath, FTPClient::commandText(command),
                    [&](QByteArrayView bytes) {
                        received += bytes.size();
                        // Checked before the bytes are parsed, so a block that crosses the bound
                        // adds no entries.
                        if (received > mostBytes)
                            throw ListingProgress::tooManyItems(folderPath, m_listedItemsLimit);
                        reader.feed(bytes);
                    },
                    cancellation);
            });
        } catch (const FTPRequestFailure& failure) {
            const auto code = failure.reply().code;
            // Tells "this command isn't known" from "this folder can't be listed". A 502 moves on
            // to the next candidate, whereas a 550 is reported for the folder unless its text
            // mentions "-a", which points to the option and not the folder as the thing refused.
            const bool unsupported = !failure.reply().isServerFailure() &&
                                     ((code >= 500 && code <= 509) ||
                                      failure.reply().message().toLower().contains(QLatin1String("-a")));
            // After an entry has been passed to take there is no second attempt, because the next
            // command would deliver the same entries again.
            if (!remembered && unsupported && !tookAny) {
                lastFailure = failure;
                continue;
            }
            throwMapped(failure, folderPath);
        }
        // Set only after the request succeeded, so a command that failed is never remembered from
        // here.
        m_client->setListingCommand(command);
        reader.finish();
        return;
    }
    // The loop ends without returning only if every candidate was skipped, and each skip stores
    // its failure, so lastFailure holds a value here.
    throwMapped(*lastFailure, folderPath);
}

std::optional<FTPEntry> FTPFileSystemProvider::listedEntry(const QString& folderPath, const QString& name)
{
    std::optional<FTPEntry> found;
    listEntries(folderPath, [&](FTPEntry&& entry) {
        // The first entry of a repeated name wins, as it does in contentsOfFolder, so both
        // describe the same item. The listing still runs to its end after a match.
        if (!found && entry.name == name)
            found = std::move(entry);
    });
    return found;
}

// Decides for each symbolic link whether it leads to a file or a folder by asking for its size.
// Entries are changed in place and keep their order, which contentsOfFolder relies on to match
// them to its items. Links beyond the limit stay as listed.
void FTPFileSystemProvider::resolveLinks(QList<FTPEntry>& entries, const QString& folderPath, int limit)
{
    int probed = 0;
    for (auto& entry : entries) {
        if (entry.kind != FTPEntry::Kind::symbolicLink)
            continue;
        if (probed++ >= limit)
            break;
        QString path;
        try {
            path = FTPRequestErrors::commandPath(ProviderPath::join(folderPath, entry.name));
        } catch (const FileSystemProviderError&) {
            // A path that commandPath rejects can't be sent in a command, so the link stays as
            // listed. It has already counted towards the limit.
            continue;
        }
        try {
            const auto reply =
                m_client->perform([&](FTPConnection& connection, FTPCancellation& cancellation) {
                    // Binary type comes first because some servers refuse SIZE in ASCII mode, and
                    // that refusal would be taken below for a folder.
                    return connection.performCommands(
                        {QStringLiteral("TYPE I"), QStringLiteral("SIZE ") + path}, cancellation);
                });
            // The size is on the line that answers SIZE, not on whatever libcurl sent after it.
            entry.sizeInBytes.reset();
            // The listed size was the link's own and not its target's, so it has been cleared. If
            // the answer holds no readable number the size stays unknown, but the link still
            // counts as a file.
            if (const auto line = reply.lastLineWithCode(213)) {
                bool ok = false;
                const auto size = line->mid(4).trimmed().toLongLong(&ok);
                if (ok)
                    entry.sizeInBytes = size;
            }
            entry.isLinkToDirectory = false;
        } catch (const FTPRequestFailure& failure) {
            // Only a refused SIZE says "folder"; any other failure leaves the link as listed (a file), so it
            // is copied or reported, never skipped.
            if (failure.reply().code >= 500 && failure.reply().code <= 599) {
                entry.sizeInBytes.reset();
                entry.isLinkToDirectory = true;
            }
        }
    }
}

FileItem FTPFileSystemProvider::makeFileItem(const FTPEntry& entry, const QString& folderPath) const
{
    FileItem item;
    // Built to its exact length: a folder of a million items holds a million paths.
    const bool inRoot = folderPath == ProviderPath::root();
    // Folder "/a" and name "b.txt" need 2 + 1 + 5 = 8 characters; in the root no separator is
    // added, as its path already ends in one, giving 6.
    item.path.reserve(folderPath.size() + (inRoot ? 0 : 1) + entry.name.size());
    item.path += folderPath;
    if (!inRoot)
        item.path += QLatin1Char('/');
    item.path += entry.name;
    // Taken only now that the path is complete, because the name is its tail and a later append to
    // the path would end the sharing.
    item.name = sharedSuffix(item.path, entry.name.size());
    // A link to a folder carries both flags: copying skips such an item, and deletion removes the
    // link itself without walking into it.
    item.isDirectory = entry.kind == FTPEntry::Kind::directory || entry.isLinkToDirectory;
    item.isSymbolicLink = entry.kind == FTPEntry::Kind::symbolicLink;
    item.isHidden = entry.name.startsWith(QLatin1Char('.'));
    if (!item.isDirectory)
        item.sizeInBytes = entry.sizeInBytes;
    item.modifiedAt = entry.modifiedAt;
    return item;
}

QList<FileItem> FTPFileSystemProvider::contentsOfFolder(const QString& path)
{
    const auto folder = ProviderPath::normalize(path);
    ListedItems items;
    QList<std::pair<qsizetype, FTPEntry>> links;
    // The entries arrive on the request's thread: the count goes to this listing's counter.
    const auto progress = ListingProgress::reporter();
    listEntries(folder, [&](FTPEntry&& entry) {
        // A name the listing gave before keeps its first entry.
        if (!items.append(makeFileItem(entry, folder)))
            return;
        progress.report(items.size());
        // The link was appended just now, so its index is size() - 1. The entry is moved away only
        // after the item has been made from it.
        if (entry.kind == FTPEntry::Kind::symbolicLink && links.size() < probedLinksPerListing)
            links.append({items.size() - 1, std::move(entry)});
    });
    // Links are probed after the listing has ended, since each probe is a request of its own and
    // would otherwise start in the middle of the one delivering entries.
    if (!links.isEmpty()) {
        QList<FTPEntry> probed;
        for (auto& link : links)
            probed.append(std::move(link.second));
        resolveLinks(probed, folder, probedLinksPerListing);
        // probed[i] came from links[i], so the rebuilt item replaces the one at the remembered
        // index and the folder's order is unchanged.
        for (qsizetype i = 0; i < links.size(); ++i)
            items.replace(links[i].first, makeFileItem(probed[i], folder));
    }
    return items.take();
}

FTPFileSystemProvider::LookUp FTPFileSystemProvider::lookUp(const QString& path)
{
    const auto normalized = ProviderPath::normalize(path);
    const auto parent = ProviderPath::parent(normalized);
    // The root has no parent to list, so its item is made up here under the display name and comes
    // without an entry.
    if (!parent) {
        FileItem root;
        root.path = ProviderPath::root();
        root.name = m_displayName;
        root.isDirectory = true;
        return {root, std::nullopt};
    }
    std::optional<FTPEntry> found;
    try {
        found = listedEntry(*parent, ProviderPath::lastComponent(normalized));
    } catch (const FileSystemProviderError& error) {
        // A missing parent means the item is missing too, so the error names the path asked for
        // and not the parent that was listed.
        if (error.kind() == FileSystemProviderError::Kind::notFound)
            throw FileSystemProviderError::notFound(normalized);
        throw;
    }
    if (!found)
        throw FileSystemProviderError::notFound(normalized);
    QList<FTPEntry> single{std::move(*found)};
    // Even a single item is probed if it is a link, so that item() and contentsOfFolder() agree on
    // whether it is a folder.
    resolveLinks(single, *parent, 1);
    return {makeFileItem(single.first(), *parent), single.first()};
}

FileItem FTPFileSystemProvider::item(const QString& path)
{
    return lookUp(path).item;
}

FileDetails FTPFileSystemProvider::details(const QString& path)
{
    const auto found = lookUp(path);
    FileDetails details;
    details.item = found.item;
    // For the root there is no entry, and permissions, owner, group and link destination stay
    // unset.
    if (found.entry) {
        if (found.entry->mode)
            details.permissions = FilePermissions{*found.entry->mode};
        details.ownerName = found.entry->ownerName;
        details.groupName = found.entry->groupName;
        details.symbolicLinkDestination = found.entry->linkDestination;
    }
    details.additionalAttributesTitle = QStringLiteral("FTP");
    return details;
}

FileChunkStream FTPFileSystemProvider::readContents(const QString& path)
{
    // The path is only normalized, not passed through commandPath as for the writer below, because
    // a download names its file in a URL and not in a command line.
    return FTPFileReader::open(m_client, ProviderPath::normalize(path));
}

FileWriterPtr FTPFileSystemProvider::makeWriter(const QString& path)
{
    return makeSizedWriter(path, std::nullopt);
}

FileWriterPtr FTPFileSystemProvider::makeSizedWriter(const QString& path, std::optional<qint64> expectedSize)
{
    return std::make_unique<FTPFileWriter>(m_client, FTPRequestErrors::commandPath(path), expectedSize);
}

std::optional<QUrl> FTPFileSystemProvider::url(const QString& path) const
{
    const auto& destination = m_client->destination();
    QUrl url;
    url.setScheme(destination.scheme());
    url.setHost(destination.host);
    if (destination.port)
        url.setPort(*destination.port);
    // The user name is included when there is one, but no password is ever set on the URL.
    if (destination.username)
        url.setUserName(*destination.username);
    url.setPath(ProviderPath::normalize(path));
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace Pallesk
