#pragma once

namespace Pallesk {

class FolderIndex;

// The folder index the running application keeps (started at launch), for the panes that browse tags.
// None before launch and in tests that start none. Main thread.
namespace SharedFolderIndex {

[[nodiscard]] FolderIndex* get();
// Makes index the shared one (null: none); the caller keeps it alive while it is set.
void set(FolderIndex* index);

} // namespace SharedFolderIndex

} // namespace Pallesk
