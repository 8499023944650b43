#pragma once

#include "FileVersioning.h"

namespace Pallesk {

// One stored version or delete marker of an object; the identifier of a version written while versioning was
// off is "null".
using S3FileVersion = FileVersion;

} // namespace Pallesk
