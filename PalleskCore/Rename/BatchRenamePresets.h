#pragma once

#include "BatchRenameRules.h"

#include <QList>
#include <QString>

namespace Pallesk {

class Defaults;

// A named set of rules the user saved from the batch rename sheet.
struct BatchRenamePreset {
    QString name;
    BatchRenameRules rules;

    friend bool operator==(const BatchRenamePreset&, const BatchRenamePreset&) = default;
};

// The presets, one ordered list in the defaults key "BatchRenamePresets" (a JSON array of {"name", "rules"}).
// Every operation starts from what is stored. Elements that cannot be read (a newer rule, say) are skipped
// and written back after the readable ones by every save, so they are never lost. Names compare exactly
// (case and spaces count) under canonical equivalence; the first of equal names is the preset of that name.
// Main thread only.
namespace BatchRenamePresets {

inline constexpr const char* defaultsKey = "BatchRenamePresets";

[[nodiscard]] QList<BatchRenamePreset> load(const Defaults& defaults);
// Replaces the first preset of that name in its place, or appends one.
void save(Defaults& defaults, const QString& name, const BatchRenameRules& rules);
// Removes every preset of that name (and rewrites the list also when none had it).
void remove(Defaults& defaults, const QString& name);

} // namespace BatchRenamePresets

} // namespace Pallesk
