/*
 * Lists the titles of a DVD folder and picks the main feature and the extras among them.
 * readTitles() joins two sources: the disc's title table, and the title set files that add streams
 * and durations. The files are looked up without regard to case where needed, and a .BUP stands in
 * for an .IFO that can't be used. Only a missing title table makes read() fail. The main feature
 * is chosen first because the extras must exclude it.
 */
#include "DVDDisc.h"

#include "DiscFiles.h"
#include "IFOParser.h"
#include "LocalPath.h"
#include "ProviderPath.h"

#include <QSet>

#include <sys/stat.h>

namespace Pallesk {

namespace {

constexpr int maximumExtras = 20;
constexpr double shortestExtra = 60.0;

QString videoTSFolder(const QString& rootPath)
{
    return ProviderPath::join(rootPath, QStringLiteral("VIDEO_TS"));
}

// A file that isn't found and one that can't be read both give none, so callers go on to the next
// extension in either case.
std::optional<QByteArray> readFound(const QString& name, const QString& folder)
{
    const auto path = DVDDisc::findFile(name, folder);
    return path ? DiscFiles::readWhole(*path) : std::nullopt;
}

// The .BUP is the DVD's backup copy of the .IFO. It is tried when the .IFO is absent, unreadable
// or yields no entries list.
std::optional<QList<IFOParser::TitleEntry>> readTitleTable(const QString& folder)
{
    for (const char* extension : {"IFO", "BUP"}) {
        const auto data = readFound(QStringLiteral("VIDEO_TS.") + QLatin1String(extension), folder);
        if (!data)
            continue;
        if (auto entries = IFOParser::readTitleEntries(*data))
            return entries;
    }
    return std::nullopt;
}

std::optional<IFOParser::TitleSet> readTitleSet(int number, const QString& folder)
{
    // The number is padded to two digits: 3 gives "VTS_03_0.", to which the extension is added.
    const QString base = QStringLiteral("VTS_%1_0.").arg(number, 2, 10, QChar(u'0'));
    for (const char* extension : {"IFO", "BUP"}) {
        const auto data = readFound(base + QLatin1String(extension), folder);
        // This check decides about the fallback: once a file passes it, its result is final and
        // the other copy isn't consulted.
        if (data && IFOParser::isTitleSet(*data))
            return IFOParser::readTitleSet(*data);
    }
    return std::nullopt;
}

} // namespace

bool DVDDisc::containsVideoTS(const QString& folderPath)
{
    return findFile(QStringLiteral("VIDEO_TS.IFO"), videoTSFolder(folderPath)).has_value();
}

// Tries the exact name first, which needs no folder listing. Only then are the entries compared
// without case, so "video_ts.ifo" is found on a case-sensitive file system; of several such
// entries the first listed wins.
std::optional<QString> DVDDisc::findFile(const QString& name, const QString& folderPath)
{
    const QString exact = ProviderPath::join(folderPath, name);
    struct stat status {};
    if (::stat(LocalPath::toBytes(exact).constData(), &status) == 0)
        return exact;
    for (const auto& entry : DiscFiles::entryNames(folderPath)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return ProviderPath::join(folderPath, entry);
    }
    return std::nullopt;
}

std::optional<QList<DVDTitle>> DVDDisc::readTitles(const QString& rootPath)
{
    const QString folder = videoTSFolder(rootPath);
    const auto entries = readTitleTable(folder);
    if (!entries)
        return std::nullopt;
    // Titles often share a title set, so each set is read once: 30 titles in 2 sets cause 2 reads.
    // A failed read is stored as well and not repeated for the next title.
    QHash<int, std::optional<IFOParser::TitleSet>> titleSets;
    for (const auto& entry : *entries) {
        if (!titleSets.contains(entry.titleSetNumber))
            titleSets.insert(entry.titleSetNumber, readTitleSet(entry.titleSetNumber, folder));
    }
    QList<DVDTitle> titles;
    for (const auto& entry : *entries) {
        DVDTitle title;
        title.number = entry.number;
        title.chapterCount = entry.chapterCount;
        title.angleCount = entry.angleCount;
        title.titleSetNumber = entry.titleSetNumber;
        // A title whose set couldn't be read stays in the list with what the title table says
        // about it.
        if (const auto& set = titleSets.value(entry.titleSetNumber)) {
            title.video = set->video;
            title.audioStreams = set->audioStreams;
            title.subtitleLanguageCodes = set->subtitleLanguageCodes;
            // Durations are looked up by the title's number within its set, not its number on the
            // disc: title 5 of the disc may be title 2 of set 3. One without an entry gets 0.
            title.durationInSeconds = set->durationsInSeconds.value(entry.titleSetTitleNumber, 0.0);
        }
        titles.append(std::move(title));
    }
    return titles;
}

std::optional<DVDDisc> DVDDisc::read(const QString& rootPath)
{
    const auto titles = readTitles(rootPath);
    if (!titles)
        return std::nullopt;
    DVDDisc disc;
    // Counts every title in the table, including those too short to become extras.
    disc.titleCount = int(titles->size());
    disc.mainFeature = chooseMainFeature(*titles);
    disc.extras = chooseExtras(*titles, disc.mainFeature);
    return disc;
}

std::optional<DVDTitle> DVDDisc::chooseMainFeature(const QList<DVDTitle>& titles)
{
    const DVDTitle* best = nullptr;
    for (const auto& title : titles) {
        // Equal durations are decided by the chapter count, which also covers a disc whose
        // durations are all 0. On a full tie the earlier title stays.
        if (!best || title.durationInSeconds > best->durationInSeconds ||
            (title.durationInSeconds == best->durationInSeconds && title.chapterCount > best->chapterCount))
            best = &title;
    }
    return best ? std::optional<DVDTitle>(*best) : std::nullopt;
}

QList<DVDTitle> DVDDisc::chooseExtras(const QList<DVDTitle>& titles,
                                      const std::optional<DVDTitle>& mainFeature)
{
    QSet<QString> seen;
    // Entering the main feature first keeps out both it and other titles with the same key.
    if (mainFeature)
        seen.insert(mainFeature->extrasKey());
    QList<DVDTitle> extras;
    for (const auto& title : titles) {
        if (title.durationInSeconds < shortestExtra || seen.contains(title.extrasKey()))
            continue;
        seen.insert(title.extrasKey());
        extras.append(title);
        // Checked right after appending, so the list ends at exactly the limit and the earliest
        // titles fill it.
        if (extras.size() == maximumExtras)
            break;
    }
    return extras;
}

} // namespace Pallesk
