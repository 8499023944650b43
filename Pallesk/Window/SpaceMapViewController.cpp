#include "SpaceMapViewController.h"

namespace Pallesk {

void SpaceMapViewController::stopMeasuring()
{
    if (onFolderSizesChange)
        onFolderSizesChange({});
}

} // namespace Pallesk
