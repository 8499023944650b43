#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Pallesk {

// The templates folder: "Pallesk/Templates" in the user's data folder, seeded with three starter files when
// it is created. Any visible entry (file or folder) is a template; the folder is the store.
namespace TemplateStore {

struct SeedTemplate {
    QString fileName;
    QByteArray contents;
    bool executable = false;
};

// The folder; a different one may be set for tests (empty restores the default).
[[nodiscard]] QString folderPath();
void setFolderPathForTesting(const QString& path);

// "Markdown.md", "Shell Script.sh" (executable), "Web Page.html", in that order.
[[nodiscard]] const QList<SeedTemplate>& seedTemplates();

// Creates and seeds the folder when nothing exists at its path. Never fails (what cannot be written is
// missing). Quick: a few small local files.
void prepareFolder();
// The templates' paths, sorted by name as the file manager sorts them (digit runs compare as numbers);
// hidden entries are left out. Empty when the folder cannot be listed.
[[nodiscard]] QStringList templates();
// The first path in the folder where nothing exists: the name, then "base 2.ext", "base 3.ext" and so on.
[[nodiscard]] QString uniqueTemplatePath(const QString& fileName);
// Copies each local item (a folder whole) into the folder under a free name, in order; throws the first
// copy's error, keeping what was copied before. Blocking: runs off the main thread.
void saveAsTemplates(const QStringList& paths);
// The pane's status text after saving: "Saved “name” as a template" or "Saved 3 templates".
[[nodiscard]] QString savedStatusText(const QStringList& paths);

} // namespace TemplateStore

} // namespace Pallesk
