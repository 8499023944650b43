/*
 * Holds the index through a weak pointer, so get() returns null once the index is destroyed, even
 * without set(nullptr).
 */
#include "SharedFolderIndex.h"

#include "FolderIndex.h"

#include <QPointer>

namespace Pallesk::SharedFolderIndex {

namespace {

QPointer<FolderIndex>& current()
{
    static QPointer<FolderIndex> index;
    return index;
}

} // namespace

FolderIndex* get()
{
    return current().data();
}

void set(FolderIndex* index)
{
    current() = index;
}

} // namespace Pallesk::SharedFolderIndex
