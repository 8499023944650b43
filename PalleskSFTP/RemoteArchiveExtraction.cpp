/*
 * Builds an sh script that unpacks one archive on the server, has the SFTP provider run it, and
 * turns the run's output into the new item's path or a RemoteExtractionError. The file name
 * decides the archive kind, and the kind decides which tool block the script contains. The script
 * unpacks into a hidden staging folder and only then moves the result to a free name. It answers
 * through marker lines that interpretResult() looks for, so both sides must spell them alike.
 */
#include "RemoteArchiveExtraction.h"

#include "ProviderPath.h"
#include "SFTPFileSystemProvider.h"
#include "SSHLines.h"
#include "ShellQuoting.h"
#include "TextTrimming.h"

#include <QUuid>

#include <algorithm>
#include <array>

namespace Pallesk {

RemoteExtractionError::RemoteExtractionError(Kind kind, QString archiveName, QString toolName,
                                             std::optional<QString> reason)
    : m_kind(kind), m_archiveName(std::move(archiveName)), m_toolName(std::move(toolName)),
      m_reason(std::move(reason))
{}

RemoteExtractionError RemoteExtractionError::unsupportedArchive(const QString& archiveName)
{
    return {Kind::unsupportedArchive, archiveName, {}, std::nullopt};
}

RemoteExtractionError RemoteExtractionError::missingTool(const QString& toolName, const QString& archiveName)
{
    return {Kind::missingTool, archiveName, toolName, std::nullopt};
}

RemoteExtractionError RemoteExtractionError::failed(const QString& archiveName, std::optional<QString> reason)
{
    return {Kind::failed, archiveName, {}, std::move(reason)};
}

QString RemoteExtractionError::description() const
{
    switch (m_kind) {
    case Kind::unsupportedArchive:
        return QStringLiteral("Pallesk can’t extract “%1” on the server.").arg(m_archiveName);
    case Kind::missingTool:
        // Both values go into one arg() call, so a “%2” inside the tool name, which comes from the
        // server's output, is not replaced by the archive name.
        return QStringLiteral("The server doesn’t have %1, which extracting “%2” needs.")
            .arg(m_toolName, m_archiveName);
    case Kind::failed:
        return QStringLiteral("“%1” couldn’t be extracted on the server.").arg(m_archiveName);
    }
    return {};
}

std::optional<QString> RemoteExtractionError::recoverySuggestion() const
{
    switch (m_kind) {
    case Kind::missingTool:
        return QStringLiteral(
            "Install it on the server, or copy the archive to this computer and extract it there.");
    case Kind::failed:
        return m_reason;
    default:
        return std::nullopt;
    }
}

namespace RemoteArchiveExtraction {

namespace {

struct SuffixRow {
    const char* suffix;
    RemoteArchiveKind kind;
};

// The first matching row wins, so .tar.gz and .tar.bz2 must stand before .gz and .bz2; otherwise
// “logs.tar.gz” would only be unpacked to “logs.tar”. Suffixes must be lowercase, as match()
// compares them with the lowercased name.
constexpr std::array<SuffixRow, 16> suffixes{{
    {".tar.gz", RemoteArchiveKind::tar},
    {".tar.bz2", RemoteArchiveKind::tar},
    {".tar.xz", RemoteArchiveKind::tar},
    {".tar.zst", RemoteArchiveKind::tar},
    {".tar.lzma", RemoteArchiveKind::tar},
    {".tgz", RemoteArchiveKind::tar},
    {".tbz", RemoteArchiveKind::tar},
    {".tbz2", RemoteArchiveKind::tar},
    {".txz", RemoteArchiveKind::tar},
    {".tzst", RemoteArchiveKind::tar},
    {".tar", RemoteArchiveKind::tar},
    {".zip", RemoteArchiveKind::zip},
    {".7z", RemoteArchiveKind::sevenZip},
    {".rar", RemoteArchiveKind::rar},
    {".gz", RemoteArchiveKind::gzip},
    {".bz2", RemoteArchiveKind::bzip2},
}};

// run() starts the tool in the background and waits, because a shell handles a trapped signal
// during wait but not during a foreground command. available_path() counts from 2: a taken “a.txt”
// gives “a 2.txt”, a taken folder “v1.2” gives “v1.2 2”, and “.profile” counts as having no
// extension. Its -L test also sees dangling links. The three patterns in place() cover hidden
// names but not “.” and “..”. A single entry is moved out by itself; with none or several, the
// staging folder itself becomes the result.
const char* const functions = R"(run() {
    "$@" </dev/null >/dev/null &
    child=$!
    wait "$child"
}

has() {
    command -v "$1" >/dev/null 2>&1
}

missing() {
    printf '%s\n' "pallesk-missing-tool:$1" >&2
    exit 3
}

available_path() {
    name=$1
    stem=$name
    extension=
    if [ "$2" = keeps-extension ]; then
        case $name in
            ?*.*) stem=${name%.*}; extension=.${name##*.} ;;
        esac
    fi

    candidate="$folder/$name"
    number=2
    while [ -e "$candidate" ] || [ -L "$candidate" ]; do
        candidate="$folder/$stem $number$extension"
        number=$((number + 1))
    done

    printf '%s' "$candidate"
}

place() {
    count=0
    for entry in "$staging"/* "$staging"/.[!.]* "$staging"/..?*; do
        if [ -e "$entry" ] || [ -L "$entry" ]; then
            count=$((count + 1))
            only_entry=$entry
        fi
    done

    if [ "$count" -eq 1 ]; then
        mode=keeps-extension
        if [ -d "$only_entry" ] && [ ! -L "$only_entry" ]; then
            mode=folder
        fi

        destination=$(available_path "${only_entry##*/}" "$mode")
        mv "$only_entry" "$destination" || exit 1
    else
        destination=$(available_path "$folder_name" folder)
        mv "$staging" "$destination" || exit 1
    fi

