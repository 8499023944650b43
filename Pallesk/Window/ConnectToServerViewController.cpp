#include "ConnectToServerViewController.h"

#include "AWSProfiles.h"
#include "CancellationToken.h"
#include "Defaults.h"
#include "Error.h"
#include "KeychainPasswords.h"
#include "LocalFileSystemProvider.h"
#include "MainThread.h"
#include "PasswordLogin.h"
#include "PlatformWords.h"
#include "ProviderPath.h"
#include "SMBShareMounter.h"
#include "SSHConfig.h"
#include "SavedServerStore.h"
#include "ServerConnections.h"
#include "ServerConnector.h"
#include "ServerPasswordStore.h"
#include "SymbolIcons.h"
#include "TransferJobTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <unistd.h>

namespace Pallesk {

namespace {

constexpr int fieldWidth = 300;
constexpr int gridWidth = 418;
constexpr int labelWidth = 110;

const QString keyModeTitle = QStringLiteral("Enter an Access Key…");
const QString otherServiceTitle = QStringLiteral("Other S3-Compatible");
const QString savedPasswordPlaceholder = QStringLiteral("Saved in your %1 — type to replace");
const QString savedIfAddedPlaceholder = QStringLiteral("Saved in your %1 if added to the sidebar");

QString keyringWord()
{
    return PlatformWords::keyring();
}

QLabel* smallLabel(const QString& name, bool wraps)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setWordWrap(wraps);
    // A wrapping label needs its width fixed to be given the height of all its lines.
    if (wraps)
        label->setFixedWidth(fieldWidth);
    else
        label->setMaximumWidth(fieldWidth);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLineEdit* textField(const QString& name, const QString& placeholder, int width = fieldWidth)
{
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    field->setFixedWidth(width);
    return field;
}

QLineEdit* secureField(const QString& name, const QString& placeholder)
{
    auto* field = textField(name, placeholder);
    field->setEchoMode(QLineEdit::Password);
    return field;
}

QComboBox* popUp(const QString& name, int width = fieldWidth)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setFixedWidth(width);
    return box;
}

// A circle of the colour, inset by one point, on a 12-point square.
QIcon swatch(const QColor& color)
{
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap image(QSize(12, 12) * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(1, 1, 10, 10));
    return QIcon(image);
}

QString colorTitle(ServerIcon::Color color)
{
    if (color == ServerIcon::Color::accent)
        return QStringLiteral("Accent Color");
    const QString raw = ServerIcon::rawValue(color);
    return raw.left(1).toUpper() + raw.mid(1);
}

std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

QString loggedInUser()
{
    const QString name = qEnvironmentVariable("USER");
    return name.isEmpty() ? QString::number(::getuid()) : name;
}

QString abbreviatingHome(const QString& path)
{
    const QString home = QDir::homePath();
    if (path == home)
        return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

// An error's description, then its recovery suggestion after a space.
QString failureText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error& failure) {
        const auto suggestion = failure.recoverySuggestion();
        return suggestion && !suggestion->isEmpty() ? failure.description() + QLatin1Char(' ') + *suggestion
                                                    : failure.description();
    } catch (...) {
        return errorDescription(error);
    }
}

} // namespace

// MARK: Creation

ConnectToServerViewController::Services ConnectToServerViewController::Services::standard()
{
    Services services;
    services.effectiveOptions = [](const SSHDestination& destination) {
        return SSHConfig::effectiveOptions(destination);
    };
    services.sshConfigPath = SSHConfig::defaultPath();
    services.awsConfigPath = AWSProfiles::configFilePath();
    services.awsCredentialsPath = AWSProfiles::credentialsFilePath();
    return services;
}

ConnectToServerViewController::ConnectToServerViewController(std::optional<SavedServer> editedServer,
                                                             QWidget* window, Services services)
    : QDialog(window ? window->window() : nullptr), m_services(std::move(services)),
      m_editedServer(std::move(editedServer))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Connect to Server"));
    m_resolveTimer = new QTimer(this);
    m_resolveTimer->setSingleShot(true);
    buildView();
}

ConnectToServerViewController* ConnectToServerViewController::duplicating(const SavedServer& server,
                                                                          QWidget* window, Services services)
{
    auto* sheet = new ConnectToServerViewController(std::nullopt, window, std::move(services));
    sheet->m_editedServer = server;
    sheet->m_isDuplicating = true;
    sheet->fillForm(server);
    return sheet;
}

ConnectToServerViewController::~ConnectToServerViewController()
{
    if (m_connectTask)
        m_connectTask->cancel();
}

