#pragma once

#include "TemporaryFolder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk::Testing {

// A PATH made of one temporary folder holding fake terminal programs. Each fake records the folder it was
// started in and its arguments, then exits. PATH and the record location are restored on destruction.
class FakeTerminals {
public:
    struct Record {
        QString workingDirectory;
        QStringList arguments;
    };

    FakeTerminals();
    ~FakeTerminals();
    FakeTerminals(const FakeTerminals&) = delete;
    FakeTerminals& operator=(const FakeTerminals&) = delete;

    // Installs a fake program under this name.
    void install(const QString& programName);
    [[nodiscard]] QString binPath() const { return m_folder.filePath(QStringLiteral("bin")); }
    // Waits (up to 30 s) for a fake to record its start; absent when none started.
    [[nodiscard]] std::optional<Record> waitForRecord(int timeoutMilliseconds = 30000);

private:
    TemporaryFolder m_folder;
    QByteArray m_oldPath;
    QByteArray m_oldRecordPath;
    QString m_recordPath;
};

} // namespace Pallesk::Testing
