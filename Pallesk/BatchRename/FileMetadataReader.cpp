/*
 * Reads dates, camera, picture size and tags from files, several at a time. read shares the files
 * out among threads, each calling the given reader or readItem, which picks its sources by the
 * MIME type of the name's extension, not by content. The helpers fill in only the fields they
 * find, so a file that can't be read gives empty fields and no error. The worker threads share the
 * type cache behind a reader-writer lock and the result map behind a mutex.
 */
#include "FileMetadataReader.h"

#include "TextTrimming.h"

#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTimeZone>

#include <exiv2/exiv2.hpp>
#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace Pallesk::FileMetadataReader {
namespace {

// A successful call is not enough: a file system without birth times leaves STATX_BTIME out of the
// mask. Seconds and nanoseconds become milliseconds, so 1 s and 500000000 ns give 1500.
std::optional<QDateTime> birthTime(const QByteArray& path)
{
    struct statx info {};
    if (::statx(AT_FDCWD, path.constData(), 0, STATX_BTIME, &info) != 0 || !(info.stx_mask & STATX_BTIME))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(info.stx_btime.tv_sec) * 1000 +
                                          info.stx_btime.tv_nsec / 1000000);
}

void readImage(const QString& path, FileMetadata& metadata)
{
    // Exiv2 throws on files it can't read. The exception is swallowed so that the size can still
    // be tried below, and fields set before it are kept.
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (image.get()) {
            image->readMetadata();
            const Exiv2::ExifData& exif = image->exifData();
            const auto taken = exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
            if (taken != exif.end())
                metadata.takenAt = parseExifDate(QString::fromStdString(taken->toString()));
            const auto model = exif.findKey(Exiv2::ExifKey("Exif.Image.Model"));
            if (model != exif.end() && model->typeId() == Exiv2::asciiString)
                metadata.camera = trimmingWhitespaces(QString::fromStdString(model->toString()),
                                                      TrimmedWhitespace::spacesAndTabs);
            if (image->pixelWidth() > 0 && image->pixelHeight() > 0) {
                metadata.width = image->pixelWidth();
                metadata.height = image->pixelHeight();
            }
        }
    } catch (const std::exception&) {
    }
    // A fallback for the size alone, when Exiv2 gave none. QImageReader::size() does not decode
    // the picture.
    if (!metadata.width) {
        QImageReader reader(path);
        reader.setDecideFormatFromContent(false);
        const QSize size = reader.size();
        if (size.isValid()) {
            metadata.width = size.width();
            metadata.height = size.height();
        }
    }
}

// Reads a track number with or without a total: "3/12" gives 3. Only the first part counts, so
// "A3" gives nothing, as does an empty text.
std::optional<qint64> leadingNumber(const QString& text)
{
    for (const QString& part : text.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 number = part.toLongLong(&ok);
        return ok ? std::optional(number) : std::nullopt;
    }
    return std::nullopt;
}

// A tag can hold several values; the first is taken, converted through UTF-8. An absent tag gives
// an empty string.
QString firstValue(const TagLib::PropertyMap& properties, const char* key)
{
    const auto found = properties.find(key);
    if (found == properties.end() || found->second.isEmpty())
        return {};
    return QString::fromStdString(found->second.front().to8Bit(true));
}

void readTags(const QString& path, FileMetadata& metadata)
{
    // The false skips the audio properties, such as length and bit rate, which are not used here.
    TagLib::FileRef file(QFile::encodeName(path).constData(), false);
    if (file.isNull() || !file.file())
        return;
    const TagLib::PropertyMap properties = file.file()->properties();
    auto text = [&](const char* key) -> std::optional<QString> {
        const QString value = firstValue(properties, key);
        return value.isEmpty() ? std::nullopt : std::optional(value);
    };
    metadata.title = text("TITLE");
    metadata.artist = text("ARTIST");
    metadata.album = text("ALBUM");
    metadata.trackNumber = leadingNumber(firstValue(properties, "TRACKNUMBER"));
    bool ok = false;
    // Only the first four characters count: "2004-05-17" gives 2004, while "May 2004" doesn't
    // convert and leaves the year unset.
    const int year = firstValue(properties, "DATE").left(4).toInt(&ok);
    if (ok)
        metadata.year = year;
}

