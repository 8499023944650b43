#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// The file-system side of installing the command-line tool: blocking calls on local paths, run off the main
// thread by the installer.
namespace CommandLineToolFiles {

// The end of a link destination that marks a tool shipped with a copy of this application: the tool lives at
// "<prefix>/share/pallesk/pallesk" next to "<prefix>/bin" (and so in the build tree).
inline constexpr const char* ownershipSuffix = "/share/pallesk/pallesk";

// The tool file shipped with the running application, or nothing when it is missing.
[[nodiscard]] std::optional<QString> bundledTool();

// The destination stored in the symbolic link at path; nothing when there is no item there or the item is
// not a symbolic link.
[[nodiscard]] std::optional<QString> linkDestination(const QString& path);

// True when an item exists at path (the final link not followed) and it is not a link ending with the
// ownership suffix.
[[nodiscard]] bool isOtherToolInstalled(const QString& path);

// True when something exists at path, the final link not followed.
[[nodiscard]] bool itemExists(const QString& path);

// Creates folder (and missing parents), removes the item at toolPath (a file, a link or an empty folder) and
// links toolPath to source, with the user's own rights. Throws GenericError with the system's reason.
void installDirectly(const QString& source, const QString& folder, const QString& toolPath);

// The argument vectors that a privileged launcher runs, in order: creating the folder when it is missing,
// then force-creating the link. Programs are absolute paths, never a shell.
[[nodiscard]] QList<QStringList> privilegedCommands(const QString& source, const QString& folder,
                                                    const QString& toolPath, bool folderExists);

} // namespace CommandLineToolFiles

} // namespace Pallesk
