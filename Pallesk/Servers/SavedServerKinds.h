#pragma once

#include "SavedServerKind.h"

#include <QList>
#include <QString>

#include <memory>

namespace Pallesk {

using SavedServerKindPtr = std::shared_ptr<const SavedServerKind>;

// The kinds of saved server present in this build. Filled once from the generated list of kinds
// (Pallesk/ServerKinds, one folder per kind, each built only when its server module is present) before the
// first use; tests may add and remove kinds of their own. Safe from any thread.
namespace SavedServerKinds {

// Adds a kind, replacing one added before under the same key.
void add(SavedServerKindPtr kind);
void remove(const QString& key);
// The kind stored under key; null when none of this build has it.
[[nodiscard]] SavedServerKindPtr find(const QString& key);
// Every kind, by SavedServerKind::order.
[[nodiscard]] QList<SavedServerKindPtr> all();
// The first kind's helper program the process was started as, run to its exit status; none when the process
// is the application (SavedServerKind::runHelperProgram).
[[nodiscard]] std::optional<int> runHelperProgram(int argc, char** argv);
// Every kind's pane commands, registered once at launch.
void registerCommands();

} // namespace SavedServerKinds

// One of each kind present in this build; generated from the kinds' folders (Pallesk/ServerKinds).
[[nodiscard]] QList<SavedServerKindPtr> presentServerKinds();

} // namespace Pallesk
