#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Pallesk::Testing {

// What a client program printed and how it ended.
struct ClientRun {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// Runs a standard client (curl, sftp, smbclient, node, ...) with the input on its standard input and extra
// "NAME=value" environment entries; waits at most timeoutSeconds.
ClientRun runClient(const QString& program, const QStringList& arguments, const QByteArray& input = {},
                    const QStringList& environment = {}, int timeoutSeconds = 60);

} // namespace Pallesk::Testing
