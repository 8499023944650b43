#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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
    // Starts the command detached from this process (its own session; never waited for). Throws
    // GenericError when it cannot start.
    static void launch(const QList<QByteArray>& arguments);

    // Opens local files with their default applications (the type read from each file), grouped by
    // application. Blocking: runs off the main thread. Throws GenericError naming the first file without an
    // application or that could not be opened.
    void openFiles(const QStringList& paths) const;

    // The mimeapps.list files that apply, most important first (desktop-specific before general ones).
    [[nodiscard]] QStringList mimeAppsFiles() const;

private:
    [[nodiscard]] QStringList associationsFor(const QString& mimeType) const;
    [[nodiscard]] bool isUsable(const Entry& entry) const;

    QStringList m_configDirectories;
    QStringList m_dataDirectories;
    QStringList m_desktopNames;
};

} // namespace Pallesk
