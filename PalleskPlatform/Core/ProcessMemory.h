#pragma once

namespace Pallesk {

// How the process hands memory back to the system. A large folder's listing is made by several threads,
// each allocating from a heap of its own, and the item list of such a folder is one block of several MiB;
// without these two rules repeated visits of a large folder grow the process by a listing each time.
namespace ProcessMemory {

// Keeps every block of 4 MiB and more mapped straight from the system and unmapped when freed. glibc does
// that by default, but after the first such free it raises its threshold to the freed size and keeps later
// ones in its heaps; a fixed threshold stops that. Smaller blocks, such as the 1 MiB chunks of reads and
// copies, stay in the heaps. Called once at launch, before any worker runs; later calls do nothing.
void keepLargeBlocksMapped();

// Hands the free pages of every heap back to the system: the pieces a replaced listing left behind, which the
// next listing rarely fits. It walks every heap, which takes a while, so it is for after a big listing.
void releaseFreedMemory();

} // namespace ProcessMemory

} // namespace Pallesk
