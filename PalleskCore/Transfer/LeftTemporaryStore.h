#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace Pallesk {

class Defaults;
class FileItem;
class FileSystemProvider;

// What a writer or a copy inside a server left there because it could not remove it (the connection was
// gone): the provider it lies on, its path, and what tells it is still as it was left.
struct LeftTemporary {
    enum class Kind {
        // A file under a hidden name, whose size lies between minimumSize (what the server confirmed) and
        // maximumSize (what was sent).
        file,
        // A folder under a hidden name that a copy was building, with what the copy had put in it.
        folder,
        // Objects a copy wrote under the folder at path (a key prefix): every key from the first up to
        // lastKey (relative to the folder, in the UTF-8 order of an object listing) except keptKeys, which
        // were there before the copy.
        objects,
    };

    QString providerID;
    QString path;
    qint64 minimumSize = 0;
    qint64 maximumSize = 0;
    Kind kind = Kind::file;
    // An item changed later than this is no longer as it was left (it is someone else's since): the moment
    // of the cut plus the time the server may still have been writing what was sent. Absent: not compared.
    std::optional<QDateTime> latestModification;
    QString lastKey;
    QStringList keptKeys;

    friend bool operator==(const LeftTemporary&, const LeftTemporary&) = default;

    // {"providerID", "path", "minimumSize", "maximumSize"} and, where they apply, "kind" ("folder",
    // "objects"; absent for a file), "latestModification" (ISO 8601, UTC), "lastKey" and "keptKeys".
    [[nodiscard]] QJsonObject toJson() const;
    // Nothing unless every key is present with its type, the sizes whole and in order.
    [[nodiscard]] static std::optional<LeftTemporary> fromJson(const QJsonObject& object);
};

// The files and folders that writers and copies using hidden names (TransferHiddenName) left on servers, and
// the objects that copies wrote under users' names, kept in the setting "LeftTemporaries" (a JSON array
// decoded record by record, at most maximumRecords, the oldest going first), so that the next connection to
// the server removes exactly them while they are still as they were left. Safe to use from any thread.
class LeftTemporaryStore {
public:
    static constexpr int maximumRecords = 500;

    // Removes the objects of one record of kind objects (the provider that wrote them knows how), throwing
    // the provider's errors as a provider operation does.
    using ObjectsRemover = std::function<void(const LeftTemporary&)>;
    // When a listed item last changed, as closely as its server can tell: at a moment between earliest and
    // latest (the same moment when it is known to the second; a listing that gives minutes leaves a minute).
    struct ModificationSpan {
        QDateTime earliest;
        QDateTime latest;
    };
    // Reads an item's span (asking the server where the listing says too little); nothing when no date can
    // be had. Without a reader, the listed date is taken as exact.
    using ModificationReader = std::function<std::optional<ModificationSpan>(const FileItem&)>;

    // The store of the standard settings.
    static LeftTemporaryStore& shared();
    explicit LeftTemporaryStore(Defaults& defaults);

    // Remembers a temporary (a path remembered before is replaced).
    void remember(const LeftTemporary& temporary);
    [[nodiscard]] QList<LeftTemporary> records() const;
    [[nodiscard]] bool hasRecords(const QString& providerID) const;
    // Forgets what is remembered at the path, inside it or around it: a copy writes there now, so what lies
    // there is no longer only what was left (the user may be replacing a partial copy with a whole one).
    void forgetOverlapping(const QString& providerID, const QString& path);

    // Removes the provider's remembered leftovers that are still there as they were left, and nothing else:
    // - a file with a hidden name (not a folder or link), whose size lies within the remembered sizes and
    //   which was not modified after the remembered moment (all of its span lies before it);
    // - a folder with a hidden name holding only folders and files none of which was modified after it;
    // - objects, through removeObjects (kept for later without one).
    // A record is forgotten once its item is removed, gone or no longer matches; it is kept when the server
    // could not be asked or refused the removal for a reason other than absence, for the next connection.
    // Stops at cancellation (CancellationError passes on), keeping what it did not reach.
    void removeLeftovers(FileSystemProvider& provider, const ObjectsRemover& removeObjects = {},
                         const ModificationReader& readModification = {});
    // The same on a thread of its own, when the provider has records (a big tree takes long to remove, and a
    // connection should not wait for it); one run per provider at a time. The run holds the provider.
    void removeLeftoversInBackground(std::shared_ptr<FileSystemProvider> provider,
                                     ObjectsRemover removeObjects = {},
                                     ModificationReader readModification = {});

private:
    void save(const QList<LeftTemporary>& records);
    void forget(const QString& providerID, const QString& path);

    Defaults& m_defaults;
    mutable std::mutex m_mutex;
    QSet<QString> m_removing; // providers whose leftovers a background run is removing
};

} // namespace Pallesk
