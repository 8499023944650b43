#pragma once

namespace Pallesk {

// Assistive technology sees the space map's blocks view as a group named "Space Map" with one button per
// block, named by the block's tooltip text, at the block's place. Installed once, with the first view.
void installSpaceMapBlocksAccessibility();

} // namespace Pallesk
