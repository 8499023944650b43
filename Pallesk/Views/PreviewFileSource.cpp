/*
 * Provides one process-wide source, created on first use with its functions unset.
 */
#include "PreviewFileSource.h"

namespace Pallesk {

PreviewFileSource& PreviewFileSource::shared()
{
    static PreviewFileSource source;
    return source;
}

} // namespace Pallesk
