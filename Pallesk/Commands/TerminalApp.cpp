#include "TerminalApp.h"

#include "DesktopApplications.h"
#include "Error.h"
#include "LocalPath.h"
#include "PlatformWords.h"
#include "TerminalAppError.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace Pallesk {

QString TerminalApp::rawValue() const
{
    switch (m_kind) {
    case Kind::terminal:
        return QStringLiteral("terminal");
    case Kind::iTerm:
        return QStringLiteral("iTerm");
    case Kind::ghostty:
        return QStringLiteral("ghostty");
    case Kind::warp:
        return QStringLiteral("warp");
    case Kind::kitty:
        return QStringLiteral("kitty");
    case Kind::alacritty:
        return QStringLiteral("alacritty");
    case Kind::wezTerm:
        return QStringLiteral("wezTerm");
    }
    return {};
}

std::optional<TerminalApp> TerminalApp::fromRawValue(const QString& rawValue)
{
    for (const auto kind : allKinds) {
        if (TerminalApp(kind).rawValue() == rawValue)
            return TerminalApp(kind);
    }
    return std::nullopt;
}

QString TerminalApp::displayName() const
{
    switch (m_kind) {
    case Kind::terminal:
        return PlatformWords::terminal();
    case Kind::iTerm:
        return QStringLiteral("iTerm");
    case Kind::ghostty:
        return QStringLiteral("Ghostty");
    case Kind::warp:
        return QStringLiteral("Warp");
    case Kind::kitty:
        return QStringLiteral("kitty");
    case Kind::alacritty:
        return QStringLiteral("Alacritty");
    case Kind::wezTerm:
        return QStringLiteral("WezTerm");
    }
    return {};
}

QStringList TerminalApp::programNames() const
{
    switch (m_kind) {
    case Kind::terminal:
        return {QStringLiteral("x-terminal-emulator"), QStringLiteral("gnome-terminal"),
                QStringLiteral("konsole"), QStringLiteral("xterm")};
    case Kind::iTerm:
        return {};
    case Kind::ghostty:
        return {QStringLiteral("ghostty")};
    case Kind::warp:
        return {QStringLiteral("warp-terminal")};
    case Kind::kitty:
        return {QStringLiteral("kitty")};
    case Kind::alacritty:
        return {QStringLiteral("alacritty")};
    case Kind::wezTerm:
        return {QStringLiteral("wezterm")};
    }
    return {};
}

std::optional<QString> TerminalApp::applicationPath() const
{
    for (const auto& name : programNames()) {
        const auto path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return std::nullopt;
}

QList<TerminalApp> TerminalApp::installedApps()
{
    QList<TerminalApp> installed;
    for (const auto kind : allKinds) {
        if (TerminalApp(kind).isInstalled())
            installed.append(kind);
    }
    return installed;
}

TerminalApp TerminalApp::preferred(const Defaults& defaults)
{
    const auto stored = defaults.string(defaultsKey);
    const auto choice = stored ? fromRawValue(*stored) : std::nullopt;
    if (!choice || !choice->isInstalled())
        return Kind::terminal;
    return *choice;
}

void TerminalApp::setPreferred(Defaults& defaults) const
{
    defaults.setString(defaultsKey, rawValue());
}

// The desktop's terminal is whichever program was found, so its arguments follow that program. xterm and the
// x-terminal-emulator alternative have no folder option in common: they start in the folder they are started
// in, which every launch sets.
QStringList TerminalApp::folderArguments(const QString& program, const QString& folderPath) const
{
    switch (m_kind) {
    case Kind::terminal: {
        const auto name = QFileInfo(program).fileName();
        if (name == QLatin1String("gnome-terminal"))
            return {QStringLiteral("--working-directory=") + folderPath};
        if (name == QLatin1String("konsole"))
            return {QStringLiteral("--workdir"), folderPath};
        return {};
    }
    case Kind::iTerm:
        return {};
    case Kind::ghostty:
        return {QStringLiteral("--working-directory=") + folderPath};
    case Kind::warp: {
        QUrl url;
        url.setScheme(QStringLiteral("warp"));
        url.setHost(QStringLiteral("action"));
        url.setPath(QStringLiteral("/new_window"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("path"), QString::fromUtf8(QUrl::toPercentEncoding(folderPath)));
        url.setQuery(query);
        return {url.toString(QUrl::FullyEncoded)};
    }
    case Kind::kitty:
        return {QStringLiteral("--single-instance"), QStringLiteral("--directory"), folderPath};
    case Kind::alacritty:
        return {QStringLiteral("--working-directory"), folderPath};
    case Kind::wezTerm:
        return {QStringLiteral("start"), QStringLiteral("--cwd"), folderPath};
    }
    return {};
}

QStringList TerminalApp::scriptArguments(const QString& program, const QString& scriptPath) const
{
    switch (m_kind) {
    case Kind::terminal:
        if (QFileInfo(program).fileName() == QLatin1String("gnome-terminal"))
            return {QStringLiteral("--"), scriptPath};
        return {QStringLiteral("-e"), scriptPath};
    case Kind::iTerm:
    case Kind::warp:
        return {};
    case Kind::ghostty:
        return {QStringLiteral("-e"), scriptPath};
    case Kind::kitty:
        return {QStringLiteral("--single-instance"), scriptPath};
    case Kind::alacritty:
        return {QStringLiteral("-e"), scriptPath};
    case Kind::wezTerm:
        return {QStringLiteral("start"), QStringLiteral("--"), scriptPath};
    }
    return {};
}

std::optional<TerminalApp::Launch> TerminalApp::folderLaunch(const QString& folderPath) const
{
    const auto program = applicationPath();
    if (!program)
        return std::nullopt;
    return Launch{*program, folderArguments(*program, folderPath), folderPath};
}

std::optional<TerminalApp::Launch> TerminalApp::scriptLaunch(const QString& scriptPath) const
{
    const auto program = applicationPath();
    if (!program || m_kind == Kind::warp) {
        if (m_kind == Kind::terminal)
            return std::nullopt;
        return TerminalApp(Kind::terminal).scriptLaunch(scriptPath);
    }
    return Launch{*program, scriptArguments(*program, scriptPath), {}};
}

void TerminalApp::openFolder(const QString& folderPath) const
{
    const auto launch = folderLaunch(folderPath);
    if (!launch)
        throw TerminalAppError::notInstalled(m_kind == Kind::terminal ? QString() : displayName());
    start(*launch, displayName());
}

void TerminalApp::runScript(const QString& scriptPath) const
{
    const auto launch = scriptLaunch(scriptPath);
    if (!launch)
        throw TerminalAppError::notInstalled({});
    const bool fellBack = !isInstalled() || m_kind == Kind::warp;
    start(*launch, fellBack ? TerminalApp(Kind::terminal).displayName() : displayName());
}

void TerminalApp::start(const Launch& launch, const QString& applicationName)
{
    // Folders travel as bytes: a name that is not UTF-8 reaches the terminal as it is on disk.
    QList<QByteArray> arguments{LocalPath::toBytes(launch.program)};
    for (const auto& argument : launch.arguments)
        arguments.append(LocalPath::toBytes(argument));
    try {
        DesktopApplications::launch(arguments, LocalPath::toBytes(launch.workingDirectory));
    } catch (const Error& failure) {
        throw TerminalAppError::launchFailed(applicationName, failure.description());
    }
}

} // namespace Pallesk