    printf '%s\n' "pallesk-extracted:$destination"
})";

// mkdir comes before the traps, so a staging folder that already exists makes the script exit
// without deleting it. Descriptor 3 keeps the real input, since a background job of a
// non-interactive shell reads /dev/null instead. When that input ends, the watcher sends TERM to
// the script, so closing the input cancels the run and the exit trap removes the partial result.
const char* const startup = R"(mkdir "$staging" || exit 1
exec 3<&0
{ while IFS= read -r _; do :; done <&3; kill -TERM $$; } >/dev/null 2>&1 &
watcher=$!
trap 'kill "$watcher" "$child" 2>/dev/null; wait "$child" 2>/dev/null; rm -rf "$staging"' EXIT
trap 'exit 1' HUP INT TERM
)";

const char* kindBlock(RemoteArchiveKind kind)
{
    switch (kind) {
    case RemoteArchiveKind::zip:
        // unzip exits with 1 when it only had warnings, so 1 still counts as success. If no tool
        // is found, the error names the first choice.
        return R"(if has unzip; then
    run unzip -q "$archive" -d "$staging"
    [ $? -le 1 ] || exit 1
elif has bsdtar; then
    run bsdtar -xf "$archive" -C "$staging" || exit 1
elif has python3; then
    run python3 -m zipfile -e "$archive" "$staging" || exit 1
else
    missing unzip
fi)";
    case RemoteArchiveKind::tar:
        return R"(has tar || missing tar
run tar -xf "$archive" -C "$staging" || exit 1)";
    // -y answers the tool's questions, which get no other answer because run() gives it /dev/null
    // as input.
    case RemoteArchiveKind::sevenZip:
        return R"(if has 7zz; then
    run 7zz x -y -bd "-o$staging" "$archive" || exit 1
elif has 7z; then
    run 7z x -y -bd "-o$staging" "$archive" || exit 1
elif has 7za; then
    run 7za x -y -bd "-o$staging" "$archive" || exit 1
elif has bsdtar; then
    run bsdtar -xf "$archive" -C "$staging" || exit 1
else
    missing 7z
fi)";
    case RemoteArchiveKind::rar:
        // Debian's 7z has no RAR codec: what it cannot unpack goes to bsdtar, in a fresh staging folder.
        return R"(if has unrar; then
    run unrar x -y -idq "$archive" "$staging/" || exit 1
elif has 7z || has bsdtar; then
    if ! { has 7z && run 7z x -y -bd "-o$staging" "$archive"; }; then
        has bsdtar || exit 1
        rm -rf "$staging" && mkdir "$staging" || exit 1
        run bsdtar -xf "$archive" -C "$staging" || exit 1
    fi
else
    missing unrar
fi)";
    // run() would discard the standard output, which is the unpacked file here, so the job is
    // started directly and child is set by hand for the exit trap.
    case RemoteArchiveKind::gzip:
        return R"(has gzip || missing gzip
gzip -dc "$archive" </dev/null >"$staging/$single_file_name" &
child=$!
wait "$child" || exit 1)";
    case RemoteArchiveKind::bzip2:
        return R"(has bzip2 || missing bzip2
bzip2 -dc "$archive" </dev/null >"$staging/$single_file_name" &
child=$!
wait "$child" || exit 1)";
    }
    return "";
}

// __MACOSX must go before place() counts: a zip with “Photos” and “__MACOSX” then has one entry
// and yields “Photos” itself. The brace closes the group that script() opens; exit 0 inside it
// ends the shell before it reads on from the input, which is still open.
const char* const closing = R"(rm -rf "$staging/__MACOSX"
place
exit 0
}
)";

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

