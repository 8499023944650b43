/*
 * Finds audio CDs among folders and mounts and builds a value with their name, table of contents
 * and tracks. The searches, containing() and findMounted(), only pick candidate roots and hand
 * them to make(), which reads the table first and gives up without one. Whether a root is a GVfs
 * cdda folder decides both where the table comes from and how file names are matched. Failures
 * show up as an empty result, not as an error.
 */
#include "AudioCDVolume.h"

#include "AudioCDDrive.h"
#include "MountTable.h"
#include "ProviderPath.h"
#include "TextTrimming.h"
#include "VolumeList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>

#include <algorithm>

namespace Pallesk {

namespace {

const QString cddaPrefix = QStringLiteral("cdda:host=");

// The largest table of contents read (a real one is a few kilobytes).
constexpr qint64 maximumTableOfContentsSize = 1024 * 1024;

// A file that cannot be opened, is too large or does not decode gives none, so a caller cannot
// tell these cases apart.
std::optional<AudioCDTableOfContents> readTableOfContentsFile(const QString& rootPath)
{
    QFile file(ProviderPath::join(rootPath, AudioCDTableOfContents::fileName));
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumTableOfContentsSize)
        return std::nullopt;
    try {
        // The read is capped as well, in case the file grows after its size was checked.
        return AudioCDTableOfContents::read(file.read(maximumTableOfContentsSize));
    } catch (...) {
        return std::nullopt;
    }
}

// The tracks of a GVfs cdda folder: "Track N.wav".
QList<AudioCDVolume::Track> gvfsTracks(const QString& rootPath)
{
    // One to three digits and nothing else: "Track 07.wav" is number 7 and titled "Track 7", while
    // "Track 1000.wav" and "track 1.wav" are passed over.
    static const QRegularExpression pattern(QStringLiteral("^Track ([0-9]{1,3})\\.wav$"));
    QList<AudioCDVolume::Track> tracks;
    const QDir folder(rootPath);
    for (const QFileInfo& info :
         folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted)) {
        const auto match = pattern.match(info.fileName());
        if (!match.hasMatch())
            continue;
        const int number = match.captured(1).toInt();
        tracks.append({number, QStringLiteral("Track %1").arg(number),
                       ProviderPath::join(rootPath, info.fileName()), info.size()});
    }
    std::stable_sort(tracks.begin(), tracks.end(),
                     [](const auto& a, const auto& b) { return a.number < b.number; });
    return tracks;
}

// A GVfs root gets a fixed name. Otherwise the volume's name is used only when the folder is the
// volume's own root, so a CD copied into a subfolder is named after that folder and not after the
// disk around it. The file system root has no last component and is named by its path.
QString volumeName(const QString& rootPath)
{
    if (AudioCDVolume::gvfsCDDAHost(rootPath))
        return QStringLiteral("Audio CD");
    if (const auto volume = VolumeList::holding(rootPath); volume && volume->rootPath == rootPath)
        return volume->name;
    const QString name = ProviderPath::lastComponent(rootPath);
    return name.isEmpty() ? rootPath : name;
}

} // namespace

double AudioCDVolume::durationInSeconds() const
{
    double total = 0;
    // The sum runs over the track files, so a table entry without a file adds nothing.
    for (const auto& track : tracks)
        total += tableOfContents.durationOfTrack(track.number).value_or(0);
    return total;
}

QString AudioCDVolume::gvfsFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return ProviderPath::join(runtime.isEmpty() ? QStringLiteral("/run/user/%1").arg(getuid()) : runtime,
                              QStringLiteral("gvfs"));
}

std::optional<QString> AudioCDVolume::gvfsCDDAHost(const QString& rootPath)
{
    // The path must be a direct child of the GVfs folder, spelled exactly as gvfsFolder() gives
    // it; a track file inside the cdda folder is no root. A bare "cdda:host=" has no host and is
    // refused too.
    const auto parent = ProviderPath::parent(rootPath);
    const QString name = ProviderPath::lastComponent(rootPath);
    if (!parent || *parent != gvfsFolder() || !name.startsWith(cddaPrefix) ||
        name.size() == cddaPrefix.size())
        return std::nullopt;
    const QString host = name.mid(cddaPrefix.size());
    // The host names a device under /dev: no path of its own.
    if (host.contains(u'/') || host.startsWith(u'.'))
        return std::nullopt;
    return host;
}

std::optional<AudioCDVolume> AudioCDVolume::make(const QString& rootPath)
{
    AudioCDVolume volume;
    volume.rootPath = rootPath;
    if (const auto host = gvfsCDDAHost(rootPath)) {
        // Checked first so that a folder that is gone does not cost a read of the drive.
        if (!QFileInfo(rootPath).isDir())
            return std::nullopt;
        const auto table = AudioCDDrive::readTableOfContents(AudioCDDrive::devicePath(*host));
        if (!table)
            return std::nullopt;
        volume.tableOfContents = *table;
        volume.tracks = gvfsTracks(rootPath);
    } else {
        const auto table = readTableOfContentsFile(rootPath);
        if (!table)
            return std::nullopt;
        volume.tableOfContents = *table;
        volume.tracks = listTracks(rootPath);
    }
    volume.name = volumeName(rootPath);
    return volume;
}