void ConnectToServerViewController::present()
{
    setWindowModality(parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    show();
    focusFirstField();
}

const QList<std::pair<QString, QString>>& ConnectToServerViewController::iconChoices()
{
    static const QList<std::pair<QString, QString>> choices{
        {QStringLiteral("server.rack"), QStringLiteral("Server")},
        {QStringLiteral("externaldrive.connected.to.line.below"), QStringLiteral("Network Drive")},
        {QStringLiteral("cloud"), QStringLiteral("Cloud")},
        {QStringLiteral("globe"), QStringLiteral("Website")},
        {QStringLiteral("network"), QStringLiteral("Network")},
        {QStringLiteral("terminal"), QStringLiteral("Terminal")},
        {QStringLiteral("shippingbox"), QStringLiteral("Box")},
        {QStringLiteral("archivebox"), QStringLiteral("Archive")},
        {QStringLiteral("house"), QStringLiteral("Home")},
        {QStringLiteral("building.2"), QStringLiteral("Office")},
        {QStringLiteral("briefcase"), QStringLiteral("Work")},
        {QStringLiteral("film"), QStringLiteral("Movies")},
        {QStringLiteral("photo"), QStringLiteral("Photos")},
        {QStringLiteral("music.note"), QStringLiteral("Music")},
        {QStringLiteral("cart"), QStringLiteral("Shop")},
        {QStringLiteral("lock.shield"), QStringLiteral("Secure")},
        {QStringLiteral("cpu"), QStringLiteral("Computer")},
        {QStringLiteral("gamecontroller"), QStringLiteral("Games")},
    };
    return choices;
}

const QList<qint64>& ConnectToServerViewController::speedLimitChoices()
{
    static const QList<qint64> choices{128000,  256000,   512000,   1000000,  2000000,
                                       5000000, 10000000, 25000000, 50000000, 100000000};
    return choices;
}

std::optional<QString> ConnectToServerViewController::optionalText(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    if (start == end)
        return std::nullopt;
    return text.mid(start, end - start);
}

QString ConnectToServerViewController::shortenedKeyID(const QString& accessKeyID)
{
    if (accessKeyID.size() > 8)
        return accessKeyID.left(4) + QStringLiteral("…") + accessKeyID.right(4);
    return accessKeyID;
}

QString ConnectToServerViewController::credentialSummary(const AWSCredentialSource& source)
{
    switch (source.kind()) {
    case AWSCredentialSource::Kind::keys:
        return QStringLiteral("Uses access key ") + shortenedKeyID(source.keys()->accessKeyID);
    case AWSCredentialSource::Kind::process:
        return QStringLiteral("Gets temporary keys from the profile’s credential process");
    case AWSCredentialSource::Kind::assumedRole: {
        const QString arn = source.roleSettings()->roleARN;
        const auto parts = arn.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        return QStringLiteral("Assumes the role ") +
               (arn.contains(QLatin1Char('/')) && !parts.isEmpty() ? parts.last() : arn);
    }
    case AWSCredentialSource::Kind::sso: {
        const auto* settings = source.ssoSettings();
        return QStringLiteral("Signs in with AWS SSO as %1 in account %2")
            .arg(settings->roleName, settings->accountID);
    }
    }
    return {};
}

// MARK: Building the view

void ConnectToServerViewController::Row::setVisible(bool visible) const
{
    if (label)
        label->setVisible(visible);
    if (field)
        field->setVisible(visible);
}

QWidget* ConnectToServerViewController::makeGrid(const QList<std::pair<QString, QWidget*>>& rows,
                                                 QList<Row>* made)
{
    auto* grid = new QWidget;
    grid->setFixedWidth(gridWidth);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(8);
    layout->setColumnMinimumWidth(0, labelWidth);
    int index = 0;
    for (const auto& [title, field] : rows) {
        QLabel* label = nullptr;
        if (!title.isEmpty()) {
            label = new QLabel(title);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setBuddy(field);
            layout->addWidget(label, index, 0);
        }
        layout->addWidget(field, index, 1, Qt::AlignLeft);
        made->append({label, field});
        ++index;
    }
    layout->setColumnStretch(1, 1);
    return grid;
}

void ConnectToServerViewController::buildView()
{
    buildSFTPControls();
    buildS3Controls();
    buildOtherKindControls();
    buildCommonControls();
    layOut();
    if (m_editedServer) {
        fillForm(*m_editedServer);
    } else {
        const qint64 stored = Defaults::standard().integer(kindDefaultsKey).value_or(0);
        m_kindControl->setCurrentIndex(stored >= 0 && stored <= 4 ? int(stored) : 0);
        updateForKind();
    }
    // Only the user's choices from here on.
    connect(m_kindControl, &QTabBar::currentChanged, this, &ConnectToServerViewController::kindChanged);
}

void ConnectToServerViewController::buildSFTPControls()
{
    m_serverField = popUp(QStringLiteral("serverField"));
    m_serverField->setEditable(true);
    m_serverField->setInsertPolicy(QComboBox::NoInsert);
    m_serverField->addItems(SSHConfig::hostAliases(m_services.sshConfigPath));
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
    for (auto* field : {m_serverField->lineEdit(), m_usernameField, m_portField, m_identityFileField})
        connect(field, &QLineEdit::textEdited, this, [this] {
            if (selectedKind() == 0)
                scheduleResolve();
        });
    connect(m_serverField, &QComboBox::activated, this,
            [this] { QTimer::singleShot(0, this, &ConnectToServerViewController::scheduleResolve); });
    connect(m_resolveTimer, &QTimer::timeout, this, [this] {
        const auto host = optionalText(m_serverField->currentText());
        if (!host || host->startsWith(QLatin1Char('-')))
            return;
        SSHDestination destination;
        destination.host = *host;
        destination.username = optionalText(m_usernameField->text());
        destination.port = wholeNumber(m_portField->text());
        destination.identityFile = optionalText(m_identityFileField->text());
        const quint64 generation = m_resolveGeneration;
        Jobs::run(
            this, [evaluate = m_services.effectiveOptions, destination] { return evaluate(destination); },
            [this, generation, destination](JobResult<QHash<QString, QString>>& result) {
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
    chooseButton->setAutoDefault(false);
    connect(chooseButton, &QPushButton::clicked, this, &ConnectToServerViewController::chooseIdentityFile);
    auto* keyPair = new QWidget;
    keyPair->setFixedWidth(fieldWidth);
    auto* pairLayout = new QHBoxLayout(keyPair);
    pairLayout->setContentsMargins(0, 0, 0, 0);
    pairLayout->setSpacing(8);
    m_identityFileField->setMinimumWidth(0);
    m_identityFileField->setMaximumWidth(QWIDGETSIZE_MAX);
    pairLayout->addWidget(m_identityFileField, 1);
    pairLayout->addWidget(chooseButton);
    m_kindGrids.append(makeGrid({{QStringLiteral("Server:"), m_serverField},
                                 {QString(), m_resolvedLabel},
                                 {QStringLiteral("User:"), m_usernameField},
                                 {QStringLiteral("Port:"), m_portField},
                                 {QStringLiteral("Key file:"), keyPair}},
                                &m_sftpRows));
    m_kindGrids.last()->setObjectName(QStringLiteral("sftpGrid"));
}

void ConnectToServerViewController::buildS3Controls()
{
    m_servicePopUp = popUp(QStringLiteral("servicePopUp"));
    for (const auto& service : S3Service::allCases()) {
        if (service.value() != S3Service::Case::other)
            m_servicePopUp->addItem(service.displayName());
    }
    m_servicePopUp->insertSeparator(m_servicePopUp->count());
    m_servicePopUp->addItem(otherServiceTitle);
    connect(m_servicePopUp, &QComboBox::activated, this, [this] {
        m_errorLabel->hide();
        updateS3Rows();
    });
    m_accountPopUp = popUp(QStringLiteral("accountPopUp"));
    const QStringList profiles =
        AWSProfiles::profileNames(m_services.awsConfigPath, m_services.awsCredentialsPath);
    m_accountPopUp->addItems(profiles);
    if (!profiles.isEmpty())
        m_accountPopUp->insertSeparator(m_accountPopUp->count());
    m_accountPopUp->addItem(keyModeTitle);
    m_accountPopUp->setCurrentIndex(0);
    connect(m_accountPopUp, &QComboBox::activated, this, &ConnectToServerViewController::updateS3Rows);
    m_accountInfoLabel = smallLabel(QStringLiteral("accountInfoLabel"), false);
    m_accountInfoLabel->setFixedWidth(fieldWidth);
    m_accessKeyIDField = textField(QStringLiteral("accessKeyIDField"), QStringLiteral("AKIA…"));
    m_secretAccessKeyField =
        secureField(QStringLiteral("secretAccessKeyField"), savedIfAddedPlaceholder.arg(keyringWord()));
    m_bucketField = textField(QStringLiteral("bucketField"), QStringLiteral("Optional — shows all buckets"));
    m_regionField = textField(QStringLiteral("regionField"), QString(), 160);
    m_endpointField = textField(QStringLiteral("endpointField"), QString());
    m_kindGrids.append(makeGrid({{QStringLiteral("Service:"), m_servicePopUp},
                                 {QStringLiteral("Account:"), m_accountPopUp},
                                 {QString(), m_accountInfoLabel},
                                 {QStringLiteral("Access key ID:"), m_accessKeyIDField},
                                 {QStringLiteral("Secret key:"), m_secretAccessKeyField},
                                 {QStringLiteral("Bucket:"), m_bucketField},
                                 {QStringLiteral("Region:"), m_regionField},
                                 {QStringLiteral("Endpoint:"), m_endpointField}},
                                &m_s3Rows));
    m_kindGrids.last()->setObjectName(QStringLiteral("s3Grid"));
}

void ConnectToServerViewController::buildOtherKindControls()
{
    m_smbServerField =
        textField(QStringLiteral("smbServerField"), QStringLiteral("nas.local or smb://nas.local/Share"));
    m_shareField =
        textField(QStringLiteral("shareField"), QStringLiteral("Optional — choose after connecting"));
    m_smbUsernameField =
        textField(QStringLiteral("smbUsernameField"), QStringLiteral("Optional — asked for when connecting"));
    m_smbHintLabel = smallLabel(QStringLiteral("smbHintLabel"), true);
    m_smbHintLabel->setText(PlatformWords::desktopAsksForPassword());
    m_kindGrids.append(makeGrid({{QStringLiteral("Server:"), m_smbServerField},
                                 {QStringLiteral("Share:"), m_shareField},
                                 {QStringLiteral("User:"), m_smbUsernameField},
                                 {QString(), m_smbHintLabel}},
                                &m_smbRows));
    m_kindGrids.last()->setObjectName(QStringLiteral("smbGrid"));

    m_webdavAddressField = textField(QStringLiteral("webdavAddressField"),
                                     QStringLiteral("cloud.example.com/remote.php/dav/files/you"));
    m_webdavUsernameField =
        textField(QStringLiteral("webdavUsernameField"), QStringLiteral("Optional — for servers that ask"));
    m_webdavPasswordField =
        secureField(QStringLiteral("webdavPasswordField"), savedIfAddedPlaceholder.arg(keyringWord()));
    m_webdavHintLabel = smallLabel(QStringLiteral("webdavHintLabel"), true);
    m_webdavHintLabel->setText(
        QStringLiteral("For Nextcloud or ownCloud, copy the address from Files › Files settings › WebDAV."));
    m_kindGrids.append(makeGrid({{QStringLiteral("Address:"), m_webdavAddressField},
                                 {QStringLiteral("User:"), m_webdavUsernameField},
                                 {QStringLiteral("Password:"), m_webdavPasswordField},
                                 {QString(), m_webdavHintLabel}},
                                &m_webdavRows));
    m_kindGrids.last()->setObjectName(QStringLiteral("webdavGrid"));

    m_ftpAddressField =
        textField(QStringLiteral("ftpAddressField"), QStringLiteral("ftp.example.com or nas.local:2121"));
    m_ftpSecurityPopUp = popUp(QStringLiteral("ftpSecurityPopUp"));
    m_ftpSecurityPopUp->addItem(QStringLiteral("TLS (FTPS)"), int(FTPSecurity::explicitTLS));
    m_ftpSecurityPopUp->addItem(QStringLiteral("Implicit TLS (FTPS on port 990)"),
                                int(FTPSecurity::implicitTLS));
    m_ftpSecurityPopUp->addItem(QStringLiteral("None"), int(FTPSecurity::none));
    connect(m_ftpSecurityPopUp, &QComboBox::currentIndexChanged, this,
            &ConnectToServerViewController::updateFTPHint);
    m_ftpUsernameField =
        textField(QStringLiteral("ftpUsernameField"), QStringLiteral("Optional — anonymous if blank"));
    m_ftpPasswordField =
        secureField(QStringLiteral("ftpPasswordField"), savedIfAddedPlaceholder.arg(keyringWord()));
    m_ftpHintLabel = smallLabel(QStringLiteral("ftpHintLabel"), true);
    updateFTPHint();
    m_kindGrids.append(makeGrid({{QStringLiteral("Address:"), m_ftpAddressField},
                                 {QStringLiteral("Encryption:"), m_ftpSecurityPopUp},
                                 {QStringLiteral("User:"), m_ftpUsernameField},
                                 {QStringLiteral("Password:"), m_ftpPasswordField},
                                 {QString(), m_ftpHintLabel}},
                                &m_ftpRows));
    m_kindGrids.last()->setObjectName(QStringLiteral("ftpGrid"));
}

void ConnectToServerViewController::buildCommonControls()
{
    m_iconPopUp = popUp(QStringLiteral("iconPopUp"), 146);
    m_iconPopUp->setAccessibleName(QStringLiteral("Icon"));
    m_iconPopUp->addItem(QStringLiteral("Type Badge"));
    m_iconPopUp->insertSeparator(1);
    for (const auto& [symbol, title] : iconChoices())
        m_iconPopUp->addItem(SymbolIcons::icon(symbol), title);
    m_iconColorPopUp = popUp(QStringLiteral("iconColorPopUp"), 146);
    m_iconColorPopUp->setAccessibleName(QStringLiteral("Icon color"));
    for (const auto color : ServerIcon::allColors())
        m_iconColorPopUp->addItem(swatch(ServerIcon::systemColor(color)), colorTitle(color));
    m_iconColorPopUp->setEnabled(false);
    connect(m_iconPopUp, &QComboBox::currentIndexChanged, this, &ConnectToServerViewController::iconChanged);
    auto* iconPair = new QWidget;
    iconPair->setFixedWidth(fieldWidth);
    auto* pairLayout = new QHBoxLayout(iconPair);
    pairLayout->setContentsMargins(0, 0, 0, 0);
    pairLayout->setSpacing(8);
    pairLayout->addWidget(m_iconPopUp);
    pairLayout->addWidget(m_iconColorPopUp);

    m_downloadLimitPopUp = popUp(QStringLiteral("downloadLimitPopUp"), 140);
    m_downloadLimitPopUp->setAccessibleName(QStringLiteral("Download limit"));
    m_uploadLimitPopUp = popUp(QStringLiteral("uploadLimitPopUp"), 140);
    m_uploadLimitPopUp->setAccessibleName(QStringLiteral("Upload limit"));
    for (auto* limits : {m_downloadLimitPopUp, m_uploadLimitPopUp}) {
        limits->addItem(QStringLiteral("No Limit"), qint64(0));
        limits->insertSeparator(1);
        for (const qint64 limit : speedLimitChoices())
            limits->addItem(formatBytesPerSecond(double(limit)), limit);
    }
    m_speedLimitHintLabel = smallLabel(QStringLiteral("speedLimitHintLabel"), false);
    m_speedLimitHintLabel->setText(QStringLiteral("For copies and moves to and from this server."));
    m_nameField = textField(QStringLiteral("nameField"), QString());
    m_webAddressField = textField(QStringLiteral("webAddressField"),
                                  QStringLiteral("Optional — such as https://files.example.com"));
    m_webFolderField =
        textField(QStringLiteral("webFolderField"), QStringLiteral("Such as /var/www/html — / when empty"));
    m_webAddressHintLabel = smallLabel(QStringLiteral("webAddressHintLabel"), false);
    m_addToSidebarCheckbox = new QCheckBox(QStringLiteral("Add to sidebar"));
    m_addToSidebarCheckbox->setObjectName(QStringLiteral("addToSidebarCheckbox"));
    m_addToSidebarCheckbox->setChecked(true);
    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(QStringLiteral("errorLabel"));
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setFixedWidth(fieldWidth);
    QPalette red = m_errorLabel->palette();
    red.setColor(QPalette::WindowText, QColor(255, 59, 48));
    m_errorLabel->setPalette(red);
    m_errorLabel->hide();
    auto* commonGrid = makeGrid({{QStringLiteral("Name:"), m_nameField},
                                 {QStringLiteral("Icon:"), iconPair},
                                 {QStringLiteral("Download limit:"), m_downloadLimitPopUp},
                                 {QStringLiteral("Upload limit:"), m_uploadLimitPopUp},
                                 {QString(), m_speedLimitHintLabel},
                                 {QStringLiteral("Web address:"), m_webAddressField},
                                 {QStringLiteral("Web folder:"), m_webFolderField},
                                 {QString(), m_webAddressHintLabel},
                                 {QString(), m_addToSidebarCheckbox},
                                 {QString(), m_errorLabel}},
                                &m_commonRows);
    commonGrid->setObjectName(QStringLiteral("commonGrid"));
    m_kindGrids.append(commonGrid);
}

void ConnectToServerViewController::layOut()
{
    m_titleLabel = new QLabel;
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setTextFormat(Qt::PlainText);
    QFont bold = m_titleLabel->font();
    bold.setBold(true);
    m_titleLabel->setFont(bold);
    m_titleLabel->setMaximumWidth(gridWidth);
    m_titleLabel->hide();
    m_kindControl = new QTabBar;
    m_kindControl->setObjectName(QStringLiteral("kindControl"));
    for (const char* title : {"SFTP", "S3", "SMB", "WebDAV", "FTP"})
        m_kindControl->addTab(QString::fromLatin1(title));
    m_kindControl->setExpanding(true);
    m_kindControl->setDrawBase(false);
    m_kindControl->setFixedWidth(380);

    m_progressIndicator = new QProgressBar;
    m_progressIndicator->setObjectName(QStringLiteral("progressIndicator"));
    m_progressIndicator->setRange(0, 0);
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setFixedSize(48, 12);
    m_progressIndicator->hide();
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"));
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &ConnectToServerViewController::cancel);
    m_connectButton = new QPushButton(QStringLiteral("Connect"));
    m_connectButton->setObjectName(QStringLiteral("connectButton"));
    m_connectButton->setDefault(true);
    connect(m_connectButton, &QPushButton::clicked, this, &ConnectToServerViewController::connectOrSave);
    auto* buttons = new QWidget;
    buttons->setFixedWidth(gridWidth);
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(8);
    buttonLayout->addStretch(1);
    buttonLayout->addWidget(m_progressIndicator);
    buttonLayout->addWidget(m_cancelButton);
    buttonLayout->addWidget(m_connectButton);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 20, 24, 20);
    stack->setSpacing(0);
    // Hidden children take no room, so the space after the heading and each kind grid is their own margin.
    m_titleLabel->setContentsMargins(0, 0, 0, 16);
    stack->addWidget(m_titleLabel, 0, Qt::AlignHCenter);
    stack->addWidget(m_kindControl, 0, Qt::AlignHCenter);
    stack->addSpacing(20);
    for (int index = 0; index < m_kindGrids.size(); ++index) {
        if (index < 5)
            m_kindGrids[index]->layout()->setContentsMargins(0, 0, 0, 8);
        stack->addWidget(m_kindGrids[index], 0, Qt::AlignHCenter);
    }
    stack->addSpacing(16);
    stack->addWidget(buttons, 0, Qt::AlignHCenter);
    stack->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(466);
}

// MARK: Reacting to the user

int ConnectToServerViewController::selectedKind() const
{
    const int index = m_kindControl->currentIndex();
    return index >= 0 && index <= 4 ? index : 0;
}

bool ConnectToServerViewController::isKeyMode() const
{
    return m_accountPopUp->currentIndex() == m_accountPopUp->count() - 1;
}

S3Service ConnectToServerViewController::selectedService() const
{
    const QString title = m_servicePopUp->currentText();
    for (const auto& service : S3Service::allCases()) {
        const QString serviceTitle =
            service.value() == S3Service::Case::other ? otherServiceTitle : service.displayName();
        if (serviceTitle == title)
            return service;
    }
    return S3Service::Case::amazon;
}

void ConnectToServerViewController::kindChanged()
{
    if (!m_editedServer) {
        const int kind = m_kindControl->currentIndex();
        Defaults::standard().setInteger(kindDefaultsKey, kind >= 1 && kind <= 4 ? kind : 0);
    }
    m_errorLabel->hide();
    updateForKind();
    focusFirstField();
}

void ConnectToServerViewController::updateForKind()
{
    const int kind = selectedKind();
    for (int index = 0; index < 5; ++index)
        m_kindGrids[index]->setVisible(index == kind);
    for (int row = 2; row <= 7; ++row)
        m_commonRows[row].setVisible(kind != 2);
    m_commonRows[6].setVisible(kind != 1 && kind != 2);
    m_webAddressHintLabel->setText(
        kind == 1 ? QStringLiteral("Where the bucket’s files are on the web, such as a CDN.")
                  : QStringLiteral("Web folder is the server folder that address shows."));
    m_nameField->setPlaceholderText(kind == 1 ? QStringLiteral("Optional — defaults to the bucket or profile")
                                              : QStringLiteral("Optional — shown in the sidebar"));
    m_iconPopUp->setItemIcon(0, QIcon(ServerIcon::kindBadgeImage(ServerKind(kind), 14)));
    if (kind == 1)
        updateS3Rows();
}

void ConnectToServerViewController::updateS3Rows()
{
    const bool keyMode = isKeyMode();
    const S3Service service = selectedService();
    m_s3Rows[2].setVisible(!keyMode);
    m_s3Rows[3].setVisible(keyMode);
    m_s3Rows[4].setVisible(keyMode);
    m_s3Rows[6].setVisible(service.value() != S3Service::Case::cloudflareR2);
    m_s3Rows[7].setVisible(service.needsEndpoint());
    if (service.endpointFollowsRegion() && !service.defaultRegion())
        m_regionField->setPlaceholderText(service.regionPlaceholder());
    else
        m_regionField->setPlaceholderText(QStringLiteral("Optional — ") +
                                          service.defaultRegion().value_or(S3Destination::defaultRegion));
    const QString example = S3Service(S3Service::Case::other).endpointPlaceholder();
    if (service.value() == S3Service::Case::cloudflareR2)
        m_endpointField->setPlaceholderText(service.endpointPlaceholder().replace(
            QStringLiteral("ACCOUNT_ID"), QStringLiteral("<account ID>")));
    else if (service.value() == S3Service::Case::other)
        m_endpointField->setPlaceholderText(QStringLiteral("Optional — ") + example);
    else
        m_endpointField->setPlaceholderText(example);
    updateAccountInfo();
}

void ConnectToServerViewController::updateAccountInfo()
{
    if (isKeyMode() || m_accountPopUp->currentIndex() < 0) {
        m_accountInfoLabel->clear();
        return;
    }
    const auto profile = AWSProfiles::profile(m_accountPopUp->currentText(), m_services.awsConfigPath,
                                              m_services.awsCredentialsPath);
    if (!profile) {
        m_accountInfoLabel->clear();
        return;
    }
    const S3Service service = selectedService();
    if (!service.endpointFollowsRegion() && profile->region)
        m_regionField->setPlaceholderText(*profile->region + QStringLiteral(" (from profile)"));
    if (service.needsEndpoint() && profile->endpoint)
        m_endpointField->setPlaceholderText(*profile->endpoint + QStringLiteral(" (from profile)"));
    if (profile->unsupportedCredentialSource)
        m_accountInfoLabel->setText(QStringLiteral("Signs in by %1, which isn’t supported yet")
                                        .arg(*profile->unsupportedCredentialSource));
    else if (profile->credentialSource)
        m_accountInfoLabel->setText(credentialSummary(*profile->credentialSource));
    else
        m_accountInfoLabel->setText(QStringLiteral("No access key in ~/.aws/credentials"));
}

void ConnectToServerViewController::updateFTPHint()
{
    const int index = std::max(0, m_ftpSecurityPopUp->currentIndex());
    m_ftpHintLabel->setText(
        FTPSecurity(m_ftpSecurityPopUp->itemData(index).toInt()) == FTPSecurity::none
            ? QStringLiteral(
                  "Not encrypted: anyone on the network can read the password and files. Choose it "
                  "only for servers without TLS.")
            : QStringLiteral("Leave User blank to log in anonymously."));
}

void ConnectToServerViewController::iconChanged()
{
    const int index = m_iconPopUp->currentIndex();
    m_iconColorPopUp->setEnabled(index >= 2 && index <= 19);
}

std::optional<ServerIcon> ConnectToServerViewController::selectedIcon() const
{
    const int index = m_iconPopUp->currentIndex();
    if (index < 2 || index > 19)
        return std::nullopt;
    const int colorIndex = m_iconColorPopUp->currentIndex();
    const auto& colors = ServerIcon::allColors();
    return ServerIcon{iconChoices()[index - 2].first, colorIndex >= 0 && colorIndex < colors.size()
                                                          ? colors[colorIndex]
                                                          : ServerIcon::Color::accent};
}

void ConnectToServerViewController::chooseIdentityFile()
{
    auto* chooser = new QFileDialog(this, QStringLiteral("Choose the private key to log in with."),
                                    QDir::homePath() + QStringLiteral("/.ssh"));
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setFileMode(QFileDialog::ExistingFile);
    chooser->setFilter(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    chooser->setWindowModality(Qt::WindowModal);
    const QPointer<ConnectToServerViewController> self(this);
    connect(chooser, &QFileDialog::fileSelected, this, [self](const QString& path) {
        if (!self || path.isEmpty())
            return;
        self->m_identityFileField->setText(abbreviatingHome(path));
        self->scheduleResolve();
    });
    chooser->open();
}

void ConnectToServerViewController::scheduleResolve()
{
    ++m_resolveGeneration;
    m_resolveTimer->stop();
    const auto host = optionalText(m_serverField->currentText());
    if (!host || host->startsWith(QLatin1Char('-'))) {
        m_resolvedLabel->clear();
        return;
    }
    m_resolveTimer->start(m_services.resolveDelay);
}

void ConnectToServerViewController::selectLimit(std::optional<qint64> limit, QComboBox* popUp)
{
    if (limit && *limit > 0) {
        if (popUp->findData(*limit) < 0)
            popUp->addItem(formatBytesPerSecond(double(*limit)), *limit);
        popUp->setCurrentIndex(popUp->findData(*limit));
    } else {
        popUp->setCurrentIndex(0);
    }
}

void ConnectToServerViewController::fillForm(const SavedServer& server)
{
    const QString name = server.displayName();
    m_titleLabel->setText(
        (m_isDuplicating ? QStringLiteral("Duplicate “%1”") : QStringLiteral("Edit “%1”")).arg(name));
    m_titleLabel->show();
    m_commonRows[8].setVisible(false);
    m_connectButton->setText(QStringLiteral("Save"));
    m_nameField->setText(m_isDuplicating ? name + QStringLiteral(" copy") : server.name);
    int iconIndex = 0;
    if (server.icon) {
        for (int index = 0; index < iconChoices().size(); ++index) {
            if (iconChoices()[index].first == server.icon->symbolName)
                iconIndex = index + 2;
        }
    }
    m_iconPopUp->setCurrentIndex(iconIndex);
    m_iconColorPopUp->setCurrentIndex(server.icon ? int(ServerIcon::allColors().indexOf(server.icon->color))
                                                  : 0);
    iconChanged();
    selectLimit(server.downloadLimitInBytesPerSecond, m_downloadLimitPopUp);
    selectLimit(server.uploadLimitInBytesPerSecond, m_uploadLimitPopUp);
    m_webAddressField->setText(server.webAddress.value_or(QString()));
    m_webFolderField->setText(server.webFolderPath.value_or(QString()));
    fillDestination(server.destination);
    updateForKind();
    scheduleResolve();
}

void ConnectToServerViewController::fillDestination(const ServerDestination& destination)
{
    m_kindControl->setCurrentIndex(int(destination.kind()));
    const QString savedPlaceholder = savedPasswordPlaceholder.arg(keyringWord());
    if (const auto* ssh = destination.as<SSHDestination>()) {
        m_serverField->setEditText(ssh->host);
        m_usernameField->setText(ssh->username.value_or(QString()));
        m_portField->setText(ssh->port ? QString::number(*ssh->port) : QString());
        m_identityFileField->setText(ssh->identityFile.value_or(QString()));
    } else if (const auto* s3 = destination.as<S3Destination>()) {
        if (s3->profileName) {
            if (m_accountPopUp->findText(*s3->profileName) < 0)
                m_accountPopUp->insertItem(0, *s3->profileName);
            m_accountPopUp->setCurrentIndex(m_accountPopUp->findText(*s3->profileName));
        } else {
            m_accountPopUp->setCurrentIndex(m_accountPopUp->count() - 1);
            m_accessKeyIDField->setText(s3->accessKeyID.value_or(QString()));
            m_secretAccessKeyField->setPlaceholderText(savedPlaceholder);
        }
        const S3Service service = S3Service::forEndpoint(s3->endpoint);
        m_servicePopUp->setCurrentIndex(m_servicePopUp->findText(
            service.value() == S3Service::Case::other ? otherServiceTitle : service.displayName()));
        m_bucketField->setText(s3->bucket.value_or(QString()));
        m_regionField->setText(
            service.value() == S3Service::Case::cloudflareR2 ? QString() : s3->region.value_or(QString()));
        m_endpointField->setText(service.needsEndpoint() ? s3->endpoint.value_or(QString()) : QString());
    } else if (const auto* smb = destination.as<SMBDestination>()) {
        m_smbServerField->setText(smb->host);
        m_shareField->setText(smb->share.value_or(QString()));
        m_smbUsernameField->setText(smb->username.value_or(QString()));
    } else if (const auto* webDAV = destination.as<WebDAVDestination>()) {
        m_webdavAddressField->setText(webDAV->address);
        m_webdavUsernameField->setText(webDAV->username.value_or(QString()));
        showWhenStored(webDAV->keychainAccount(), KeychainPasswords::webDAVService, m_webdavPasswordField);
    } else if (const auto* ftp = destination.as<FTPDestination>()) {
        m_ftpAddressField->setText(ftp->hostAndPort());
        m_ftpUsernameField->setText(ftp->username.value_or(QString()));
        m_ftpSecurityPopUp->setCurrentIndex(m_ftpSecurityPopUp->findData(int(ftp->security)));
        updateFTPHint();
        showWhenStored(ftp->keychainAccount(), KeychainPasswords::ftpService, m_ftpPasswordField);
    }
}

void ConnectToServerViewController::showWhenStored(const QString& account, const QString& service,
                                                   QLineEdit* field)
{
    const QPointer<QLineEdit> target(field);
    Jobs::run(
        this, [account, service] { return KeychainPasswords::read(account, service).has_value(); },
        [target](JobResult<bool>& result) {
            if (target && result.hasValue() && result.get())
                target->setPlaceholderText(savedPasswordPlaceholder.arg(keyringWord()));
        });
}

void ConnectToServerViewController::focusFirstField()
{
    QWidget* field = m_nameField;
    if (!m_editedServer) {
        switch (selectedKind()) {
        case 1:
            field = isKeyMode() ? m_accessKeyIDField : m_bucketField;
            break;
        case 2:
            field = m_smbServerField;
            break;
        case 3:
            field = m_webdavAddressField;
            break;
        case 4:
            field = m_ftpAddressField;
            break;
        default:
            field = m_serverField;
        }
    }
    field->setFocus(Qt::OtherFocusReason);
}

// MARK: Reading the form

void ConnectToServerViewController::showError(const QString& message)
{
    m_errorLabel->setText(message);
    m_errorLabel->show();
}

std::optional<SSHDestination> ConnectToServerViewController::sshDestinationFromForm()
{
    const QString host = m_serverField->currentText().trimmed();
    if (host.isEmpty() || host.startsWith(QLatin1Char('-'))) {
        showError(QStringLiteral("Enter a server name, address, or ~/.ssh/config alias."));
        return std::nullopt;
    }
    SSHDestination destination;
    destination.host = host;
    const QString portText = m_portField->text().trimmed();
    if (!portText.isEmpty()) {
        const auto port = wholeNumber(portText);
        if (!port || *port < 1 || *port > 65535) {
            showError(QStringLiteral("The port must be a number between 1 and 65535."));
            return std::nullopt;
        }
        destination.port = port;
    }
    destination.username = optionalText(m_usernameField->text());
    destination.identityFile = optionalText(m_identityFileField->text());
    return destination;
}

std::optional<std::pair<std::optional<QString>, std::optional<QString>>>
ConnectToServerViewController::regionAndEndpoint(S3Service service)
{
    const bool isR2 = service.value() == S3Service::Case::cloudflareR2;
    std::optional<QString> region =
        isR2 ? std::optional(QStringLiteral("auto")) : optionalText(m_regionField->text());
    const auto endpointText = optionalText(m_endpointField->text());
    if (service.endpointFollowsRegion()) {
        if (!region)
            region = service.defaultRegion();
        if (!region) {
            showError(QStringLiteral("Enter the region your %1 account is in, such as %2.")
                          .arg(service.displayName(), service.regionPlaceholder()));
            return std::nullopt;
        }
        return std::pair(region, service.endpoint(*region));
    }
    if (isR2 && !endpointText) {
        showError(QStringLiteral(
            "Enter your account’s S3 API address, from the R2 page in Cloudflare’s dashboard."));
        return std::nullopt;
    }
    if (service.value() == S3Service::Case::amazon)
        return std::pair(region, std::optional<QString>());
    return std::pair(region, endpointText);
}

std::optional<S3Destination> ConnectToServerViewController::s3DestinationFromForm()
{
    const auto regionEndpoint = regionAndEndpoint(selectedService());
    if (!regionEndpoint)
        return std::nullopt;
    S3Destination destination;
    const bool keyMode = isKeyMode();
    if (!keyMode)
        destination.profileName = m_accountPopUp->currentText();
    if (keyMode)
        destination.accessKeyID = optionalText(m_accessKeyIDField->text());
    destination.region = regionEndpoint->first;
    destination.endpoint = regionEndpoint->second;
    destination.bucket = optionalText(m_bucketField->text());
    return destination;
}

std::optional<SMBDestination> ConnectToServerViewController::smbDestinationFromForm()
{
    auto destination = SMBDestination::parse(m_smbServerField->text(), optionalText(m_shareField->text()),
                                             optionalText(m_smbUsernameField->text()));
    if (!destination)
        showError(
            QStringLiteral("Enter a server name, such as nas.local, an IP address, or an smb:// address."));
    return destination;
}

std::optional<WebDAVDestination> ConnectToServerViewController::webDAVDestinationFromForm()
{
    auto destination =
        WebDAVDestination::parse(m_webdavAddressField->text(), optionalText(m_webdavUsernameField->text()));
    if (!destination)
        showError(QStringLiteral(
            "Enter the server’s WebDAV address, such as cloud.example.com/remote.php/dav/files/you."));
    return destination;
}

std::optional<FTPDestination> ConnectToServerViewController::ftpDestinationFromForm()
{
    const int index = std::max(0, m_ftpSecurityPopUp->currentIndex());
    auto destination =
        FTPDestination::parse(m_ftpAddressField->text(), optionalText(m_ftpUsernameField->text()),
                              FTPSecurity(m_ftpSecurityPopUp->itemData(index).toInt()));
    if (!destination)
        showError(QStringLiteral("Enter the server’s address, such as ftp.example.com or nas.local:2121."));
    return destination;
}

SavedServer ConnectToServerViewController::makeSavedServer(const QUuid& id, const QString& name,
                                                           const ServerDestination& destination) const
{
    SavedServer server;
    server.id = id;
    server.name = name;
    server.destination = destination;
    server.icon = selectedIcon();
    const auto limit = [](const QComboBox* popUp) -> std::optional<qint64> {
        const qint64 tag = popUp->currentData().toLongLong();
        return tag >= 1 ? std::optional(tag) : std::nullopt;
    };
    server.downloadLimitInBytesPerSecond = limit(m_downloadLimitPopUp);
    server.uploadLimitInBytesPerSecond = limit(m_uploadLimitPopUp);
    try {
        server.webAddress = SavedServer::normalizedWebAddress(m_webAddressField->text());
    } catch (const Error&) {
        server.webAddress.reset();
    }
    if (destination.kind() != ServerKind::s3) {
        if (const auto folder = optionalText(m_webFolderField->text()))
            server.webFolderPath = ProviderPath::normalize(*folder);
    }
    return server;
}

// MARK: Saving an edited or duplicated server

std::optional<ConnectToServerViewController::SavePlan> ConnectToServerViewController::destinationForSaving()
{
    // A typed password is kept for the new account; otherwise the stored one moves there from oldAccount.
    const auto passwordWork = [](const QString& typed, const ServerPasswordStore& store,
                                 const QString& service, const QString& account, const QString& displayName,
                                 const std::optional<QString>& oldAccount) {
        return [=]() -> std::optional<QString> {
            if (!typed.isEmpty())
                store.save(typed, account, displayName);
            else if (oldAccount && *oldAccount != account) {
                if (const auto password = KeychainPasswords::read(*oldAccount, service))
                    store.save(*password, account, displayName);
            }
            return std::nullopt;
        };
    };
    const auto nothing = []() -> std::optional<QString> { return std::nullopt; };
    switch (selectedKind()) {
    case 1: {
        auto destination = s3DestinationFromForm();
        if (!destination)
            return std::nullopt;
        if (!isKeyMode())
            return SavePlan{*destination, nothing};
        if (!destination->accessKeyID) {
            showError(QStringLiteral("Enter the access key ID."));
            return std::nullopt;
        }
        const QString secret = m_secretAccessKeyField->text().trimmed();
        const QString keyID = *destination->accessKeyID;
        return SavePlan{
            *destination, [secret, keyID]() -> std::optional<QString> {
                if (!secret.isEmpty())
                    KeychainPasswords::saveS3Secret(secret, keyID);
                else if (!KeychainPasswords::readS3Secret(keyID))
                    return QStringLiteral("Enter the secret access key for %1.").arg(shortenedKeyID(keyID));
                return std::nullopt;
            }};
    }
    case 2: {
        auto destination = smbDestinationFromForm();
        return destination ? std::optional(SavePlan{*destination, nothing}) : std::nullopt;
    }
    case 3: {
        auto destination = webDAVDestinationFromForm();
        if (!destination)
            return std::nullopt;
        // The stored password moves with the server only while it goes to the same scheme, host and port, so
        // it is never sent to a host it was not given for.
        std::optional<QString> oldAccount;
        if (const auto* old = m_editedServer->destination.as<WebDAVDestination>()) {
            const QUrl before(old->address);
            const QUrl after(destination->address);
            if (before.scheme() == after.scheme() && before.host() == after.host() &&
                before.port() == after.port())
                oldAccount = old->keychainAccount();
        }
        return SavePlan{*destination,
                        passwordWork(m_webdavPasswordField->text(), ServerPasswordStore::webDAV(),
                                     KeychainPasswords::webDAVService, destination->keychainAccount(),
                                     destination->displayName(), oldAccount)};
    }
    case 4: {
        auto destination = ftpDestinationFromForm();
        if (!destination)
            return std::nullopt;
        std::optional<QString> oldAccount;
        if (const auto* old = m_editedServer->destination.as<FTPDestination>()) {
            if (old->host == destination->host && old->effectivePort() == destination->effectivePort()) {
                destination->trustedPublicKeySHA256 = old->trustedPublicKeySHA256;
                oldAccount = old->keychainAccount();
            }
        }
        return SavePlan{*destination,
                        passwordWork(m_ftpPasswordField->text(), ServerPasswordStore::ftp(),
                                     KeychainPasswords::ftpService, destination->keychainAccount(),
                                     destination->displayName(), oldAccount)};
    }
    default: {
        auto destination = sshDestinationFromForm();
        return destination ? std::optional(SavePlan{*destination, nothing}) : std::nullopt;
    }
    }
}

void ConnectToServerViewController::saveEditedServer()
{
    auto plan = destinationForSaving();
    if (!plan)
        return;
    const QString name = m_nameField->text().trimmed();
    const ServerDestination destination = plan->destination;
    // The keyring items first, off the main thread; then the saved server on it.
    m_isSaving = true;
    m_connectButton->setEnabled(false);
    Jobs::run(
        this, std::move(plan->keyringWork),
        [this, name, destination](JobResult<std::optional<QString>>& result) {
            m_isSaving = false;
            m_connectButton->setEnabled(true);
            if (result.hasValue() && result.get()) {
                showError(*result.get());
                return;
            }
            if (m_isDuplicating) {
                if (!SavedServerStore::shared().add(makeSavedServer(QUuid::createUuid(), name, destination),
                                                    m_editedServer->id)) {
                    showError(
                        QStringLiteral("A saved server already connects this way. Change the server, user, "
                                       "folder or bucket to save the copy."));
                    return;
                }
            } else {
                SavedServerStore::shared().update(makeSavedServer(m_editedServer->id, name, destination));
            }
            accept();
        });
}

// MARK: Connecting a new server

void ConnectToServerViewController::connectOrSave()
{
    if (m_connectTask || m_isSaving)
        return;
    try {
        (void)SavedServer::normalizedWebAddress(m_webAddressField->text());
    } catch (const Error&) {
        showError(QStringLiteral("The web address should look like https://files.example.com."));
        return;
    }
    if (m_editedServer) {
        saveEditedServer();
        return;
    }
    if (auto step = connectionStep())
        beginConnecting(std::move(*step));
}

std::optional<ConnectToServerViewController::Step> ConnectToServerViewController::connectionStep()
{
    const QPointer<QWidget> window(this);
    const auto name = optionalText(m_nameField->text());
    const bool keeps = m_addToSidebarCheckbox->isChecked();
    const auto questions = ServerConnector::services().questions;
    const auto withHome = [](FileSystemProviderPtr provider) {
        const QString home = provider->homePath();
        return ServerConnection{std::move(provider), home};
    };
    switch (selectedKind()) {
    case 1: {
        const bool keyMode = isKeyMode();
        const QString secret = keyMode ? m_secretAccessKeyField->text().trimmed() : QString();
        auto destination = s3DestinationFromForm();
        if (!destination)
            return std::nullopt;
        if (keyMode && (!destination->accessKeyID || secret.isEmpty())) {
            showError(QStringLiteral("Enter both the access key ID and the secret access key."));
            return std::nullopt;
        }
        const std::optional<QString> typed = keyMode ? std::optional(secret) : std::nullopt;
        return Step([=, destination = *destination] {
            auto connection =
                withHome(ServerConnector::connectS3WithSecret(destination, typed, name, window));
            checkCancelled();
            if (typed && destination.accessKeyID && keeps)
                KeychainPasswords::saveS3Secret(*typed, *destination.accessKeyID);
            return Outcome{connection, destination};
        });
    }
    case 2: {
        auto destination = smbDestinationFromForm();
        if (!destination)
            return std::nullopt;
        return Step([=, destination = *destination] {
            const QString path = SMBShareMounter::mount(destination, questions, window);
            return Outcome{{LocalFileSystemProvider::create(), path}, destination};
        });
    }
    case 3: {
        auto destination = webDAVDestinationFromForm();
        if (!destination)
            return std::nullopt;
        const QString typed = m_webdavPasswordField->text();
        const auto password = typed.isEmpty() ? std::nullopt : std::optional(typed);
        return Step([=, destination = *destination] {
            auto connection =
                withHome(PasswordLogin::connectWebDAV(destination, password, name, questions, window));
            checkCancelled();
            if (password && keeps)
                ServerPasswordStore::webDAV().save(*password, destination.keychainAccount(),
                                                   destination.displayName());
            return Outcome{connection, destination};
        });
    }
    case 4: {
        auto destination = ftpDestinationFromForm();
        if (!destination)
            return std::nullopt;
        const QString typed = m_ftpPasswordField->text();
        const auto password = typed.isEmpty() ? std::nullopt : std::optional(typed);
        return Step([=, destination = *destination] {
            auto login = PasswordLogin::connectFTP(destination, password, name, questions, window);
            checkCancelled();
            if (password && keeps)
                ServerPasswordStore::ftp().save(*password, login.destination.keychainAccount(),
                                                login.destination.displayName());
            return Outcome{withHome(login.provider), login.destination};
        });
    }
    default: {
        auto destination = sshDestinationFromForm();
        if (!destination)
            return std::nullopt;
        return Step([=, destination = *destination] {
            return Outcome{withHome(ServerConnector::connectSFTP(destination, window)), destination};
        });
    }
    }
}

void ConnectToServerViewController::beginConnecting(Step step)
{
    m_connectButton->setEnabled(false);
    m_kindControl->setEnabled(false);
    m_errorLabel->hide();
    m_progressIndicator->show();
    m_connectTask = Jobs::runOnThread(this, std::move(step),
                                      [this](JobResult<Outcome>& result) { connectionEnded(result); });
}

void ConnectToServerViewController::connectionEnded(JobResult<Outcome>& result)
{
    const bool cancelled = !m_connectTask || m_connectTask->isCancelled();
    m_connectTask.reset();
    m_connectButton->setEnabled(true);
    m_kindControl->setEnabled(true);
    m_progressIndicator->hide();
    if (!result.hasValue()) {
        if (!result.isCancelled() && !cancelled)
            showError(failureText(result.error()));
        return;
    }
    const Outcome& outcome = result.get();
    if (cancelled) {
        const auto provider = outcome.connection.provider;
        Jobs::run(
            qApp, [provider] { provider->disconnect(); }, [](JobResult<void>&) {});
        return;
    }
    if (outcome.destination.kind() != ServerKind::smb)
        ServerConnections::shared().add(outcome.connection.provider);
    if (m_addToSidebarCheckbox->isChecked())
        SavedServerStore::shared().addIfNew(
            makeSavedServer(QUuid::createUuid(), m_nameField->text(), outcome.destination));
    if (onConnect)
        onConnect(outcome.connection);
    accept();
}

void ConnectToServerViewController::cancel()
{
    reject();
}

void ConnectToServerViewController::reject()
{
    if (m_connectTask)
        m_connectTask->cancel();
    QDialog::reject();
}

} // namespace Pallesk
