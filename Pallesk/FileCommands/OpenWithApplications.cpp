#include "OpenWithApplications.h"

#include "Error.h"
#include "LocalPath.h"
#include "ProviderPath.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace Pallesk {

namespace {

QStringList environmentList(const char* name, const QStringList& fallback)
{
    QStringList entries;
    for (const auto& entry : qEnvironmentVariable(name).split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(entry))
            entries.append(entry);
    }
    return entries.isEmpty() ? fallback : entries;
}

QString environmentHome(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    return QDir::isAbsolutePath(value) ? value : QDir::homePath() + fallback;
}

// The keys of one group of a desktop or list file, the first value of each key winning.
QHash<QString, QString> readGroup(const QString& filePath, const QString& groupName)
{
    QHash<QString, QString> values;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inGroup = line == u'[' + groupName + u']';
            continue;
        }
        const auto equals = line.indexOf(u'=');
        if (!inGroup || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!values.contains(key))
            values.insert(key, line.mid(equals + 1).trimmed());
    }
    return values;
}

QStringList listValue(const QString& list)
{
    QStringList values;
    for (const auto& value : list.split(u';', Qt::SkipEmptyParts)) {
        if (!value.trimmed().isEmpty())
            values.append(value.trimmed());
    }
    return values;
}

void appendNew(QStringList& list, const QStringList& values, const QStringList& excluded = {})
{
    for (const auto& value : values) {
        if (!list.contains(value) && !excluded.contains(value))
            list.append(value);
    }
}

QMimeDatabase& mimeDatabase()
{
    static QMimeDatabase database;
    return database;
}

} // namespace

OpenWithApplications::OpenWithApplications()
    : OpenWithApplications(
          QStringList{environmentHome("XDG_CONFIG_HOME", QStringLiteral("/.config"))} +
              environmentList("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")}),
          QStringList{environmentHome("XDG_DATA_HOME", QStringLiteral("/.local/share"))} +
              environmentList("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")}),
          qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower().split(u':', Qt::SkipEmptyParts))
{
}

OpenWithApplications::OpenWithApplications(QStringList configDirectories, QStringList dataDirectories,
                                           QStringList desktopNames)
    : m_configDirectories(std::move(configDirectories)), m_dataDirectories(std::move(dataDirectories)),
      m_desktopNames(std::move(desktopNames)),
      m_applications(m_configDirectories, m_dataDirectories, m_desktopNames)
{
}

QStringList OpenWithApplications::mimeAppsFiles() const
{
    return m_applications.mimeAppsFiles();
}