// Lets unique_ptr close the input on every way out. avformat_close_input wants a pointer to the
// pointer, so it gets the address of the parameter.
struct FormatClose {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

void readVideo(const QString& path, FileMetadata& metadata)
{
    AVFormatContext* opened = nullptr;
    const int opening = avformat_open_input(&opened, QFile::encodeName(path).constData(), nullptr, nullptr);
    // On failure avformat_open_input leaves nothing to close, so returning before the unique_ptr
    // exists is correct.
    if (opening != 0)
        return;
    std::unique_ptr<AVFormatContext, FormatClose> context(opened);
    if (const AVDictionaryEntry* created = av_dict_get(context->metadata, "creation_time", nullptr, 0)) {
        const QDateTime when = QDateTime::fromString(QString::fromUtf8(created->value), Qt::ISODateWithMs);
        if (when.isValid())
            metadata.takenAt = when;
    }
    // Some containers leave the picture size to the stream probe.
    const bool sized =
        std::any_of(context->streams, context->streams + context->nb_streams, [](const AVStream* s) {
            return s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && s->codecpar->width > 0;
        });
    // Probing reads packets and takes time, so it runs only if no video stream has a width yet. If
    // it fails, the sizes stay 0 and are not stored below.
    if (!sized)
        avformat_find_stream_info(context.get(), nullptr);
    // Uses the first real video stream and stops there; cover art also counts as a video stream
    // and is passed over.
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO ||
            (stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        double width = stream->codecpar->width;
        double height = stream->codecpar->height;
        size_t size = 0;
        const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
        // The display matrix is nine 32-bit integers; a shorter block must not be read as one.
        if (matrix && size >= 9 * sizeof(int32_t)) {
            const double angle = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
            // A quarter turn swaps the sides, so the size is the one seen on screen: 1920 × 1080
            // at -90 degrees becomes 1080 × 1920. At 180 degrees the remainder is 0 and nothing
            // changes.
            if (std::fmod(std::abs(std::round(angle)), 180.0) == 90.0)
                std::swap(width, height);
        }
        if (width > 0 && height > 0) {
            metadata.width = qint64(width);
            metadata.height = qint64(height);
        }
        break;
    }
}

// Patterns of the database other than "*.suffix" (such as "CMakeLists.txt" or "README*"), as one expression.
const QRegularExpression& otherPatterns(const QMimeDatabase& database)
{
    // Built once, by the first caller; C++ makes other threads wait for it.
    static const QRegularExpression expression = [&] {
        // Matches "*.jpg" but not "*.tar.gz", as a second dot is excluded.
        static const QRegularExpression simple(QStringLiteral("^\\*\\.[^*?\\[.]+$"));
        QStringList parts;
        for (const QMimeType& type : database.allMimeTypes())
            for (const QString& pattern : type.globPatterns())
                if (!simple.match(pattern).hasMatch())
                    parts.append(QRegularExpression::wildcardToRegularExpression(pattern));
        // "(?!)" matches nothing. An empty expression would match every name and so turn off the
        // cache in typeOfName.
        QRegularExpression joined(parts.isEmpty() ? QStringLiteral("(?!)") : parts.join(u'|'),
                                  QRegularExpression::CaseInsensitiveOption);
        joined.optimize();
        return joined;
    }();
    return expression;
}

// The type of a name by its extension. QMimeDatabase serialises its callers, so the answer is kept per
// suffix (the part after the only dot, as typed) for names that no other pattern of the database matches.
QString typeOfName(const QString& name)
{
    static const QMimeDatabase database;
    static std::shared_mutex lock;
    static QHash<QString, QString> typeBySuffix;
    const qsizetype dot = name.lastIndexOf(u'.');
    // "photo.jpg" is looked up as "jpg". A leading dot as in ".profile", or a second one as in
    // "a.tar.gz", bypasses the cache, because there the last suffix alone may not decide the type.
    const bool bySuffix =
        dot > 0 && name.indexOf(u'.') == dot && !otherPatterns(database).match(name).hasMatch();
    const QString suffix = bySuffix ? name.mid(dot + 1) : QString();
    if (bySuffix) {
        const std::shared_lock reading(lock);
        const auto found = typeBySuffix.constFind(suffix);
        if (found != typeBySuffix.cend())
            return *found;
    }
    // Runs without the lock, so a slow lookup doesn't hold up readers. Two threads that miss the
    // same suffix insert the same answer.
    const QString type = database.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
    if (bySuffix) {
        const std::unique_lock writing(lock);
        typeBySuffix.insert(suffix, type);
    }
    return type;
}

// Digits at [start, start + count) of text, or -1.
int digitsAt(const QString& text, qsizetype start, qsizetype count)
{
    // The caller makes sure that the range lies within the text; at() does not allow a position
    // beyond it.
    int value = 0;
    for (qsizetype i = start; i < start + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

std::optional<QDateTime> parseExifDate(const QString& text)
{
    // The usual form, all digits in place, skips QDateTimeParser (slow, and it takes locks); anything else
    // goes through it.
    static constexpr char pattern[] = "dddd:dd:dd dd:dd:dd";
    // The pattern has 19 characters, and sizeof also counts the closing NUL.
    bool plain = text.size() == qsizetype(sizeof(pattern) - 1);
    // isDigit() accepts digits of other scripts too, so the limit of 128 keeps only 0 to 9, which
    // digitsAt can read.
    for (qsizetype i = 0; plain && i < text.size(); ++i)
        plain = pattern[i] == 'd' ? text.at(i).isDigit() && text.at(i).unicode() < 128
                                  : text.at(i) == QLatin1Char(pattern[i]);
    if (plain) {
        const QDate day(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2));
        const QTime time(digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2));
        // Digits in the right places can still be no date: month 13 ends here with no value.
        if (!day.isValid() || !time.isValid())
            return std::nullopt;
        const QDateTime date(day, time);
        return date.isValid() ? std::optional(date) : std::nullopt;
    }
    const QDateTime date = QDateTime::fromString(text, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// The creation time is read for every type, the rest by type. For videos the tags come first, then
// the container's own date and size.
FileMetadata readItem(const FileItem& item)
{
    FileMetadata metadata;
    metadata.createdAt = birthTime(QFile::encodeName(item.path));
    const QString type = typeOfName(item.name);
    if (type.startsWith(u"image/")) {
        readImage(item.path, metadata);
    } else if (type.startsWith(u"audio/") || type.startsWith(u"video/")) {
        readTags(item.path, metadata);
        if (type.startsWith(u"video/"))
            readVideo(item.path, metadata);
    }
    return metadata;
}

// Blocks until all threads are done, so it belongs off the main thread. After a cancellation it
// returns what was read so far. The reader is called from several threads at once and must not let
// exceptions out, which would end the program.
QHash<QString, FileMetadata> read(const QList<FileItem>& items, const CancellationToken& token,
                                  const ItemReader& reader)
{
    static std::once_flag exiv2Ready;
    // Exiv2's XMP parser has to be set up once before several threads use it.
    std::call_once(exiv2Ready, [] { Exiv2::XmpParser::initialize(); });
    QList<FileItem> files;
    for (const FileItem& item : items)
        if (!item.isFolder())
            files.append(item);
    const ItemReader readOne = reader ? reader : ItemReader(&readItem);
    QHash<QString, FileMetadata> result;
    std::mutex lock;
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        for (;;) {
            if (token.isCancelled())
                return;
            // Hands each index to exactly one thread. The counter may run past the end, by at most
            // one step per thread.
            const qsizetype index = next.fetch_add(1);
            if (index >= files.size())
                return;
            // The slow read happens outside the lock; only the insertion is serialised.
            FileMetadata metadata = readOne(files.at(index));
            const std::lock_guard guard(lock);
            result.insert(files.at(index).path, std::move(metadata));
        }
    };
    std::vector<std::thread> threads;
    // Never more threads than files: three files need at most three, and an empty list starts
    // none.
    const qsizetype count = std::min<qsizetype>(filesAtOnce, files.size());
    for (qsizetype i = 0; i < count; ++i)
        threads.emplace_back(work);
    // The threads use this function's locals by reference, so they must all end before it returns.
    for (std::thread& thread : threads)
        thread.join();
    return result;
}

} // namespace Pallesk::FileMetadataReader
