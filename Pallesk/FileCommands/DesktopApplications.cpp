/*
 * Finds which installed application opens a file and starts it, working from desktop entries and
 * mimeapps.list files. openFiles runs the whole path: mimeTypeOf types each file,
 * defaultApplication takes the type and its parents through associationsFor, entry and isUsable,
 * commandLines expands the Exec line, and launch starts the program. The directory and desktop
 * name lists set at construction are the object's only state, and their order is the order of
 * precedence. Entries and lists are read again at every call, so a changed file counts at the next
 * lookup.
 */
#include "DesktopApplications.h"

#include "Error.h"
#include "LocalPath.h"
#include "ProviderPath.h"
#include "SpecialFileType.h"
#include "UniqueFd.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Pallesk {

namespace {

// Keeps only absolute entries, since a relative one would depend on the current folder. The
// fallback applies when none is left: "/a:b::/c" gives /a and /c, while "b" or an unset variable
// gives the fallback.
QStringList environmentList(const char* name, const QStringList& fallback)
{
    const QString value = qEnvironmentVariable(name);
    QStringList entries;
    for (const auto& entry : value.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(entry))
            entries.append(entry);
    }
    return entries.isEmpty() ? fallback : entries;
}

// An unset, empty or relative value gives the home folder with the fallback appended, so the
// fallback has to start with a slash.
QString environmentHome(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    return QDir::isAbsolutePath(value) ? value : QDir::homePath() + fallback;
}

// The value of a desktop-entry key with its escapes resolved.
QString unescapedValue(const QString& value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype index = 0; index < value.size(); ++index) {
        const QChar character = value.at(index);
        // A backslash at the very end has nothing to escape and is kept.
        if (character != u'\\' || index + 1 == value.size()) {
            result.append(character);
            continue;
        }
        const QChar next = value.at(++index);
        switch (next.unicode()) {
        case 's':
            result.append(u' ');
            break;
        case 'n':
            result.append(u'\n');
            break;
        case 't':
            result.append(u'\t');
            break;
        case 'r':
            result.append(u'\r');
            break;
        case '\\':
            result.append(u'\\');
            break;
        // An unknown escape keeps its backslash, so quoting meant for splitExec survives: \" is
        // still \" afterwards.
        default:
            result.append(u'\\');
            result.append(next);
            break;
        }
    }
    return result;
}

// The keys of one group of a desktop or list file.
QHash<QString, QString> readGroup(const QString& filePath, const QString& groupName)
{
    QHash<QString, QString> values;
    QFile file(filePath);
    // A file that cannot be opened gives the same empty result as one without the group, so
    // callers may pass paths that do not exist.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Each header switches reading on or off, so a group that appears twice is read as
            // one.
            inGroup = line == u'[' + groupName + u']';
            continue;
        }
        if (!inGroup)
            continue;
        // Splitting at the first "=" keeps later ones in the value: "Exec=app --a=%f" gives "app
        // --a=%f". A line with no "=" or no key before it is skipped.
        const auto equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // The first occurrence of a key wins. Localized keys such as "Name[de]" are separate keys
        // and do not replace "Name".
        if (!values.contains(key))
            values.insert(key, line.mid(equals + 1).trimmed());
    }
    return values;
}

// Blank ids are skipped: "a.desktop; ;b.desktop;" gives two ids, in their order.
QStringList desktopIDs(const QString& list)
{
    QStringList ids;
    for (const auto& id : list.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty())
            ids.append(trimmed);
    }
    return ids;
}

QByteArray fileURL(const QByteArray& path)
{
    return QByteArrayLiteral("file://") + path.toPercentEncoding("/");
}