QStringList OpenWithApplications::declaringEntries(const QString& mimeType) const
{
    QStringList ids;
    QSet<QString> seen;
    for (const auto& directory : m_dataDirectories) {
        const QString root = directory + QStringLiteral("/applications");
        QStringList found;
        QDirIterator iterator(root, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (iterator.hasNext()) {
            const QString path = iterator.next();
            // applications/vendor/app.desktop has the id "vendor-app.desktop".
            QString id = QDir(root).relativeFilePath(path);
            id.replace(u'/', u'-');
            if (seen.contains(id))
                continue;
            // The first directory holding an id hides the same id further down.
            seen.insert(id);
            const auto values = readGroup(path, QStringLiteral("Desktop Entry"));
            if (listValue(values.value(QStringLiteral("MimeType"))).contains(mimeType))
                found.append(id);
        }
        found.sort();
        appendNew(ids, found);
    }
    return ids;
}

QStringList OpenWithApplications::associationsFor(const QString& mimeType) const
{
    QStringList ids;
    QStringList removed;
    const QStringList lists = mimeAppsFiles();
    for (const auto& list : lists)
        appendNew(ids, listValue(readGroup(list, QStringLiteral("Default Applications")).value(mimeType)));
    for (const auto& list : lists) {
        appendNew(ids, listValue(readGroup(list, QStringLiteral("Added Associations")).value(mimeType)), removed);
        removed += listValue(readGroup(list, QStringLiteral("Removed Associations")).value(mimeType));
    }
    for (const auto& directory : m_dataDirectories) {
        const auto cache =
            readGroup(directory + QStringLiteral("/applications/mimeinfo.cache"), QStringLiteral("MIME Cache"));
        appendNew(ids, listValue(cache.value(mimeType)), removed);
    }
    appendNew(ids, declaringEntries(mimeType), removed);
    return ids;
}

bool OpenWithApplications::isUsable(const QString& desktopID) const
{
    const auto found = m_applications.entry(desktopID);
    if (!found || found->terminal)
        return false;
    const auto arguments = DesktopApplications::splitExec(found->exec);
    if (!arguments || arguments->isEmpty())
        return false;
    const QString& program = arguments->first();
    if (QDir::isAbsolutePath(program))
        return QFileInfo(program).isExecutable();
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QStringList OpenWithApplications::applicationsForType(const QString& mimeType) const
{
    QStringList types{mimeType};
    const QMimeType type = mimeDatabase().mimeTypeForName(mimeType);
    if (type.isValid()) {
        if (type.name() != mimeType)
            types.append(type.name());
        types += type.allAncestors();
    }
    QStringList ids;
    for (const auto& candidate : std::as_const(types))
        appendNew(ids, associationsFor(candidate));
    QStringList usable;
    for (const auto& id : std::as_const(ids)) {
        if (isUsable(id))
            usable.append(id);
    }
    return usable;
}

QString OpenWithApplications::mimeTypeOf(const QString& path)
{
    return mimeDatabase().mimeTypeForFile(QString::fromLocal8Bit(LocalPath::toBytes(path))).name();
}

std::optional<QString> OpenWithApplications::defaultApplication(const QString& path) const
{
    const auto found = m_applications.defaultApplication(mimeTypeOf(path));
    if (!found)
        return std::nullopt;
    return found->id;
}

QStringList OpenWithApplications::suggestedApplications(const QStringList& paths,
                                                        const std::optional<QString>& defaultApplication) const
{
    if (paths.isEmpty())
        return {};
    QStringList result = applicationsForType(mimeTypeOf(paths.first()));
    for (qsizetype index = 1; index < paths.size(); ++index) {
        const QStringList others = applicationsForType(mimeTypeOf(paths[index]));
        result.removeIf([&](const QString& id) { return !others.contains(id); });
    }
    if (defaultApplication && result.contains(*defaultApplication)) {
        result.removeAll(*defaultApplication);
        result.prepend(*defaultApplication);
    }
    return result;
}

OpenWithApplications::Menu OpenWithApplications::menu(const QStringList& paths) const
{
    Menu menu;
    if (paths.isEmpty())
        return menu;
    const auto defaultID = defaultApplication(paths.first());
    const QStringList suggested = suggestedApplications(paths, defaultID);
    for (const auto& id : suggested) {
        const bool isDefault = defaultID && id == *defaultID;
        menu.suggestions.append({id, title(id, isDefault), isDefault});
    }
    const auto plainText = m_applications.defaultApplication(QStringLiteral("text/plain"));
    if (plainText && !suggested.contains(plainText->id))
        menu.plainTextEditor = Item{plainText->id, title(plainText->id, false), false};
    return menu;
}

QString OpenWithApplications::title(const QString& desktopID, bool isDefault) const
{
    const auto found = m_applications.entry(desktopID);
    QString name = found && !found->name.isEmpty() ? found->name : desktopID;
    if (isDefault)
        name += QStringLiteral(" (default)");
    return name;
}

QList<OpenWithApplications::Item> OpenWithApplications::allApplications() const
{
    QList<Item> items;
    QSet<QString> seen;
    for (const auto& directory : m_dataDirectories) {
        const QString root = directory + QStringLiteral("/applications");
        QDirIterator iterator(root, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (iterator.hasNext()) {
            const QString path = iterator.next();
            QString id = QDir(root).relativeFilePath(path);
            id.replace(u'/', u'-');
            if (seen.contains(id))
                continue;
            seen.insert(id);
            const auto values = readGroup(path, QStringLiteral("Desktop Entry"));
            const bool shown = values.value(QStringLiteral("Type")) == u"Application" &&
                               values.value(QStringLiteral("NoDisplay")) != u"true" &&
                               values.value(QStringLiteral("Hidden")) != u"true";
            if (shown && isUsable(id))
                items.append({id, title(id, false), false});
        }
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return QString::compare(a.title, b.title, Qt::CaseInsensitive) < 0;
    });
    return items;
}

std::optional<DesktopApplications::Entry> OpenWithApplications::entry(const QString& desktopID) const
{
    return m_applications.entry(desktopID);
}

void OpenWithApplications::open(const QString& desktopID, const QStringList& paths) const
{
    const auto found = m_applications.entry(desktopID);
    if (!found)
        throw GenericError(QStringLiteral("The application “%1” can’t be found.").arg(desktopID));
    QList<QByteArray> files;
    for (const auto& path : paths)
        files.append(LocalPath::toBytes(path));
    const auto commandLines = DesktopApplications::commandLines(*found, files);
    if (!commandLines)
        throw GenericError(QStringLiteral("The application “%1” can’t be started.").arg(found->name));
    for (const auto& arguments : *commandLines)
        DesktopApplications::launch(arguments);
}

} // namespace Pallesk
