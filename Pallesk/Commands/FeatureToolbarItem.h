#pragma once

#include <QString>

namespace Pallesk {

// An optional item of the main toolbar that a command set brings (PaneCommandSets::Registration): offered
// while customising, with one text for its label, palette label and tooltip, a symbol and the command it
// sends. It stands among the toolbar's own optional items by order: theirs are numbered in steps of ten in
// table order (Space Map 10 … Eject 120), so an item of order 65 follows the sixth (Duplicate).
struct FeatureToolbarItem {
    // As saved layouts store it.
    QString identifier;
    QString text;
    QString symbol;
    QString commandID;
    int order = 0;
};

} // namespace Pallesk
