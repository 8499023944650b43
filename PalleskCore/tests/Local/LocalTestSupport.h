#pragma once

#include "FileSystemProviderError.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/types.h>

namespace Pallesk::Testing {

// The identity that privilege-dropping tests take.
constexpr uid_t unprivilegedId = 65534;

// Runs work on a new thread and waits for it; an exception it throws is rethrown here.
void runOnThread(const std::function<void()>& work);

// Whether this process can make a thread unprivileged (it runs as root, as CI does).
[[nodiscard]] bool canDropPrivileges();
// Runs work on a thread that has given up root for user and group nobody (raw per-thread setresuid, so the
// rest of the process keeps its rights).
void runWithoutPrivileges(const std::function<void()>& work);

// Whether a thread can get a private mount namespace (root, unshare allowed).
[[nodiscard]] bool canMakePrivateMounts();
// Runs work on a thread with a private mount namespace: mounts made there are seen only by that thread and
// the processes it starts, and vanish with it.
void runWithPrivateMounts(const std::function<void()>& work);
// Inside runWithPrivateMounts: a tmpfs of the given size at path, and a read-only bind of path onto itself.
void mountTmpfs(const QString& path, qint64 sizeInBytes, const QString& options = {});
void bindReadOnly(const QString& path);
void bindMount(const QString& source, const QString& target);

// Shell command output through popen (works inside the threads above; their mounts and identity apply).
QByteArray shellOutput(const QString& command, int* exitCode = nullptr);
QString shellQuote(const QString& text);

QByteArray fileContents(const QString& path);
void writeFileContents(const QString& path, const QByteArray& contents);
QByteArray randomBytes(qsizetype size, quint32 seed);
// A file of the given size that holds the given bytes at their offsets and holes everywhere else.
void writeSparseFile(const QString& path, qint64 size, const QList<QPair<qint64, QByteArray>>& data);
// The (offset, length) spans of a file's data as SEEK_DATA and SEEK_HOLE see them, and the bytes it occupies.
QList<QPair<qint64, qint64>> dataSpans(const QString& path);
qint64 allocatedBytes(const QString& path);
// Runs work and answers the provider error it throws (a failed expectation when it throws none).
FileSystemProviderError providerErrorOf(const std::function<void()>& work);

} // namespace Pallesk::Testing
