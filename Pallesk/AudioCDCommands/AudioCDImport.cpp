/*
 * Turns the sheet's choices into a list of planned tracks and runs that list as one job of the
 * transfer queue. customTransfer() works out names, tags and the folder while the import is at
 * hand and puts copies into the job's closure; importTracks() later needs only those, first making
 * the folder, then encoding track by track. Looked-up release data goes before the CD's own names.
 * The final file name is settled only when a track is about to be written, since the folder's
 * contents may change until then.
 */
#include "AudioCDImport.h"

#include "AudioTrackEncoder.h"
#include "FileSystemProviderError.h"
#include "LocalFileSystemProvider.h"
#include "ProviderPath.h"
#include "TextTrimming.h"
#include "TransferJob.h"
#include "TransferQueue.h"

#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace Pallesk {

namespace {

// The longest prefix of text that takes at most maxBytes in UTF-8, never splitting a character.
QString fittedToUTF8Bytes(const QString& text, int maxBytes)
{
    // Adds up what the characters take in UTF-8: with 4 bytes allowed, "aé€" gives 1 + 2 = 3, the
    // 3 bytes of "€" no longer fit, and "aé" is returned.
    int bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const bool pair =
            text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        // A surrogate without its partner counts as 3 bytes, which is also what Qt writes for it
        // in UTF-8, the replacement character.
        const char32_t codePoint =
            pair ? QChar::surrogateToUcs4(text.at(end), text.at(end + 1)) : text.at(end).unicode();
        const int width = codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
        if (bytes + width > maxBytes)
            break;
        bytes += width;
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

int digitCount(int value)
{
    return int(QString::number(value).size());
}

[[noreturn]] void throwFolderError(int error, const QString& path)
{
    switch (error) {
    case EACCES:
    case EPERM:
        throw FileSystemProviderError::permissionDenied(path);
    case EROFS:
        throw FileSystemProviderError::readOnlyDisk(path);
    default:
        throw FileSystemProviderError::operationFailed(path, QString::fromLocal8Bit(std::strerror(error)));
    }
}

} // namespace

// Keeps the disc's order; numbers that the disc lacks are passed over. An empty set selects
// nothing, unlike no set at all.
QList<AudioCDVolume::Track> AudioCDImport::selectedTracks() const
{
    QList<AudioCDVolume::Track> selected;
    for (const auto& track : volume.tracks) {
        if (!trackNumbers || trackNumbers->contains(track.number))
            selected.append(track);
    }
    return selected;
}

QString AudioCDImport::subject() const
{
    const auto selected = selectedTracks();
    if (selected.size() == 1) {
        if (info.release) {
            // A release without this track number leaves the title to the CD.
            if (const auto track = info.release->track(selected.first().number))
                return track->title;
        }
        return selected.first().title;
    }
    return info.release ? info.release->title : volume.name;
}

QString AudioCDImport::trackFolderPath() const
{
    if (!usesArtistAndAlbumFolders)
        return destinationFolderPath;
    // Each name is made one component before joining, so an artist "A/B" gives the single folder
    // "A-B" and not two levels.
    const QString artist = info.release ? info.release->artist : unknownArtist;
    const QString album = info.release ? info.release->title : volume.name;
    return ProviderPath::join(ProviderPath::join(destinationFolderPath, safeFileName(artist)),
                              safeFileName(album));
}

QList<AudioCDImport::PlannedTrack> AudioCDImport::plannedTracks() const
{
    const auto& release = info.release;
    // The release's count goes before the disc's and sets the padding as well: 9 or 12 tracks give
    // "07", 120 give "007".
    const int trackCount = int(release ? release->tracks.size() : volume.tracks.size());
    const int width = std::max(2, digitCount(trackCount));
    // A three-letter extension leaves 255 - 5 - 1 - 3 = 246 bytes for number and title; dot and
    // extension make it 250, and a counter such as " 9999" fills it to 255.
    const QString extension = fileExtension(format);
    // The name keeps room for " k" and ".ext" within one component.
    const int stemBytes = maximumComponentBytes - counterRoomBytes - 1 - int(extension.toUtf8().size());
    QList<PlannedTrack> planned;
    for (const auto& track : selectedTracks()) {
        const auto releaseTrack = release ? release->track(track.number) : std::nullopt;
        const QString title = releaseTrack ? releaseTrack->title : track.title;
        PlannedTrack plan;
        plan.sourcePath = track.path;
        plan.sizeInBytes = track.sizeInBytes;
        // The title is added after arg(), so a "%1" within it stays as it is. Number and title are
        // cut before the extension is added, so a long title cannot cost the file its suffix.
        plan.fileName =
            safeFileName(QStringLiteral("%1 ").arg(track.number, width, 10, QLatin1Char('0')) + title,
                         stemBytes) +
            u'.' + extension;
        AudioTrackTags& tags = plan.tags;
        tags.title = title;
        // A track's own artist goes before the release's, which matters on discs with several
        // artists; albumArtist stays the same for the whole disc.
        tags.artist = release ? (releaseTrack ? releaseTrack->artist : release->artist) : unknownArtist;
        tags.album = release ? release->title : volume.name;
        tags.albumArtist = release ? release->artist : unknownArtist;
        tags.year = release ? release->year : std::nullopt;
        tags.trackNumber = track.number;
        tags.trackCount = trackCount;
        tags.discNumber = release ? release->discNumber : 1;
        tags.discCount = release ? release->discCount : 1;
        tags.coverJPEGData = info.coverJPEGData;
        planned.append(std::move(plan));
    }
    return planned;
}

QString AudioCDImport::safeFileName(const QString& text, int maxBytes)
{
    QString name = text;
    name.remove(QChar(u'\0'));
    name.replace(u'/', u'-').replace(u':', u'-');
    name = trimmingWhitespaces(name, TrimmedWhitespace::spacesAndTabs);
    // Dots go after the trimming, so " .name" loses its dot too and does not become a hidden file.
    qsizetype dots = 0;
    while (dots < name.size() && name.at(dots) == u'.')
        ++dots;
    name.remove(0, dots);
    name = fittedToUTF8Bytes(name, maxBytes);
    return name.isEmpty() ? untitled : name;
}

QString AudioCDImport::uniqueFilePath(const QString& fileName, const QString& folderPath)
{
    // The extension keeps its dot: "03 Song.flac" splits into "03 Song" and ".flac", and the next
    // name tried is "03 Song 2.flac".
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString base = dot < 0 ? fileName : fileName.left(dot);
    const QString extension = dot < 0 ? QString() : fileName.mid(dot);
    QString path = ProviderPath::join(folderPath, fileName);
    // exists() follows links and is false for a link whose target is gone; isSymLink() counts that
    // name as taken as well.
    for (int counter = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++counter)
        path = ProviderPath::join(folderPath, base + QStringLiteral(" %1").arg(counter) + extension);
    return path;
}

void AudioCDImport::makeFolder(const QString& folderPath)
{
    // Goes from the root down, "/a", then "/a/b", because mkdir makes one level at a time.
    QString partial;
    for (const QString& component : ProviderPath::components(folderPath)) {
        partial += u'/' + component;
        const QByteArray native = partial.toLocal8Bit();
        if (::mkdir(native.constData(), 0777) == 0)
            continue;
        // Kept at once, as the stat below may overwrite errno. An existing folder, or a link to
        // one, is accepted; anything else in the way is reported as ENOTDIR, which says more than
        // "exists".
        const int error = errno;
        struct stat status {};
        if (error == EEXIST && ::stat(native.constData(), &status) == 0 && S_ISDIR(status.st_mode))
            continue;
        throwFolderError(error == EEXIST ? ENOTDIR : error, partial);
    }
}

void AudioCDImport::importTracks(const QList<PlannedTrack>& tracks, const QString& folderPath,
                                 AudioFileFormat format,
                                 const CustomTransfer::ProgressReporter& reportProgress)
{
    makeFolder(folderPath);
    qint64 totalBytes = 0;
    for (const auto& track : tracks)
        totalBytes += track.sizeInBytes;
    TransferProgress progress;
    progress.totalItems = tracks.size();
    progress.totalBytes = totalBytes;
    qint64 bytesBefore = 0;
    for (qsizetype index = 0; index < tracks.size(); ++index) {
        const PlannedTrack& track = tracks[index];
        progress.completedItems = index;
        progress.completedBytes = bytesBefore;
        progress.currentItemName = track.tags.title;
        reportProgress(progress);
        // Progress is measured in source bytes: after a track of 30 MB, half of one of 50 MB
        // reports 30 + 25 = 55 MB. The clamp keeps a fraction outside 0 to 1 from leaving this
        // track's share.
        const auto onFraction = [&](double fraction) {
            TransferProgress now = progress;
            now.completedBytes =
                bytesBefore + qint64(double(track.sizeInBytes) * std::clamp(fraction, 0.0, 1.0));
            reportProgress(now);
        };
        // A file that appears at the chosen name meanwhile is left alone: the track takes the next name.
        for (;;) {
            try {
                AudioTrackEncoder::encodeAndTag(track.sourcePath, uniqueFilePath(track.fileName, folderPath),
                                                format, track.tags, onFraction);
                break;
            } catch (const FileSystemProviderError& error) {
                if (error.kind() != FileSystemProviderError::Kind::alreadyExists)
                    throw;
            }
        }
        bytesBefore += track.sizeInBytes;
    }
    progress.completedItems = tracks.size();
    progress.completedBytes = totalBytes;
    progress.currentItemName.reset();
    reportProgress(progress);
}

CustomTransfer AudioCDImport::customTransfer() const
{
    CustomTransfer custom;
    custom.runningVerb = QStringLiteral("Importing");
    custom.finishedVerb = QStringLiteral("Imported");
    custom.subject = u'\u201c' + subject() + u'\u201d';
    // The job shows the folder the user chose, while the files may go into Artist and Album
    // folders below it.
    custom.destinationName = ProviderPath::lastComponent(destinationFolderPath);
    custom.symbolName = QStringLiteral("opticaldisc");
    custom.destinationFolderPath = destinationFolderPath;
    custom.destinationProvider = std::make_shared<LocalFileSystemProvider>(QStringLiteral("local"));
    // The captures are worked out now and hold no pointer to this import, which may be gone when
    // the job runs.
    custom.operation = [planned = plannedTracks(), folder = trackFolderPath(),
                        format = format](const CustomTransfer::ProgressReporter& reportProgress) {
        importTracks(planned, folder, format, reportProgress);
    };
    return custom;
}

void AudioCDImport::start() const
{
    TransferQueue::shared().add(std::make_shared<TransferJob>(customTransfer()));
}

} // namespace Pallesk
