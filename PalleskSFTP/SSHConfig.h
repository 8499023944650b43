#pragma once

#include "SSHDestination.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// What the user's ssh setup says about hosts: the aliases its configuration declares, and the options that
// ssh itself would use for a destination (ssh -G). Only Host and Include are read here; every other keyword
// is left to ssh.
namespace SSHConfig {

struct Entry {
    QString key; // lower-cased
    QStringList values;
};

// "~/.ssh/config" with the home folder in place of "~".
[[nodiscard]] QString defaultPath();
// The concrete host names of the file and of every file it includes, in order, each once. Never fails.
[[nodiscard]] QStringList hostAliases(const QString& path);
// The options ssh -G prints for the destination (keys as ssh prints them, the first of repeated keys).
// Throws the launch error, or SFTPConnectionError::connectionFailed when ssh exits with an error.
[[nodiscard]] QHash<QString, QString> effectiveOptions(const SSHDestination& destination);

[[nodiscard]] std::optional<Entry> parseLine(const QString& line);
[[nodiscard]] QList<Entry> parseEntries(const QString& text);
// One Include value to the files it names: "~" expanded, relative to ~/.ssh, glob-expanded and sorted.
[[nodiscard]] QStringList expandInclude(const QString& value);
[[nodiscard]] QHash<QString, QString> parseEffectiveOptions(const QString& output);

} // namespace SSHConfig

} // namespace Pallesk
