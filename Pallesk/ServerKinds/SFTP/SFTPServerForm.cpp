/*
 * Builds the SFTP server form and shows, below the server field, what the SSH configuration makes
 * of the entries. Each change goes through scheduleResolve, which raises a generation number and
 * restarts a timer; when the timer fires, a job evaluates the options and its result reaches the
 * label only if the generation is still the same. The preview passes over bad input quietly, while
 * destination checks the fields strictly and throws a ServerFormProblem.
 */
#include "SFTPServerForm.h"

#include "Jobs.h"
#include "LocalPath.h"
#include "SSHConfig.h"

#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <unistd.h>

namespace Pallesk {

using namespace ServerFormFields;

namespace {

QString loggedInUser()
{
    const QString name = qEnvironmentVariable("USER");
    // Falls back to the numeric user ID when USER is unset or empty, so the preview still has
    // something before the "@".
    return name.isEmpty() ? QString::number(::getuid()) : name;
}

} // namespace

SFTPServerForm::SFTPServerForm(const ServerFormServices& services, QWidget* parent)
    : ServerForm(parent), m_services(services)
{
    // The default evaluator dereferences the SSH destination, so it must be given no other kind;
    // this form passes it only SSH ones.
    if (!m_services.effectiveOptions)
        m_services.effectiveOptions = [](const ServerDestination& destination) {
            return SSHConfig::effectiveOptions(*destination.as<SSHDestination>());
        };
    if (m_services.sshConfigPath.isEmpty())
        m_services.sshConfigPath = SSHConfig::defaultPath();
    m_resolveTimer = new QTimer(this);
    // Single shot and restarted by scheduleResolve, so a run of keystrokes leads to one evaluation
    // after the last of them.
    m_resolveTimer->setSingleShot(true);

    m_serverField = popUp(QStringLiteral("serverField"));
    // Must come before completer() and lineEdit() are used below, as both are null on a box that
    // can't be edited.
    m_serverField->setEditable(true);
    m_serverField->setInsertPolicy(QComboBox::NoInsert);
    m_serverField->addItems(SSHConfig::hostAliases(m_services.sshConfigPath));
    // Adding items to an empty box selects the first one; this clears the selection so that the
    // form doesn't open with a host nobody chose.
    m_serverField->setCurrentIndex(-1);
    m_serverField->setMaxVisibleItems(12);
    m_serverField->completer()->setCompletionMode(QCompleter::InlineCompletion);
    m_serverField->lineEdit()->setPlaceholderText(
        QStringLiteral("server.example.com or a ~/.ssh/config host"));
    m_resolvedLabel = smallLabel(QStringLiteral("resolvedLabel"), false);
    m_resolvedLabel->setFixedWidth(fieldWidth);
    m_usernameField = textField(QStringLiteral("usernameField"), QStringLiteral("From SSH config"));
    m_portField = textField(QStringLiteral("portField"), QStringLiteral("22"), 80);
    m_identityFileField =
        textField(QStringLiteral("identityFileField"), QStringLiteral("From SSH config or agent"));
    // textEdited reports typing but not setText, so fill and chooseIdentityFile call
    // scheduleResolve themselves.
    for (auto* field : {m_serverField->lineEdit(), m_usernameField, m_portField, m_identityFileField})
        connect(field, &QLineEdit::textEdited, this, &SFTPServerForm::scheduleResolve);
    // Delayed until control returns to the event loop, so the text is read after the box has
    // finished handling the choice.
    connect(m_serverField, &QComboBox::activated, this,
            [this] { QTimer::singleShot(0, this, &SFTPServerForm::scheduleResolve); });
    connect(m_resolveTimer, &QTimer::timeout, this, [this] {
        const auto host = optionalText(m_serverField->currentText());
        // ssh takes an argument with a leading hyphen as an option and not as a host, so such a
        // name is never evaluated.
        if (!host || host->startsWith(QLatin1Char('-')))
            return;
        SSHDestination destination;
        destination.host = *host;
        destination.username = optionalText(m_usernameField->text());
        destination.port = wholeNumber(m_portField->text());
        destination.identityFile = optionalText(m_identityFileField->text());
        const quint64 generation = m_resolveGeneration;
        // The work gets copies of the evaluator and the destination and touches no widget; only
        // the second function, which takes the result, uses the form.
        Jobs::run(
            this,
            [evaluate = m_services.effectiveOptions, destination] {
                return evaluate(ServerDestination(destination));
            },
            [this, generation, destination](JobResult<QHash<QString, QString>>& result) {
                // An edit made while the job ran has raised m_resolveGeneration, so the late
                // result is dropped. A failed evaluation leaves the label as it was.
                if (generation != m_resolveGeneration || !result.hasValue())
                    return;
                const auto& options = result.get();
                m_resolvedLabel->setText(
                    QStringLiteral("Connects as %1@%2:%3")
                        .arg(options.value(QStringLiteral("user"), loggedInUser()),
                             options.value(QStringLiteral("hostname"), destination.host),
                             options.value(QStringLiteral("port"), QStringLiteral("22"))));
            });
    });

    auto* chooseButton = new QPushButton(QStringLiteral("Choose…"));
    chooseButton->setObjectName(QStringLiteral("chooseIdentityButton"));
    // In a dialog a push button is auto-default, so Return could otherwise open the file chooser.
    chooseButton->setAutoDefault(false);
    connect(chooseButton, &QPushButton::clicked, this, &SFTPServerForm::chooseIdentityFile);
    auto* keyPair = new QWidget;
    keyPair->setFixedWidth(fieldWidth);
    auto* pairLayout = new QHBoxLayout(keyPair);
    pairLayout->setContentsMargins(0, 0, 0, 0);
    pairLayout->setSpacing(8);
    // Lifts any width limits from the field so that it can share fieldWidth with the button and
    // take the space left over.
    m_identityFileField->setMinimumWidth(0);
    m_identityFileField->setMaximumWidth(QWIDGETSIZE_MAX);
    pairLayout->addWidget(m_identityFileField, 1);
    pairLayout->addWidget(chooseButton);
    QList<Row> rows;
    auto* grid = makeGrid({{QStringLiteral("Server:"), m_serverField},
                           {QString(), m_resolvedLabel},
                           {QStringLiteral("User:"), m_usernameField},
                           {QStringLiteral("Port:"), m_portField},
                           {QStringLiteral("Key file:"), keyPair}},
                          &rows);
    grid->setObjectName(QStringLiteral("sftpGrid"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
}

void SFTPServerForm::fill(const ServerDestination& destination)
{
    const auto* ssh = destination.as<SSHDestination>();
    if (!ssh)
        return;
    // Set as text and not by index, because the saved host needn't be among the aliases of the SSH
    // config.
    m_serverField->setEditText(ssh->host);
    m_usernameField->setText(ssh->username.value_or(QString()));
    m_portField->setText(ssh->port ? QString::number(*ssh->port) : QString());
    m_identityFileField->setText(ssh->identityFile.value_or(QString()));
    scheduleResolve();
}

ServerDestination SFTPServerForm::destination() const
{
    const QString host = m_serverField->currentText().trimmed();
    if (host.isEmpty() || host.startsWith(QLatin1Char('-')))
        throw ServerFormProblem(QStringLiteral("Enter a server name, address, or ~/.ssh/config alias."));
    SSHDestination destination;
    destination.host = host;
    const QString portText = m_portField->text().trimmed();
    // An empty port is left out of the destination, which leaves it to the SSH configuration.
    // Otherwise 1 and 65535 are the outermost values accepted; 0 and 65536 are refused.
    if (!portText.isEmpty()) {
        const auto port = wholeNumber(portText);
        if (!port || *port < 1 || *port > 65535)
            throw ServerFormProblem(QStringLiteral("The port must be a number between 1 and 65535."));
        destination.port = port;
    }
    destination.username = optionalText(m_usernameField->text());
    destination.identityFile = optionalText(m_identityFileField->text());
    return destination;
}

void SFTPServerForm::focusFirstField()
{
    m_serverField->setFocus(Qt::OtherFocusReason);
}

void SFTPServerForm::chooseIdentityFile()
{
    auto* chooser = new QFileDialog(this, QStringLiteral("Choose the private key to log in with."),
                                    QDir::homePath() + QStringLiteral("/.ssh"));
    // open() below returns at once, so the dialog outlives this method and deletes itself when
    // closed.
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setFileMode(QFileDialog::ExistingFile);
    // Shows hidden entries, since names that begin with a dot, like .ssh itself, would otherwise
    // be missing from the list.
    chooser->setFilter(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    chooser->setWindowModality(Qt::WindowModal);
    const QPointer<SFTPServerForm> self(this);
    connect(chooser, &QFileDialog::fileSelected, this, [self](const QString& path) {
        if (!self || path.isEmpty())
            return;
        self->m_identityFileField->setText(LocalPath::homeAbbreviated(path));
        self->scheduleResolve();
    });
    chooser->open();
}

void SFTPServerForm::scheduleResolve()
{
    // Raised before the host is checked, so that a job still running can't write to the label
    // after it has been cleared for an empty host.
    ++m_resolveGeneration;
    m_resolveTimer->stop();
    const auto host = optionalText(m_serverField->currentText());
    if (!host || host->startsWith(QLatin1Char('-'))) {
        m_resolvedLabel->clear();
        return;
    }
    m_resolveTimer->start(m_services.resolveDelay);
}

} // namespace Pallesk
