/*
 * Builds the listing entries, sample files and private X server that the view tests share. The
 * writers return once their file is finished, so a test can pass the path straight on; film and
 * sound come from ffmpeg, which the caller checks for first.
 */
#include "ViewsTestFixtures.h"

#include "TemporaryFolder.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

namespace Pallesk::Testing {

FileItem fileItem(const QString& path, bool isDirectory, std::optional<qint64> size,
                  std::optional<QDateTime> modifiedAt)
{
    // Takes what follows the last slash, so a path must not end in one. A leading dot sets the
    // flag passed after the name, and directories lose their size.
    const QString name = path.section(QLatin1Char('/'), -1);
    return FileItem(path, name, isDirectory, false, false, name.startsWith(QLatin1Char('.')),
                    isDirectory ? std::nullopt : size, modifiedAt, std::nullopt, {}, std::nullopt,
                    std::nullopt, std::nullopt, std::nullopt);
}

FileItem localItem(const QString& path)
{
    // A path that doesn't exist still gives an entry, but without size and date.
    const QFileInfo info(path);
    return fileItem(path, info.isDir(), info.exists() ? std::optional<qint64>(info.size()) : std::nullopt,
                    info.exists() ? std::optional<QDateTime>(info.lastModified().toUTC()) : std::nullopt);
}

QString writeImage(const QString& path, QSize size, QColor color, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    image.save(path, format);
    return path;
}

QString writePdf(const QString& path, const QString& text)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Declared after the writer and so destroyed before it, which completes the PDF by the time
    // the caller has the path.
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPointSize(48);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, writer.width(), writer.height() / 3), Qt::AlignCenter, text);
    painter.fillRect(QRect(writer.width() / 4, writer.height() / 2, writer.width() / 2, writer.height() / 4),
                     Qt::black);
    return path;
}

QString writeVideo(const QString& path)
{
    runProgram("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-t", "2",
                          "-c:v", "mpeg4", path});
    return path;
}

QString writeAudioWithCover(const QString& path, const QString& coverPath)
{
    QStringList arguments{"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1"};
    if (!coverPath.isEmpty())
        arguments << "-i" << coverPath << "-map"
                  << "0"
                  << "-map"
                  << "1"
                  << "-c:v"
                  << "png"
                  << "-disposition:v"
                  << "attached_pic";
    // ffmpeg applies options to the file named after them, so the output comes last.
    arguments << path;
    runProgram("ffmpeg", arguments);
    return path;
}

} // namespace Pallesk::Testing

namespace Pallesk::Testing {

VirtualDisplay::VirtualDisplay() : m_server(std::make_unique<QProcess>())
{
    if (!hasProgram("Xvfb"))
        return;
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    // With -displayfd the server picks a free display and writes its number to standard output
    // once it is ready.
    m_server->start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x800x24"});
    if (!m_server->waitForStarted(5000))
        return;
    QByteArray output;
    // The number may arrive in pieces, so reading goes on to the line end: "99\n" gives ":99". If
    // nothing comes, the name stays empty and isRunning() is false.
    while (!output.contains('\n') && m_server->waitForReadyRead(10000))
        output += m_server->readAllStandardOutput();
    const QByteArray number = output.trimmed();
    if (!number.isEmpty())
        m_name = ":" + number;
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_server->state() != QProcess::NotRunning) {
        m_server->terminate();
        // Asks first, then kills after five seconds; the last wait collects the ended process.
        if (!m_server->waitForFinished(5000))
            m_server->kill();
        m_server->waitForFinished(2000);
    }
}

} // namespace Pallesk::Testing
