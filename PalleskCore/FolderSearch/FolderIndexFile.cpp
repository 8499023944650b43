/*
 * Writes the folder index to one binary file and reads it back. The layout is a magic number and
 * version, then the time, the roots, a record count and the records. No field names are stored, so
 * save() and load() must stream the same fields in the same order and types. They fail
 * differently: save() throws, load() returns nothing.
 */
#include "FolderIndexFile.h"

#include "Error.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Pallesk::FolderIndexFile {

namespace {

constexpr quint32 magic = 0x50464958; // "PFIX"
// Pinned so that a build with a newer Qt still encodes QDateTime, QString and QStringList the same
// way.
constexpr auto streamVersion = QDataStream::Qt_6_4;

[[noreturn]] void fail(const QString& path, const QString& reason)
{
    throw GenericError(QStringLiteral("The folder index “%1” couldn’t be saved: %2").arg(path, reason));
}

} // namespace

void save(const QString& path, const Saved& saved)
{
    // The result is not checked here because a folder that could not be made shows up as a failed
    // open() below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(path, file.errorString());
    QDataStream stream(&file);
    stream.setVersion(streamVersion);
    // The count is widened to quint64 so the file does not depend on the width of size_t.
    stream << magic << version << saved.savedAt << saved.roots << quint64(saved.records.size());
    for (const auto& [entryPath, record] : saved.records)
        stream << entryPath << record.isFolder << record.foldedName << record.tags;
    // Only commit() puts the new file in place; after a stream error it is not reached, and the
    // old copy stays.
    if (stream.status() != QDataStream::Ok || !file.commit())
        fail(path, file.errorString());
}

std::optional<Saved> load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDataStream stream(&file);
    stream.setVersion(streamVersion);
    quint32 readMagic = 0;
    quint32 readVersion = 0;
    stream >> readMagic >> readVersion;
    if (stream.status() != QDataStream::Ok || readMagic != magic || readVersion != version)
        return std::nullopt;
    Saved saved;
    quint64 count = 0;
    stream >> saved.savedAt >> saved.roots >> count;
    // The status test bounds a wrong count: with count 5 and three records stored, the fourth read
    // fails, the loop ends and the check below rejects the whole file.
    for (quint64 index = 0; index < count && stream.status() == QDataStream::Ok; ++index) {
        QString entryPath;
        FolderIndexRecord record;
        stream >> entryPath >> record.isFolder >> record.foldedName >> record.tags;
        saved.records.insert_or_assign(std::move(entryPath), std::move(record));
    }
    // atEnd() also rejects a file with bytes left after the last counted record.
    if (stream.status() != QDataStream::Ok || !stream.atEnd() || !saved.savedAt.isValid())
        return std::nullopt;
    return saved;
}

} // namespace Pallesk::FolderIndexFile
