/*
 * Decides which shell the terminal runs and with which arguments and environment. loginShell()
 * passes the account's shell and the executable test to chooseShell(), which itself asks the
 * system nothing. The environment is split the same way: the overload without arguments reads this
 * process's variables, and the other one filters and completes the list it is given.
 */
#include "ShellLaunch.h"

#include "LocalPath.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace Pallesk::ShellLaunch {

namespace {

std::optional<QString> accountShell()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // ERANGE means the entry did not fit, so the buffer doubles (1024 to 2048 bytes, say) and the
    // lookup runs again. Another error, or no entry for the user, leaves found null.
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_shell || found->pw_shell[0] == '\0')
        return std::nullopt;
    return LocalPath::fromBytes(QByteArray(found->pw_shell));
}

} // namespace

QString chooseShell(const std::optional<QString>& accountShell,
                    const std::function<bool(const QString&)>& isExecutable)
{
    if (accountShell && !accountShell->isEmpty() && isExecutable(*accountShell))
        return *accountShell;
    const QString bash = QStringLiteral("/bin/bash");
    if (isExecutable(bash))
        return bash;
    // The last resort is returned untested, so the result is never empty.
    return QStringLiteral("/bin/sh");
}

QString loginShell()
{
    return chooseShell(accountShell(), isExecutableFile);
}

bool isExecutableFile(const QString& path)
{
    const QByteArray bytes = LocalPath::toBytes(path);
    // The file type is checked first because access() with X_OK also succeeds for a directory that
    // may be searched.
    struct stat status {};
    if (stat(bytes.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    return access(bytes.constData(), X_OK) == 0;
}

QStringList shellArguments()
{
    return {QStringLiteral("-l")};
}

QStringList makeShellEnvironment(const QStringList& inherited)
{
    const QList<std::pair<QString, QString>> assigned = {
        {QStringLiteral("TERM"), QStringLiteral("xterm-256color")},
        {QStringLiteral("COLORTERM"), QStringLiteral("truecolor")},
        {QStringLiteral("TERM_PROGRAM"), QStringLiteral("Pallesk")},
    };
    // Without a '=' indexOf gives -1 and left(-1) returns the whole string, so the entry counts as
    // a name; "=x" has an empty name and is dropped below.
    const auto nameOf = [](const QString& variable) { return variable.left(variable.indexOf(u'=')); };
    QStringList environment;
    bool hasLanguage = false;
    for (const QString& variable : inherited) {
        const QString name = nameOf(variable);
        // An inherited TERM is left out here because the terminal's own is appended later;
        // otherwise the list would hold the name twice.
        const bool replaced = std::any_of(assigned.begin(), assigned.end(),
                                          [&](const auto& pair) { return pair.first == name; });
        if (replaced || name.isEmpty())
            continue;
        // An empty "LANG=" also counts as set and is kept.
        hasLanguage = hasLanguage || name == QStringLiteral("LANG");
        environment.append(variable);
    }
    for (const auto& [name, value] : assigned)
        environment.append(name + u'=' + value);
    if (!hasLanguage)
        environment.append(QStringLiteral("LANG=en_US.UTF-8"));
    return environment;
}

QStringList makeShellEnvironment()
{
    QStringList inherited;
    for (char** variable = environ; variable && *variable; ++variable)
        inherited.append(LocalPath::fromBytes(QByteArray(*variable)));
    return makeShellEnvironment(inherited);
}

} // namespace Pallesk::ShellLaunch
