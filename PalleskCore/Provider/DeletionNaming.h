#pragma once

#include <QString>
#include <QStringList>

namespace Pallesk {

// A provider where deleting one item removes several things with names of their own (an image with every
// tag it has) names them, so that the confirmation says what goes. Found with dynamic_cast; without it, an
// item's deletion removes its name alone. Blocking: off the main thread.
class DeletionNaming {
public:
    virtual ~DeletionNaming() = default;

    // What deleting the item at the path removes, in the order it goes.
    [[nodiscard]] virtual QStringList namesRemovedByDeleting(const QString& path) = 0;
};

} // namespace Pallesk
