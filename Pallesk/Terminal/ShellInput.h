#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Pallesk {

// What the terminal types into an interactive shell on the user's behalf.
namespace ShellInput {

// True when the path holds a C0 control character, DEL or a C1 control, as a character or as an undecodable
// byte of a local name. Such a path is never typed: the terminal's line editing and the tty driver would act
// on those bytes before the shell sees the quotes.
[[nodiscard]] bool holdsControlCharacter(const QString& path);

// The input that moves a shell waiting at its prompt to the local folder: Control-E and Control-U (clear what
// the user had typed), " cd -- ", the quoted path bytes and a carriage return. The leading space keeps the
// line out of the history of shells that ignore lines starting with one. A path that is not UTF-8 is typed
// as a $'…' word with octal escapes, so the shell reads its bytes exactly. Absent for a path that holds a
// control character.
[[nodiscard]] std::optional<QByteArray> directoryChange(const QString& path);

} // namespace ShellInput

} // namespace Pallesk
