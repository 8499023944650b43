#pragma once

#include "CommandsTestSupport.h"
#include "FileSystemProvider.h"
#include "WebDAVTestServer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <functional>

namespace Pallesk::Testing {

// Writes the bytes to the server through the provider and answers the item as the server lists it.
inline FileItem putFile(FileSystemProvider& provider, const QString& path, const QByteArray& bytes)
{
    QString folder;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype index = 0; index + 1 < parts.size(); ++index) {
        folder += QLatin1Char('/') + parts.at(index);
        if (!provider.existingItem(folder))
            provider.createFolder(folder);
    }
    auto writer = provider.makeSizedWriter(path, bytes.size());
    for (qsizetype at = 0; at < bytes.size(); at += 1 << 20)
        writer->write(bytes.mid(at, 1 << 20));
    writer->finish();
    return provider.item(path);
}

// How many requests of the method for the path apache's log holds.
inline int requestCount(const TestServer& server, const QByteArray& method, const QByteArray& path)
{
    const QByteArray log = logOnceItHolds(server, QStringLiteral("access.log"), "\"" + method + " " + path);
    return int(log.count("\"" + method + " " + path + " "));
}

} // namespace Pallesk::Testing
