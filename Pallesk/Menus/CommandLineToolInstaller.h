#pragma once

#include "Error.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Pallesk {

// Makes the command-line tool shipped with the application available as the shell command "pallesk", by
// linking it into the tool folder (/usr/local/bin by default). The link is made with the user's own rights
// first and, when that fails, through the privileged launcher (pkexec by default), which asks for an
// administrator's authentication. Another program's command is only replaced after the user agrees. The
// outcome is told in an alert. File work runs off the main thread and the launcher runs as a child process,
// so the main thread never waits.
class CommandLineToolInstaller : public QObject {
    Q_OBJECT
public:
    // Settings keys: the folder the tool is linked into, and the program that runs the privileged steps.
    static inline const QString toolFolderKey = QStringLiteral("CommandLineToolFolder");
    static inline const QString launcherKey = QStringLiteral("CommandLineToolLauncher");

    struct Configuration {
        std::optional<QString> source; // the tool file of this application; nothing when it is missing
        QString toolFolder = QStringLiteral("/usr/local/bin");
        QString launcher = QStringLiteral("pkexec");

        [[nodiscard]] QString toolPath() const { return toolFolder + QStringLiteral("/pallesk"); }
        // The shipped tool, with the folder and launcher read from the settings.
        [[nodiscard]] static Configuration fromSettings();
    };

    // Why the privileged install did not succeed.
    class InstallError : public Error {
    public:
        enum class Kind { failed, cancelled };
        static InstallError failed(QString message) { return InstallError(Kind::failed, std::move(message)); }
        static InstallError cancelled() { return InstallError(Kind::cancelled, {}); }

        [[nodiscard]] Kind kind() const { return m_kind; }
        [[nodiscard]] QString message() const { return m_message; }
        [[nodiscard]] QString description() const override { return m_message; }

    private:
        InstallError(Kind kind, QString message) : m_kind(kind), m_message(std::move(message)) {}
        Kind m_kind;
        QString m_message;
    };

    // The alerts and the question, application-modal; the question answers through its callback.
    struct Prompts {
        std::function<void(const QString& message, const QString& informativeText)> showSuccess;
        std::function<void(const QString& toolPath, std::function<void(bool replace)> answer)> confirmReplace;
        std::function<void(const QString& message, const QString& informativeText)> showFailure;
    };

    static CommandLineToolInstaller& shared();

    // Configuration read from the settings at each install; the standard alerts.
    explicit CommandLineToolInstaller(QObject* parent = nullptr);
    // A fixed configuration and prompts (tests).
    CommandLineToolInstaller(std::function<Configuration()> configuration, Prompts prompts,
                             QObject* parent = nullptr);

    // Starts an install; does nothing while one is running.
    void install();
    [[nodiscard]] bool isInstalling() const { return m_installing; }
    // Whether an install can start now: none is running and this application has its tool file.
    [[nodiscard]] bool canInstall() const { return !m_installing && m_configuration().source.has_value(); }

    static QString alreadyInstalledMessage();
    static QString installedMessage();
    static QString successInformativeText();
    static QString replaceMessage();
    static QString replaceInformativeText(const QString& toolPath);
    static QString failureMessage();

    static Prompts standardPrompts();

Q_SIGNALS:
    // Emitted once for every install that started, however it ended.
    void finished();

private:
    struct Inspection;
    void inspected(const Inspection& inspection);
    void installDirectly();
    void installWithAdministratorPrivileges(bool folderExists);
    void runNextPrivilegedCommand();
    void privilegedCommandEnded(int exitCode, QProcess::ExitStatus status);
    void showFailure(const InstallError& error);
    void succeed(const QString& message);
    void end();

    std::function<Configuration()> m_configuration;
    Prompts m_prompts;
    Configuration m_current;
    QList<QStringList> m_pendingCommands;
    QPointer<QProcess> m_process;
    bool m_installing = false;
};

} // namespace Pallesk