// One argument with its field codes expanded; commandLines hands in all the files or one of them.
QList<QByteArray> expandArgument(const QString& argument, const DesktopApplications::Entry& entry,
                                 const QList<QByteArray>& files)
{
    // %F and %U turn into one argument per file, so they count only as a whole argument; inside a
    // longer one they reach the default case below and are dropped.
    if (argument == u"%F")
        return files;
    if (argument == u"%U") {
        QList<QByteArray> urls;
        for (const auto& file : files)
            urls.append(fileURL(file));
        return urls;
    }
    // %i gives two arguments, or none without an icon, so that the option never stands without its
    // value.
    if (argument == u"%i")
        return entry.icon.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{"--icon", entry.icon.toUtf8()};
    QByteArray expanded;
    for (qsizetype index = 0; index < argument.size(); ++index) {
        const QChar character = argument.at(index);
        if (character != u'%' || index + 1 == argument.size()) {
            expanded.append(QString(character).toUtf8());
            continue;
        }
        switch (argument.at(++index).unicode()) {
        case '%':
            expanded.append('%');
            break;
        case 'f':
            // Without files the code adds nothing, but the text around it stays: "--file=%f"
            // becomes "--file=".
            if (!files.isEmpty())
                expanded.append(files.first());
            break;
        case 'u':
            if (!files.isEmpty())
                expanded.append(fileURL(files.first()));
            break;
        case 'c':
            expanded.append(entry.name.toUtf8());
            break;
        case 'k':
            expanded.append(LocalPath::toBytes(entry.filePath));
            break;
        default:
            // Deprecated and unknown codes are dropped.
            break;
        }
    }
    // A code that expanded to nothing leaves no empty argument behind.
    if (expanded.isEmpty() && argument.startsWith(u'%') && argument.size() == 2)
        return {};
    // An argument written as "" in the Exec line is empty here too and is passed on.
    return {expanded};
}

bool takesFileList(const QStringList& arguments)
{
    for (const auto& argument : arguments) {
        if (argument == u"%F" || argument == u"%U")
            return true;
    }
    return false;
}

// Looks inside arguments, because expandArgument also replaces %f and %u in the middle of text
// such as "--file=%f".
bool takesOneFile(const QStringList& arguments)
{
    for (const auto& argument : arguments) {
        if (argument.contains(QStringLiteral("%f")) || argument.contains(QStringLiteral("%u")))
            return true;
    }
    return false;
}

// The first bytes of a regular file, read without waiting: O_NONBLOCK keeps the open from waiting for a
// writer when the name has become a named pipe since it was looked at, and only a regular file is read.
QByteArray leadingBytes(const QByteArray& path)
{
    const UniqueFd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat status {};
    if (!fd || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    QByteArray data(4096, Qt::Uninitialized);
    const ssize_t length = ::read(fd.get(), data.data(), data.size());
    // The buffer starts uninitialized, so it is cut to what the single read delivered; a failed
    // read gives no bytes, as an empty file does.
    data.resize(length > 0 ? length : 0);
    return data;
}

QString shownName(const QString& path)
{
    return LocalPath::displayText(ProviderPath::lastComponent(path));
}

} // namespace

