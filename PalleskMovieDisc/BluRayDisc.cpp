/*
 * Builds the description of a Blu-ray folder from its control files. read() gives up early without
 * a usable index.bdmv, then loads the playlists once and passes the same list to both choices. The
 * main feature is picked by the stream bytes behind each playlist, and the extras are picked after
 * it because they have to leave it out. The functions share no state; arguments and the order in
 * read() tie them together.
 */
#include "BluRayDisc.h"

#include "BluRayDiscMetadata.h"
#include "DiscBytes.h"
#include "DiscFiles.h"
#include "LocalPath.h"
#include "ProviderPath.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace Pallesk {

namespace {

constexpr int maximumExtras = 20;
constexpr double shortestExtra = 60.0;

// "00001.m2ts" gives "00001"; a name without an extension, or only a leading dot, stays as it is.
QString withoutExtension(const QString& name)
{
    const auto dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

// Goes through a set so that a playlist looping one clip isn't mistaken for the film: a 2 GB clip
// listed 50 times weighs 2 GB, not 100. A clip without a known size counts 0.
qint64 weight(const BluRayPlaylist& playlist, const QHash<QString, qint64>& clipSizes)
{
    qint64 total = 0;
    for (const auto& clip : QSet<QString>(playlist.clipIDs.cbegin(), playlist.clipIDs.cend()))
        total += clipSizes.value(clip, 0);
    return total;
}

} // namespace

bool BluRayDisc::containsBDMV(const QString& folderPath)
{
    struct stat status {};
    const auto path = LocalPath::toBytes(ProviderPath::join(folderPath, QStringLiteral("BDMV/index.bdmv")));
    // stat follows links, so a link to a regular file counts, while a folder of that name doesn't.
    return ::stat(path.constData(), &status) == 0 && S_ISREG(status.st_mode);
}

std::optional<BluRayDisc> BluRayDisc::read(const QString& rootPath, const QStringList& preferredLanguageCodes)
{
    const QString bdmv = ProviderPath::join(rootPath, QStringLiteral("BDMV"));
    const auto index = DiscFiles::readWhole(ProviderPath::join(bdmv, QStringLiteral("index.bdmv")));
    // The version text read further down occupies bytes 4 to 7, hence at least 8.
    if (!index || index->size() < 8)
        return std::nullopt;
    BluRayDisc disc;
    const auto playlists = readPlaylists(ProviderPath::join(bdmv, QStringLiteral("PLAYLIST")));
    disc.mainFeature =
        chooseMainFeature(playlists, clipSizes(ProviderPath::join(bdmv, QStringLiteral("STREAM"))));
    auto metadata = BluRayDiscMetadata::read(rootPath, preferredLanguageCodes);
    disc.title = std::move(metadata.title);
    disc.artworkPaths = std::move(metadata.artworkPaths);
    disc.isUltraHD = DiscBytes(*index).text(4, 4) == QStringLiteral("0300");
    disc.extras = chooseExtras(playlists, disc.mainFeature);
    return disc;
}

QList<BluRayPlaylist> BluRayDisc::readPlaylists(const QString& folderPath)
{
    QStringList names;
    for (const auto& name : DiscFiles::entryNames(folderPath)) {
        if (name.toLower().endsWith(QLatin1String(".mpls")))
            names.append(name);
    }
    // This order has consequences: it settles ties for the main feature and decides which extras
    // come before the limit. The comparison doesn't depend on the locale.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    QList<BluRayPlaylist> playlists;
    for (const auto& name : names) {
        const auto data = DiscFiles::readWhole(ProviderPath::join(folderPath, name));
        // An unreadable playlist, like one that fails to parse below, is passed over so that the
        // others still count.
        if (!data)
            continue;
        if (auto playlist = BluRayPlaylist::parse(*data, withoutExtension(name)))
            playlists.append(std::move(*playlist));
    }
    return playlists;
}

QHash<QString, qint64> BluRayDisc::clipSizes(const QString& folderPath)
{
    QHash<QString, qint64> sizes;
    for (const auto& entry : DiscFiles::sizedEntries(folderPath)) {
        // A new key starts at 0. If 00001.m2ts has 900 bytes and 00001.tmp has 40, both use the
        // key "00001", which ends up as 900 and not as their sum.
        auto& size = sizes[withoutExtension(entry.name)];
        size = std::max(size, entry.size);
    }
    return sizes;
}

std::optional<BluRayPlaylist> BluRayDisc::chooseMainFeature(const QList<BluRayPlaylist>& playlists,
                                                            const QHash<QString, qint64>& clipSizes)
{
    const BluRayPlaylist* best = nullptr;
    qint64 bestWeight = 0;
    for (const auto& playlist : playlists) {
        const auto playlistWeight = weight(playlist, clipSizes);
        // Both comparisons are strict, so a full tie keeps the earlier playlist. Weights 30, 30
        // and 20 with durations 6000, 7000 and 9000 select the second. When no sizes are known,
        // every weight is 0 and the duration alone decides.
        if (!best || playlistWeight > bestWeight ||
            (playlistWeight == bestWeight && playlist.durationInSeconds > best->durationInSeconds)) {
            best = &playlist;
            bestWeight = playlistWeight;
        }
    }
    return best ? std::optional<BluRayPlaylist>(*best) : std::nullopt;
}

QList<BluRayPlaylist> BluRayDisc::chooseExtras(const QList<BluRayPlaylist>& playlists,
                                               const std::optional<BluRayPlaylist>& mainFeature)
{
    // The key is the ordered clip list: the same clips in another order count as a different
    // playlist.
    QSet<QStringList> seen;
    if (mainFeature)
        seen.insert(mainFeature->clipIDs);
    QList<BluRayPlaylist> extras;
    for (const auto& playlist : playlists) {
        // A NaN duration fails this test too.
        if (!(playlist.durationInSeconds >= shortestExtra) || playlist.hasRepeatedClips() ||
            seen.contains(playlist.clipIDs))
            continue;
        // Only accepted playlists are remembered, so one that is too short doesn't block a longer
        // one with the same clips.
        seen.insert(playlist.clipIDs);
        extras.append(playlist);
        if (extras.size() == maximumExtras)
            break;
    }
    return extras;
}

} // namespace Pallesk
