#pragma once

#include "Defaults.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace Pallesk {

// The external terminal applications that a folder or a shell script can be handed to, and the user's
// preferred one (stored as the raw value under "TerminalApp"). Each stands for its Linux programs, found on
// PATH; the default, `terminal`, is the desktop's terminal (x-terminal-emulator, else gnome-terminal,
// konsole, xterm). An application without a Linux build (iTerm) is never installed.
//
// openFolder() and runScript() start the program with an argument vector and block until it has started, so
// they run off the main thread; the other functions only look at PATH and the settings.
class TerminalApp {
public:
    enum class Kind { terminal, iTerm, ghostty, warp, kitty, alacritty, wezTerm };

    static constexpr std::array allKinds{Kind::terminal, Kind::iTerm,     Kind::ghostty, Kind::warp,
                                         Kind::kitty,    Kind::alacritty, Kind::wezTerm};
    static inline const QString defaultsKey = QStringLiteral("TerminalApp");

    // How one program is started: its absolute path, its arguments and the folder it starts in (empty: the
    // program's own).
    struct Launch {
        QString program;
        QStringList arguments;
        QString workingDirectory;

        friend bool operator==(const Launch&, const Launch&) = default;
    };

    constexpr TerminalApp(Kind kind = Kind::terminal) : m_kind(kind) {}

    [[nodiscard]] constexpr Kind kind() const { return m_kind; }
    [[nodiscard]] QString rawValue() const;
    // The case whose raw value this is, exactly (case matters); absent for any other text.
    [[nodiscard]] static std::optional<TerminalApp> fromRawValue(const QString& rawValue);
    [[nodiscard]] QString displayName() const;
    // The program names tried on PATH, in order; empty for an application that has no Linux build.
    [[nodiscard]] QStringList programNames() const;

    // Where the application's program is: the first of programNames() found on PATH; absent when none is.
    [[nodiscard]] std::optional<QString> applicationPath() const;
    [[nodiscard]] bool isInstalled() const { return applicationPath().has_value(); }
    // The installed applications, in the order of allKinds.
    [[nodiscard]] static QList<TerminalApp> installedApps();
    // The stored choice when it names an installed application, else `terminal`.
    [[nodiscard]] static TerminalApp preferred(const Defaults& defaults = Defaults::standard());
    void setPreferred(Defaults& defaults = Defaults::standard()) const;

    // How this application opens the folder; absent when it is not installed.
    [[nodiscard]] std::optional<Launch> folderLaunch(const QString& folderPath) const;
    // How the script runs: in this application, or in `terminal` when this one is not installed or is Warp
    // (which runs no script files); absent when not even `terminal` is installed.
    [[nodiscard]] std::optional<Launch> scriptLaunch(const QString& scriptPath) const;

    // Blocking. Throw TerminalAppError when the application is not installed or does not start.
    void openFolder(const QString& folderPath) const;
    void runScript(const QString& scriptPath) const;

    friend constexpr bool operator==(TerminalApp a, TerminalApp b) { return a.m_kind == b.m_kind; }

private:
    [[nodiscard]] QStringList folderArguments(const QString& program, const QString& folderPath) const;
    [[nodiscard]] QStringList scriptArguments(const QString& program, const QString& scriptPath) const;
    static void start(const Launch& launch, const QString& applicationName);

    Kind m_kind;
};

} // namespace Pallesk
