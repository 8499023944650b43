#pragma once

#include "FileSystemChange.h"
#include "FileSystemProvider.h"
#include "TemporaryFolder.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <ostream>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace Pallesk::Testing {

// Runs the event loop until condition holds or the time is up; answers the condition.
bool waitUntil(const std::function<bool()>& condition, int timeoutMilliseconds = 10000);

// A private freedesktop Trash: XDG_DATA_HOME points into a temporary folder on the build disk (the disk of
// the test trees, so items go to this home trash) for the fixture's lifetime.
class PrivateTrash {
public:
    PrivateTrash();
    ~PrivateTrash();
    PrivateTrash(const PrivateTrash&) = delete;
    PrivateTrash& operator=(const PrivateTrash&) = delete;

    [[nodiscard]] QString path() const { return m_folder.filePath(QStringLiteral("Trash")); }
    // The original paths that trash-list reports, restricted to those below the folder.
    [[nodiscard]] QStringList listedBelow(const QString& folder) const;

private:
    TemporaryFolder m_folder;
    QByteArray m_oldDataHome;
    bool m_hadDataHome = false;
};

// Records every "Pallesk.FileSystemDidChange" posted while it lives.
class ChangeRecorder : public QObject {
public:
    ChangeRecorder();
    QList<FileSystemChange> changes;
};

// A server-like provider over local folders: another identity, not local, no Trash, and URLs of a made-up
// sftp server. What it does to the files is what this computer's provider does.
std::shared_ptr<FileSystemProvider> makeServerLikeProvider(const QString& id = QStringLiteral("sftp://tester@example.org"));

// Whether the path exists (without following a link).
bool exists(const QString& path);

} // namespace Pallesk::Testing
