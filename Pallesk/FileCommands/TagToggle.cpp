/*
 * Works out which tags a selection shares and rewrites the tags of files. A toggle reads a file's
 * current list, edits it and writes the whole list back, so tags with other names are kept; the
 * batch function repeats this path by path.
 */
#include "TagToggle.h"

#include "FileTags.h"

#include <QCollator>

namespace Pallesk::TagToggle {

QSet<QString> appliedTagNames(const QList<FileItem>& items)
{
    QSet<QString> applied;
    bool first = true;
    for (const auto& item : items) {
        QSet<QString> names;
        for (const auto& tag : item.tags)
            names.insert(tag.name);
        // The first item seeds the set, since intersecting with an empty one would stay empty. A
        // flag is used rather than applied.isEmpty(), because an untagged item must keep the
        // result empty. {Red, Work} and {Red} give {Red}.
        if (first)
            applied = names;
        else
            applied.intersect(names);
        first = false;
    }
    return applied;
}

void applyTagToggle(const QString& name, bool remove, const QString& path)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList names;
    for (const auto& tag : FileTags::tags(path)) {
        if (collator.compare(tag.name, name) != 0)
            names.append(tag.name);
    }
    // Older spellings are already gone, so adding "Red" to "red, Work" gives "Work, Red": no
    // duplicate, and the new spelling goes last.
    if (!remove)
        names.append(name);
    FileTags::setTags(names, path);
}

std::exception_ptr applyToAll(const QString& name, bool remove, const QStringList& paths)
{
    for (const auto& path : paths) {
        try {
            applyTagToggle(name, remove, path);
        } catch (...) {
            // Captured rather than rethrown, so the caller can carry the error to another thread.
            // Files handled earlier keep their new tags.
            return std::current_exception();
        }
    }
    return nullptr;
}

} // namespace Pallesk::TagToggle