// Puts the user's directory ahead of the system ones in both lists, so the user's files win.
// Desktop names are lowercased because they become file name prefixes: "ubuntu:GNOME" leads to
// "ubuntu-mimeapps.list" before "gnome-mimeapps.list".
DesktopApplications::DesktopApplications()
    : DesktopApplications(
          QStringList{environmentHome("XDG_CONFIG_HOME", QStringLiteral("/.config"))} +
              environmentList("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")}),
          QStringList{environmentHome("XDG_DATA_HOME", QStringLiteral("/.local/share"))} +
              environmentList("XDG_DATA_DIRS",
                              {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")}),
          qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower().split(u':', Qt::SkipEmptyParts))
{}

DesktopApplications::DesktopApplications(QStringList configDirectories, QStringList dataDirectories,
                                         QStringList desktopNames)
    : m_configDirectories(std::move(configDirectories)), m_dataDirectories(std::move(dataDirectories)),
      m_desktopNames(std::move(desktopNames))
{}

std::optional<DesktopApplications::Entry> DesktopApplications::entry(const QString& desktopID) const
{
    // The id becomes part of a path, so one containing ".." is refused before it can lead out of
    // the applications folders.
    if (desktopID.isEmpty() || desktopID.contains(QStringLiteral("..")))
        return std::nullopt;
    // "vendor-app.desktop" may live in applications/vendor/app.desktop.
    QStringList relativePaths{desktopID};
    // Each candidate turns one dash into a slash and leaves the others: "a-b-c.desktop" also tries
    // "a/b-c.desktop" and "a-b/c.desktop".
    for (qsizetype dash = desktopID.indexOf(u'-'); dash > 0; dash = desktopID.indexOf(u'-', dash + 1)) {
        QString nested = desktopID;
        nested[dash] = u'/';
        relativePaths.append(nested);
    }
    for (const auto& directory : m_dataDirectories) {
        for (const auto& relative : std::as_const(relativePaths)) {
            const QString path = directory + QStringLiteral("/applications/") + relative;
            if (!QFileInfo(path).isFile())
                continue;
            const auto values = readGroup(path, QStringLiteral("Desktop Entry"));
            // The first file found settles the answer. When it is hidden, not an application or
            // lacks Exec, the search stops instead of going on, which lets a user's entry with
            // Hidden=true mask the system's entry of the same id.
            if (values.value(QStringLiteral("Type")) != u"Application" ||
                values.value(QStringLiteral("Hidden")) == u"true" || !values.contains(QStringLiteral("Exec")))
                return std::nullopt;
            // Exec is decoded in two stages: file escapes here, then quoting in splitExec. The
            // text "\\$x", quotes included, becomes "\$x" here and $x there.
            return Entry{desktopID,
                         path,
                         unescapedValue(values.value(QStringLiteral("Name"))),
                         unescapedValue(values.value(QStringLiteral("Exec"))),
                         unescapedValue(values.value(QStringLiteral("Icon"))),
                         values.value(QStringLiteral("Terminal")) == u"true"};
        }
    }
    return std::nullopt;
}

// Desktop-specific names follow the order of m_desktopNames; with "gnome" and /etc/xdg the result
// is /etc/xdg/gnome-mimeapps.list, then /etc/xdg/mimeapps.list. Paths are listed without checking
// that they exist, as readGroup treats a missing file as empty.
QStringList DesktopApplications::mimeAppsFiles() const
{
    QStringList files;
    auto addFrom = [&](const QString& directory) {
        for (const auto& desktop : m_desktopNames)
            files.append(directory + u'/' + desktop + QStringLiteral("-mimeapps.list"));
        files.append(directory + QStringLiteral("/mimeapps.list"));
    };
    for (const auto& directory : m_configDirectories)
        addFrom(directory);
    for (const auto& directory : m_dataDirectories)
        addFrom(directory + QStringLiteral("/applications"));
    return files;
}

QStringList DesktopApplications::associationsFor(const QString& mimeType) const
{
    QStringList ids;
    QStringList removed;
    // An id keeps its first position, so an application named by several lists ranks where the
    // most important one put it.
    auto appendNew = [&ids](const QStringList& values, const QStringList& excluded) {
        for (const auto& id : values) {
            if (!ids.contains(id) && !excluded.contains(id))
                ids.append(id);
        }
    };
    const QStringList lists = mimeAppsFiles();
    // All defaults go in before any addition and ignore removals, so a default from the last list
    // still outranks an addition in the first.
    for (const auto& list : lists)
        appendNew(desktopIDs(readGroup(list, QStringLiteral("Default Applications")).value(mimeType)), {});
    // A removal in a more important list hides what the less important ones add.
    for (const auto& list : lists) {
        appendNew(desktopIDs(readGroup(list, QStringLiteral("Added Associations")).value(mimeType)), removed);
        // Recorded after the list's own additions, so a removal hides only what comes later. If
        // the first list removes b.desktop and the second adds it, it stays out; if one list does
        // both, it stays in.
        removed += desktopIDs(readGroup(list, QStringLiteral("Removed Associations")).value(mimeType));
    }
    for (const auto& directory : m_dataDirectories) {
        const auto cache = readGroup(directory + QStringLiteral("/applications/mimeinfo.cache"),
                                     QStringLiteral("MIME Cache"));
        // By now removed holds the removals of all the lists, so every one of them applies to the
        // caches.
        appendNew(desktopIDs(cache.value(mimeType)), removed);
    }
    return ids;
}

// Joins the removals of all lists without regard to rank, so it can name an id that
// associationsFor still returns, such as a default. An id may appear twice.
QStringList DesktopApplications::removedAssociations(const QString& mimeType) const
{
    QStringList removed;
    for (const auto& list : mimeAppsFiles())
        removed += desktopIDs(readGroup(list, QStringLiteral("Removed Associations")).value(mimeType));
    return removed;
}

QStringList DesktopApplications::typeAndAncestors(const QString& mimeType)
{
    static const QMimeDatabase database;
    // The requested name stays first even when it is an alias, since lists may use either name. A
    // type unknown to the database yields just itself.
    QStringList types{mimeType};
    const QMimeType type = database.mimeTypeForName(mimeType);
    if (type.isValid()) {
        if (type.name() != mimeType)
            types.append(type.name());
        types += type.allAncestors();
    }
    return types;
}

void DesktopApplications::forEachInstalledEntry(
    const std::function<void(const QString& id, const QHash<QString, QString>& keys)>& visit) const
{
    QSet<QString> seen;
    for (const auto& directory : m_dataDirectories) {
        const QString root = directory + QStringLiteral("/applications");
        QDirIterator iterator(root, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (iterator.hasNext()) {
            const QString path = iterator.next();
            // applications/vendor/app.desktop has the id "vendor-app.desktop".
            QString id = QDir(root).relativeFilePath(path);
            id.replace(u'/', u'-');
            if (seen.contains(id))
                continue;
            // The id is recorded before anyone judges the entry, so a hidden or broken one still
            // masks later ones. visit receives such entries too and has to check Type and Hidden
            // itself.
            seen.insert(id);
            visit(id, readGroup(path, QStringLiteral("Desktop Entry")));
        }
    }
}

// Looks only at the program, the first argument of the split Exec line: an absolute path must be
// executable, and a bare name must be found in PATH, where launch will look for it too.
bool DesktopApplications::isUsable(const Entry& entry) const
{
    if (entry.terminal)
        return false;
    const auto arguments = splitExec(entry.exec);
    if (!arguments || arguments->isEmpty())
        return false;
    const QString program = arguments->first();
    if (QDir::isAbsolutePath(program))
        return QFileInfo(program).isExecutable();
    return !QStandardPaths::findExecutable(program).isEmpty();
}

std::optional<DesktopApplications::Entry>
DesktopApplications::defaultApplication(const QString& mimeType) const
{
    // Finishes with one type before moving to its parent: for text/markdown, a usable application
    // listed last for that type beats the first one for text/plain. The lists can name
    // applications that are not installed, so each id is looked up and tried.
    for (const auto& candidate : typeAndAncestors(mimeType)) {
        for (const auto& id : associationsFor(candidate)) {
            const auto found = entry(id);
            if (found && isUsable(*found))
                return found;
        }
    }
    return std::nullopt;
}

// Scans once, tracking whether it is inside double quotes. Quotes may open in the middle of an
// argument: app --t="a b" %f gives app, --t=a b and %f. Single quotes, and backslashes outside
// double quotes, are ordinary characters.
std::optional<QStringList> DesktopApplications::splitExec(const QString& exec)
{
    QStringList arguments;
    QString current;
    bool inQuotes = false;
    // Kept apart from current being empty, so that a quoted empty string counts as an argument
    // while a run of spaces adds none.
    bool hasArgument = false;
    for (qsizetype index = 0; index < exec.size(); ++index) {
        const QChar character = exec.at(index);
        if (inQuotes) {
            if (character == u'\\' && index + 1 < exec.size()) {
                const QChar next = exec.at(index + 1);
                // Inside quotes a backslash escapes just these four characters; before any other
                // it is kept as text.
                if (next == u'"' || next == u'`' || next == u'$' || next == u'\\') {
                    current.append(next);
                    ++index;
                    continue;
                }
            }
            if (character == u'"')
                inQuotes = false;
            else
                current.append(character);
            continue;
        }
        if (character == u'"') {
            inQuotes = true;
            hasArgument = true;
        } else if (character == u' ' || character == u'\t') {
            if (hasArgument)
                arguments.append(current);
            current.clear();
            hasArgument = false;
        } else {
            current.append(character);
            hasArgument = true;
        }
    }
    // An open quote makes the line unusable: isUsable then rejects the entry and commandLines
    // returns nothing.
    if (inQuotes)
        return std::nullopt;
    if (hasArgument)
        arguments.append(current);
    return arguments;
}

std::optional<QList<QList<QByteArray>>> DesktopApplications::commandLines(const Entry& entry,
                                                                          const QList<QByteArray>& filePaths)
{
    const auto arguments = splitExec(entry.exec);
    if (!arguments || arguments->isEmpty())
        return std::nullopt;
    auto expand = [&](const QList<QByteArray>& files) {
        QList<QByteArray> command;
        for (const auto& argument : *arguments)
            command += expandArgument(argument, entry, files);
        return command;
    };
    // With three files, "app %f" gives three commands, "app %F" one with three file arguments, and
    // "app" one that names none of them. Without files there is still one command, which just
    // starts the application.
    if (takesFileList(*arguments) || !takesOneFile(*arguments) || filePaths.size() <= 1)
        return QList<QList<QByteArray>>{expand(filePaths)};
    QList<QList<QByteArray>> commands;
    for (const auto& file : filePaths)
        commands.append(expand({file}));
    return commands;
}

void DesktopApplications::launch(const QList<QByteArray>& arguments, const QByteArray& workingDirectory)
{
    if (arguments.isEmpty())
        throw GenericError(QStringLiteral("The application couldn’t be started."));
    QByteArray program = arguments.first();
    // A bare name is resolved through PATH here because execv does no search; argv[0] keeps the
    // name as written.
    if (!program.contains('/'))
        program = QFile::encodeName(QStandardPaths::findExecutable(QString::fromUtf8(program)));
    const QString programName = QString::fromUtf8(arguments.first());
    if (program.isEmpty())
        throw GenericError(QStringLiteral("The application “%1” couldn’t be found.").arg(programName));

    // Everything the child needs is prepared before fork(): after it only async-signal-safe calls are made.
    std::vector<QByteArray> storage(arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into storage, which must therefore stay alive and unchanged until execv.
    for (auto& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const char* folder = workingDirectory.isEmpty() ? nullptr : workingDirectory.constData();
    const UniqueFd nothing(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    // This pipe carries errno back when the start fails. Close-on-exec makes a successful execv
    // close the writing end, which the parent sees as end of file.
    int report[2];
    if (!nothing || ::pipe2(report, O_CLOEXEC) != 0)
        throw GenericError(QStringLiteral("The application “%1” couldn’t be started.").arg(programName));

    // Forks twice: the first child opens a new session and exits at once, and the second becomes
    // the program. The program is then not a child of this process, so it leaves no zombie here
    // when it ends.
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        if (::fork() == 0) {
            if (::dup2(nothing.get(), STDIN_FILENO) >= 0 && (!folder || ::chdir(folder) == 0))
                ::execv(program.constData(), argv.data());
            // Reached only when a step above failed; errno is saved before another call can change
            // it.
            const int error = errno;
            (void)!::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int error = 0;
    // Blocks until the writing ends are closed or an error number arrives. The parent must have
    // closed its own end first, or end of file would never come.
    const bool failed = child < 0 || ::read(report[0], &error, sizeof error) == ssize_t(sizeof error);
    ::close(report[0]);
    if (child > 0) {
        // Collects the first child, which exits right after its fork; a signal can interrupt the
        // wait, so EINTR repeats it.
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (failed)
        throw GenericError(QStringLiteral("The application “%1” couldn’t be started.").arg(programName));
}

QString DesktopApplications::mimeTypeOf(const QString& path)
{
    static const QMimeDatabase database;
    const QByteArray bytes = LocalPath::toBytes(path);
    const QString name = ProviderPath::lastComponent(path);
    struct stat status {};
    // An item that cannot be examined is typed by its name alone. stat follows links, so a link to
    // a folder counts as a folder.
    if (::stat(bytes.constData(), &status) != 0)
        return database.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
    // Folders, pipes, sockets and devices hold no contents to read.
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("inode/directory");
    if (const auto special = specialFileType(status.st_mode))
        return *special;
    return database.mimeTypeForFileNameAndData(name, leadingBytes(bytes)).name();
}

void DesktopApplications::openFiles(const QStringList& paths) const
{
    QList<Entry> applications;
    QHash<QString, QList<QByteArray>> filesByApplication;
    // Resolves every file before launching anything, so a file without an application stops the
    // call while nothing has started.
    for (const auto& path : paths) {
        const QByteArray bytes = LocalPath::toBytes(path);
        const auto application = defaultApplication(mimeTypeOf(path));
        if (!application)
            throw GenericError(
                QStringLiteral("There is no application set to open “%1”.").arg(shownName(path)),
                QStringLiteral("Choose an application for files of this kind in the desktop’s settings."));
        // The list keeps the order in which applications were first needed, which the hash would
        // lose.
        if (!filesByApplication.contains(application->id))
            applications.append(*application);
        filesByApplication[application->id].append(bytes);
    }
    for (const auto& application : std::as_const(applications)) {
        const auto commands = commandLines(application, filesByApplication.value(application.id));
        if (!commands)
            throw GenericError(
                QStringLiteral("The application “%1” couldn’t be started.").arg(application.name));
        // A launch that throws ends the loop: programs started before it keep running, and later
        // commands are not tried.
        for (const auto& command : *commands)
            launch(command);
    }
}

} // namespace Pallesk