std::optional<AudioCDVolume> AudioCDVolume::containing(const QString& path)
{
    // Resolving ".." first matters because the search below climbs by comparing path text.
    const QString normalized = ProviderPath::normalize(QDir::cleanPath(path));
    const QString gvfs = gvfsFolder();
    if (ProviderPath::isSameOrDescendant(normalized, gvfs) && normalized != gvfs) {
        // Keeps the first component below the GVfs folder: ".../gvfs/cdda:host=sr0/Track 3.wav"
        // leads to ".../gvfs/cdda:host=sr0". Another kind of GVfs mount ends here with none, and
        // its parents are not searched.
        const QString root =
            ProviderPath::join(gvfs, ProviderPath::components(normalized.mid(gvfs.size())).value(0));
        return gvfsCDDAHost(root) ? make(root) : std::nullopt;
    }
    const auto mount = MountTable::holding(MountTable::current(), normalized.toLocal8Bit());
    // Without a known mount the climb may go up to the file system root.
    const QString mountPoint = mount ? QString::fromLocal8Bit(mount->mountPoint) : ProviderPath::root();
    std::optional<QString> folder =
        QFileInfo(normalized).isDir() ? normalized : ProviderPath::parent(normalized);
    while (folder) {
        // The nearest table decides: if it does not decode the answer is none, and folders further
        // up are not tried.
        if (QFileInfo::exists(ProviderPath::join(*folder, AudioCDTableOfContents::fileName)))
            return make(*folder);
        // Tested after the lookup, so the mount point itself is still examined before the climb
        // stops.
        if (*folder == mountPoint || !ProviderPath::isSameOrDescendant(*folder, mountPoint))
            break;
        folder = ProviderPath::parent(*folder);
    }
    return std::nullopt;
}

std::optional<AudioCDVolume> AudioCDVolume::findMounted()
{
    const QDir gvfs(gvfsFolder());
    const QStringList drives =
        gvfs.entryList({cddaPrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& drive : drives) {
        // A drive whose table cannot be read is passed over, and the next candidate gets its turn.
        if (auto volume = make(ProviderPath::join(gvfs.path(), drive)))
            return volume;
    }
    for (const MountedVolume& mounted : VolumeList::current()) {
        // Tested before the path is touched, so a network mount is not asked for a file.
        if (!mounted.isLocal || !mounted.isRemovable)
            continue;
        const QString root = ProviderPath::normalize(mounted.rootPath);
        if (!QFileInfo::exists(ProviderPath::join(root, AudioCDTableOfContents::fileName)))
            continue;
        if (auto volume = make(root))
            return volume;
    }
    return std::nullopt;
}

QList<AudioCDVolume::Track> AudioCDVolume::listTracks(const QString& folderPath)
{
    QList<Track> tracks;
    const QDir folder(folderPath);
    // The System filter also lists links whose target is gone; makeTrack gives such a track the
    // size 0.
    const QStringList names = folder.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names) {
        if (auto track = makeTrack(name, folderPath))
            tracks.append(std::move(*track));
    }
    std::stable_sort(tracks.begin(), tracks.end(),
                     [](const auto& a, const auto& b) { return a.number < b.number; });
    return tracks;
}

std::optional<AudioCDVolume::Track> AudioCDVolume::makeTrack(const QString& fileName,
                                                             const QString& folderPath)
{
    if (fileName.isEmpty() || fileName.startsWith(u'.'))
        return std::nullopt;
    // Only the last dot starts the extension, so "3 Mr. X.aiff" keeps the base name "3 Mr. X",
    // which gives number 3 and title "Mr. X".
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString base = dot < 0 ? fileName : fileName.left(dot);
    // The leading numerals, by code point (a numeral outside the BMP is a surrogate pair).
    qsizetype end = 0;
    bool allASCII = true;
    while (end < base.size()) {
        char32_t codePoint = base.at(end).unicode();
        qsizetype width = 1;
        if (base.at(end).isHighSurrogate() && end + 1 < base.size() && base.at(end + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(base.at(end), base.at(end + 1));
            width = 2;
        }
        if (!QChar::isNumber(codePoint))
            break;
        allASCII = allASCII && codePoint >= U'0' && codePoint <= U'9';
        end += width;
    }
    // The run takes in numerals of other scripts and forms so that they spoil the name instead of
    // ending the number early: "1² Mix" gives no track, not track 1.
    if (end == 0 || !allASCII)
        return std::nullopt;
    bool ok = false;
    // A run of digits too large for an int fails here and gives no track.
    const int number = base.left(end).toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    Track track;
    track.number = number;
    const QString title = trimmingWhitespaces(base.mid(end), TrimmedWhitespace::spacesAndTabs);
    track.title = title.isEmpty() ? QStringLiteral("Track %1").arg(number) : title;
    track.path = ProviderPath::join(folderPath, fileName);
    const QFileInfo info(track.path);
    track.sizeInBytes = info.exists() ? info.size() : 0;
    return track;
}

} // namespace Pallesk
