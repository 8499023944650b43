#include "GitConflictedFile.h"

#include "LocalPath.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>

namespace Pallesk {

namespace {

// The bytes to scan: UTF-16 with a byte order mark as UTF-8, anything else as it is.
QByteArray scannedBytes(const QByteArray& contents)
{
    const bool littleEndian = contents.startsWith("\xFF\xFE");
    const bool bigEndian = contents.startsWith("\xFE\xFF");
    if (!littleEndian && !bigEndian)
        return contents;
    QStringDecoder decoder(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    const QString text = decoder(contents.mid(2));
    return text.toUtf8();
}

bool isMarkerLine(QByteArrayView line, char marker)
{
    const QByteArray seven(7, marker);
    return line == seven || line.startsWith(seven + ' ');
}

} // namespace

QList<GitConflictedFile> GitConflictedFile::parseUnmergedFiles(const QByteArray& output,
                                                               GitConflictOperation operation)
{
    QList<QByteArray> paths;
    QHash<QByteArray, QSet<int>> stagesByPath;
    for (const auto& record : output.split('\0')) {
        const qsizetype tab = record.indexOf('\t');
        if (tab < 0)
            continue;
        const QList<QByteArray> header = record.left(tab).split(' ');
        QByteArray last;
        for (const auto& part : header)
            if (!part.isEmpty())
                last = part;
        bool ok = false;
        const int stage = last.toInt(&ok);
        if (last.isEmpty() || !ok)
            continue;
        const QByteArray path = record.mid(tab + 1);
        auto found = stagesByPath.find(path);
        if (found == stagesByPath.end()) {
            paths.append(path);
            found = stagesByPath.insert(path, {});
        }
        found->insert(stage);
    }
    QList<GitConflictedFile> files;
    for (const auto& path : paths) {
        const QSet<int>& stages = stagesByPath.value(path);
        files.append(GitConflictedFile{LocalPath::fromBytes(path), stages.contains(yourStage(operation)),
                                       stages.contains(incomingStage(operation))});
    }
    return files;
}

bool GitConflictedFile::hasConflictMarkers(const QByteArray& contents)
{
    const QByteArray bytes = scannedBytes(contents);
    bool opening = false;
    bool closing = false;
    for (qsizetype start = 0; start <= bytes.size() && !(opening && closing);) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start);
        opening = opening || isMarkerLine(line, '<');
        closing = closing || isMarkerLine(line, '>');
        start = end + 1;
    }
    return opening && closing;
}

} // namespace Pallesk
