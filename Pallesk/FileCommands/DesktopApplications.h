#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Pallesk {

// The desktop's applications as freedesktop entries describe them, and the default one for a MIME type
// (mimeapps.list, then the installed associations). Opening a file launches its default application with an
// argument vector built from the entry's Exec line; the file itself is never executed. Paths travel as bytes,
// so files whose names are not UTF-8 open too.
class DesktopApplications {
public:
    struct Entry {
        // The desktop file id ("org.gnome.TextEditor.desktop").
        QString id;
        QString filePath;
        QString name;
        QString exec;
        QString icon;
        bool terminal = false;
    };

    // The directories of the XDG base directory specification, from the environment.
    DesktopApplications();
    DesktopApplications(QStringList configDirectories, QStringList dataDirectories, QStringList desktopNames);

    [[nodiscard]] std::optional<Entry> entry(const QString& desktopID) const;
    // The default application of the type or, failing that, of its parent types; entries that need a
    // terminal or cannot run here are passed over.
    [[nodiscard]] std::optional<Entry> defaultApplication(const QString& mimeType) const;

    // The command lines that open files with entry: one when the Exec line takes a list (%F, %U) or no file,
    // else one per file. Absent when the Exec line cannot be parsed.
    [[nodiscard]] static std::optional<QList<QList<QByteArray>>>
    commandLines(const Entry& entry, const QList<QByteArray>& filePaths);
    // The Exec line split into arguments (quoting and escapes resolved, field codes left in place).
    [[nodiscard]] static std::optional<QStringList> splitExec(const QString& exec);
    // Starts the command detached from this process (its own session, standard input from /dev/null; never
    // waited for), in workingDirectory when one is given. Arguments and folder are bytes, so names that are
    // not UTF-8 reach the program as they are. Throws GenericError when it cannot start.
    static void launch(const QList<QByteArray>& arguments, const QByteArray& workingDirectory = {});

    // The MIME type of a local item: from its mode for a folder, pipe, socket or device (which are never
    // opened), else from its name and first bytes, read without ever waiting on the open. Blocking.
    [[nodiscard]] static QString mimeTypeOf(const QString& path);
    // Opens local files with their default applications (the type read from each file), grouped by
    // application. Blocking: runs off the main thread. Throws GenericError naming the first file without an
    // application or that could not be opened.
    void openFiles(const QStringList& paths) const;

    // The mimeapps.list files that apply, most important first (desktop-specific before general ones).
    [[nodiscard]] QStringList mimeAppsFiles() const;
    // The applications associated with the type itself (not its parents), most preferred first: the
    // defaults of mimeapps.list, the added associations, then the MIME caches; removed associations are
    // left out of the last two.
    [[nodiscard]] QStringList associationsFor(const QString& mimeType) const;
    // The associations that mimeapps.list removes for the type.
    [[nodiscard]] QStringList removedAssociations(const QString& mimeType) const;
    // The type followed by its canonical name (for an alias) and its parent types, nearest first.
    [[nodiscard]] static QStringList typeAndAncestors(const QString& mimeType);
    // Whether the entry can be started here: no terminal needed and its program installed.
    [[nodiscard]] bool isUsable(const Entry& entry) const;
    // Calls visit with the id and the "Desktop Entry" keys of every installed entry; an id in an earlier
    // data directory hides the same id further down.
    void forEachInstalledEntry(
        const std::function<void(const QString& id, const QHash<QString, QString>& keys)>& visit) const;

private:
    QStringList m_configDirectories;
    QStringList m_dataDirectories;
    QStringList m_desktopNames;
};

} // namespace Pallesk
