#pragma once

#include "DesktopApplications.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// The applications that can open local files, as the desktop's application entries declare them: the
// entries' MimeType keys, the MIME cache and mimeapps.list (added and removed associations), for a file's
// type and then its parent types. Applications are desktop file ids. Quick lookups of small local files.
class OpenWithApplications {
public:
    // One item of the Open With menu.
    struct Item {
        QString desktopID;
        QString title;
        bool isDefault = false;

        friend bool operator==(const Item&, const Item&) = default;
    };
    // The menu: the suggestions (the default first, marked " (default)"), or none; then the plain-text
    // editor when it is not among them; then "Other…".
    struct Menu {
        QList<Item> suggestions;
        std::optional<Item> plainTextEditor;
    };

    // The directories of the XDG base directory specification, from the environment.
    OpenWithApplications();
    OpenWithApplications(QStringList configDirectories, QStringList dataDirectories,
                         QStringList desktopNames);

    // Every application for the type (then its parent types), in the desktop's order: the defaults of
    // mimeapps.list, added associations, the MIME cache, then the entries that declare the type (by id).
    [[nodiscard]] QStringList applicationsForType(const QString& mimeType) const;
    // The type of the file as the MIME database reads it (content and name).
    [[nodiscard]] static QString mimeTypeOf(const QString& path);
    [[nodiscard]] std::optional<QString> defaultApplication(const QString& path) const;

    // The first file's applications that every other file's applications hold too, in the first file's
    // order; the default moved to the front when it is among them.
    [[nodiscard]] QStringList suggestedApplications(const QStringList& paths,
                                                    const std::optional<QString>& defaultApplication) const;
    // The menu for the files (the default being the first file's).
    [[nodiscard]] Menu menu(const QStringList& paths) const;
    // The entry's Name, with " (default)" when marked.
    [[nodiscard]] QString title(const QString& desktopID, bool isDefault) const;

    // Every application the desktop shows that can run here (for choosing another application), sorted by
    // name regardless of case.
    [[nodiscard]] QList<Item> allApplications() const;

    [[nodiscard]] std::optional<DesktopApplications::Entry> entry(const QString& desktopID) const;
    // Starts the application with the files, from its Exec line as an argument vector (never through a
    // shell). Throws GenericError when the entry is missing, its Exec line unreadable, or the start fails.
    void open(const QString& desktopID, const QStringList& paths) const;

private:
    // The installed entries that declare each type in their MimeType key, by id.
    using DeclaredTypes = QHash<QString, QStringList>;
    [[nodiscard]] DeclaredTypes declaredTypes() const;
    [[nodiscard]] QStringList associationsFor(const QString& mimeType, const DeclaredTypes& declared) const;
    [[nodiscard]] QStringList applicationsForType(const QString& mimeType,
                                                  const DeclaredTypes& declared) const;
    [[nodiscard]] bool isUsable(const QString& desktopID) const;

    DesktopApplications m_applications;
};

} // namespace Pallesk