QStringList linesFromLast(const QString& text)
{
    QStringList lines = splitLines(text);
    std::reverse(lines.begin(), lines.end());
    return lines;
}

} // namespace

// A name that is nothing but a suffix does not match that row: “.zip” gives nothing, while
// “.tar.gz” falls through to .gz.
std::optional<Match> match(const QString& fileName)
{
    const QString lower = fileName.toLower();
    for (const auto& row : suffixes) {
        const QString suffix = QString::fromLatin1(row.suffix);
        if (lower.endsWith(suffix) && suffix.size() < lower.size())
            return Match{suffix, row.kind};
    }
    return std::nullopt;
}

bool canExtract(const QString& fileName)
{
    return match(fileName).has_value();
}

std::optional<QString> script(const QString& archivePath, const QString& folderPath,
                              const QString& folderName, const QString& stagingID)
{
    const QString archiveName = ProviderPath::lastComponent(archivePath);
    const auto matched = match(archiveName);
    if (!matched)
        return std::nullopt;
    // “notes.txt.gz” has 12 characters and its suffix 3, so the first 9, “notes.txt”, name the
    // unpacked file.
    const QString singleFileName = archiveName.left(archiveName.size() - matched->suffix.size());
    QString folder = ProviderPath::normalize(folderPath);
    // The script appends “/” and a name, so an empty root gives “/name” and not “//name”.
    if (folder == QStringLiteral("/"))
        folder.clear();
    // The marker line carries the result's path back; a line break in it would cut the path short.
    if (hasLineBreak(folder) || hasLineBreak(folderName) || hasLineBreak(singleFileName))
        throw RemoteExtractionError::failed(archiveName,
                                            QStringLiteral("The destination name holds a line break."));

    QString text;
    // The brace makes the shell read the whole group before running any of it, so the watcher
    // finds no script text left in the input to swallow.
    text += QStringLiteral("{\n");
    text += QStringLiteral("archive=") + shellQuoted(archivePath) + u'\n';
    text += QStringLiteral("folder=") + shellQuoted(folder) + u'\n';
    text += QStringLiteral("folder_name=") + shellQuoted(folderName) + u'\n';
    text += QStringLiteral("single_file_name=") + shellQuoted(singleFileName) + u'\n';
    // Staging inside the destination folder keeps the final mv on one file system, where it is a
    // rename. stagingID is not shell-quoted, so it must hold no character that is special inside
    // double quotes.
    text += QStringLiteral("staging=\"$folder/.pallesk-extracting-") + stagingID + QStringLiteral("\"\n\n");
    text += QString::fromUtf8(functions);
    text += QStringLiteral("\n\n") + QString::fromUtf8(startup) + u'\n';
    text += QString::fromUtf8(kindBlock(matched->kind));
    text += QStringLiteral("\n\n") + QString::fromUtf8(closing);
    return text;
}

std::optional<QString> lastErrorLine(const QString& errorOutput)
{
    for (const auto& line : linesFromLast(errorOutput)) {
        const QString trimmed = trimmingWhitespaces(line, TrimmedWhitespace::spacesAndTabs);
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return std::nullopt;
}

QString interpretResult(const ShellScriptResult& result, const QString& archiveName)
{
    const QString missingMarker = QStringLiteral("pallesk-missing-tool:");
    // A missing tool is reported first, whatever the exit status: “pallesk-missing-tool:unzip”
    // yields “unzip”.
    for (const auto& line : linesFromLast(result.errorOutput)) {
        if (line.startsWith(missingMarker))
            throw RemoteExtractionError::missingTool(line.mid(missingMarker.size()), archiveName);
    }
    const QString extractedMarker = QStringLiteral("pallesk-extracted:");
    std::optional<QString> path;
    for (const auto& line : linesFromLast(result.output)) {
        if (line.startsWith(extractedMarker)) {
            path = line.mid(extractedMarker.size());
            break;
        }
    }
    // A path from a run that ended with a status other than 0 still counts as a failure.
    if (result.exitStatus == 0 && path)
        return *path;
    throw RemoteExtractionError::failed(archiveName, lastErrorLine(result.errorOutput));
}

QString extract(const QString& archivePath, const QString& folderPath, const QString& folderName,
                SFTPFileSystemProvider& provider, const SSHPrompting* prompting)
{
    const QString archiveName = ProviderPath::lastComponent(archivePath);
    // A fresh UUID keeps two extractions into the same folder from sharing a staging folder.
    const auto text = script(archivePath, folderPath, folderName,
                             QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    if (!text)
        throw RemoteExtractionError::unsupportedArchive(archiveName);
    return interpretResult(provider.runShellScript(*text, prompting), archiveName);
}

} // namespace RemoteArchiveExtraction

} // namespace Pallesk
