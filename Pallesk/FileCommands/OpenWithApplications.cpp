/*
 * Builds the choices for opening files with a chosen application and launches the one picked. It
 * adds to DesktopApplications the types that installed entries declare themselves, so applications
 * absent from the MIME caches are offered too. menu takes the default of the first file, has
 * suggestedApplications intersect the usable applications of all the files, and turns ids into
 * titles; open later takes such an id back. Scanning the installed entries is costly, so
 * declaredTypes runs once per request and its result is passed down.
 */
#include "OpenWithApplications.h"

#include "Error.h"
#include "LocalPath.h"

#include <algorithm>

namespace Pallesk {

namespace {

// Checks against the growing list, so duplicates within values collapse too and an id keeps its
// earliest position.
void appendNew(QStringList& list, const QStringList& values, const QStringList& excluded = {})
{
    for (const auto& value : values) {
        if (!list.contains(value) && !excluded.contains(value))
            list.append(value);
    }
}

bool isTrue(const QHash<QString, QString>& keys, const QString& key)
{
    return keys.value(key) == u"true";
}

} // namespace

OpenWithApplications::OpenWithApplications() = default;

OpenWithApplications::OpenWithApplications(QStringList configDirectories, QStringList dataDirectories,
                                           QStringList desktopNames)
    : m_applications(std::move(configDirectories), std::move(dataDirectories), std::move(desktopNames))
{}

OpenWithApplications::DeclaredTypes OpenWithApplications::declaredTypes() const
{
    DeclaredTypes declared;
    m_applications.forEachInstalledEntry([&](const QString& id, const QHash<QString, QString>& keys) {
        for (const auto& type : keys.value(QStringLiteral("MimeType")).split(u';', Qt::SkipEmptyParts)) {
            auto& ids = declared[type.trimmed()];
            // An entry may name a type twice, and its id should still be listed once.
            if (!ids.contains(id))
                ids.append(id);
        }
    });
    // Directory listing order is not fixed; sorting gives the same order on each run.
    for (auto& ids : declared)
        ids.sort();
    return declared;
}

QStringList OpenWithApplications::associationsFor(const QString& mimeType,
                                                  const DeclaredTypes& declared) const
{
    QStringList ids = m_applications.associationsFor(mimeType);
    // Declared types rank last, after defaults, additions and caches. The removals are applied
    // again because they must hide these ids as well.
    appendNew(ids, declared.value(mimeType), m_applications.removedAssociations(mimeType));
    return ids;
}

bool OpenWithApplications::isUsable(const QString& desktopID) const
{
    const auto found = m_applications.entry(desktopID);
    return found && m_applications.isUsable(*found);
}

QStringList OpenWithApplications::applicationsForType(const QString& mimeType) const
{
    return applicationsForType(mimeType, declaredTypes());
}

QStringList OpenWithApplications::applicationsForType(const QString& mimeType,
                                                      const DeclaredTypes& declared) const
{
    QStringList ids;
    // Nearer types come first, so an application for text/markdown ranks ahead of one that only
    // handles text/plain. Usability is tested after merging, so an id shared by several types is
    // tested once.
    for (const auto& candidate : DesktopApplications::typeAndAncestors(mimeType))
        appendNew(ids, associationsFor(candidate, declared));
    QStringList usable;
    for (const auto& id : std::as_const(ids)) {
        if (isUsable(id))
            usable.append(id);
    }
    return usable;
}

QString OpenWithApplications::mimeTypeOf(const QString& path)
{
    return DesktopApplications::mimeTypeOf(path);
}

std::optional<QString> OpenWithApplications::defaultApplication(const QString& path) const
{
    const auto found = m_applications.defaultApplication(mimeTypeOf(path));
    if (!found)
        return std::nullopt;
    return found->id;
}

QStringList
OpenWithApplications::suggestedApplications(const QStringList& paths,
                                            const std::optional<QString>& defaultApplication) const
{
    if (paths.isEmpty())
        return {};
    // The installed entries are read once, and each type is looked up once however many files have it.
    const DeclaredTypes declared = declaredTypes();
    QHash<QString, QStringList> byType;
    // The reference points into byType and holds only until the next insertion. The first result
    // is therefore copied below, and each later one is used up before the next call.
    auto applicationsFor = [&](const QString& path) -> const QStringList& {
        const QString type = mimeTypeOf(path);
        auto found = byType.find(type);
        if (found == byType.end())
            found = byType.insert(type, applicationsForType(type, declared));
        return *found;
    };
    QStringList result = applicationsFor(paths.first());
    // Keeps what every file's list contains, in the first file's order: a, b, c against c, a
    // leaves a, c. Once nothing is left, the remaining files are not examined.
    for (qsizetype index = 1; index < paths.size() && !result.isEmpty(); ++index) {
        const QStringList& others = applicationsFor(paths[index]);
        result.removeIf([&](const QString& id) { return !others.contains(id); });
    }
    // The default moves to the front only if it survived the intersection; it is not added when
    // another file cannot use it.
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
    // The first file alone decides the default, so in a mixed selection the marked item may not be
    // the default of the others.
    const auto defaultID = defaultApplication(paths.first());
    const QStringList suggested = suggestedApplications(paths, defaultID);
    for (const auto& id : suggested) {
        const bool isDefault = defaultID && id == *defaultID;
        menu.suggestions.append({id, title(id, isDefault), isDefault});
    }
    const auto plainText = m_applications.defaultApplication(QStringLiteral("text/plain"));
    // The text editor is a separate item only when it is not suggested already, so no application
    // appears twice.
    if (plainText && !suggested.contains(plainText->id))
        menu.plainTextEditor = Item{plainText->id, title(plainText->id, false), false};
    return menu;
}

QString OpenWithApplications::title(const QString& desktopID, bool isDefault) const
{
    const auto found = m_applications.entry(desktopID);
    // An entry that is missing or has no name is shown by its id, so a title is not blank.
    QString name = found && !found->name.isEmpty() ? found->name : desktopID;
    if (isDefault)
        name += QStringLiteral(" (default)");
    return name;
}

QList<OpenWithApplications::Item> OpenWithApplications::allApplications() const
{
    QList<Item> items;
    // NoDisplay is respected only in this full list; an application that sets it can still be
    // suggested for a type it handles.
    m_applications.forEachInstalledEntry([&](const QString& id, const QHash<QString, QString>& keys) {
        const bool shown = keys.value(QStringLiteral("Type")) == u"Application" &&
                           !isTrue(keys, QStringLiteral("NoDisplay")) &&
                           !isTrue(keys, QStringLiteral("Hidden"));
        if (shown && isUsable(id))
            items.append({id, title(id, false), false});
    });
    // Ignoring case keeps "gedit" next to "GIMP" instead of after all the capitalized names.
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
    // One choice can start several processes, as an Exec line with %f gives a command per file. If
    // one fails to start, those before it keep running and the rest are not tried.
    const auto commandLines = DesktopApplications::commandLines(*found, files);
    if (!commandLines)
        throw GenericError(QStringLiteral("The application “%1” can’t be started.").arg(found->name));
    for (const auto& arguments : *commandLines)
        DesktopApplications::launch(arguments);
}

} // namespace Pallesk
