#pragma once

#include "FileSystemProvider.h"

#include <QString>

#include <functional>

class QWidget;

namespace Pallesk {

// The new-bucket sheet of an object store's bucket list: asks for a name, explains a name that breaks the
// bucket-name rules, and creates the bucket at the provider's top level on a worker. done receives the new
// bucket's path, or the failure.
void beginNewBucketSheet(QWidget* window, FileSystemProviderPtr provider,
                         std::function<void(const QString& path, std::exception_ptr error)> done);

} // namespace Pallesk
