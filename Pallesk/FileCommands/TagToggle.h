#pragma once

#include "FileItem.h"
#include "FileTag.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>

namespace Pallesk {

// The tag row of the pane's context menu: which tags count as applied and what a click writes to the
// selected files (the row offers FinderTagColors::finderLabelColors).
namespace TagToggle {

// The names that every item carries (exact, case-sensitive); empty for no items.
[[nodiscard]] QSet<QString> appliedTagNames(const QList<FileItem>& items);

// One file: drops every tag equal to name ignoring letter case, then appends name unless removing; writes
// the list. Throws the tag writer's error.
void applyTagToggle(const QString& name, bool remove, const QString& path);
// Every path in order, stopping at the first failure, which is answered (null when all succeeded).
// Blocking: runs off the main thread.
[[nodiscard]] std::exception_ptr applyToAll(const QString& name, bool remove, const QStringList& paths);

} // namespace TagToggle

} // namespace Pallesk
