#pragma once

#include <QByteArray>

namespace Pallesk {

// Removal of local items for good: a file or link is unlinked, a folder is emptied depth-first with
// openat()/unlinkat() and then removed. Links are never followed and mount points are never entered, bind
// mounts of the same file system included (removing a folder with a mount inside, or a mount point itself,
// fails with EBUSY instead).
namespace LocalTreeRemover {

// Answers 0, or the errno of the first failure (the walk stops there).
int remove(const QByteArray& path);
// The clean-up of a tree this process made itself: as remove(), also making each folder writable first, so
// that folders copied read-only can be emptied.
int removeOwnTree(const QByteArray& path);

} // namespace LocalTreeRemover

} // namespace Pallesk
