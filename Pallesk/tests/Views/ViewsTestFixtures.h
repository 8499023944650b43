#pragma once

#include "FileItem.h"

#include <QColor>
#include <QSize>
#include <QString>

namespace Pallesk::Testing {

// A listing entry with the fields the views read.
FileItem fileItem(const QString& path, bool isDirectory, std::optional<qint64> size = 1,
                  std::optional<QDateTime> modifiedAt = std::nullopt);
// The entry of an existing local file (its real size and date).
FileItem localItem(const QString& path);

// Fixtures made in the test: a plain coloured image, a one-page PDF with a line of text (QPdfWriter), a short
// film and a FLAC file with or without a cover picture (ffmpeg). Each answers the path it wrote.
QString writeImage(const QString& path, QSize size, QColor color, const char* format);
QString writePdf(const QString& path, const QString& text);
QString writeVideo(const QString& path);
QString writeAudioWithCover(const QString& path, const QString& coverPath);

} // namespace Pallesk::Testing

#include <QProcess>
#include <memory>

namespace Pallesk::Testing {

// A private X server (Xvfb) on a free display, stopped with the object.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    [[nodiscard]] bool isRunning() const { return !m_name.isEmpty(); }
    // ":N".
    [[nodiscard]] QByteArray name() const { return m_name; }

private:
    std::unique_ptr<QProcess> m_server;
    QByteArray m_name;
};

} // namespace Pallesk::Testing

#include <ostream>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
