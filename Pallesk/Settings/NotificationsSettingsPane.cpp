/*
 * Builds two group boxes over the settings model, one for desktop notifications and one for the
 * push service. User input goes to the model's setters, and the model's change signals lead back
 * to the show methods, which set the widgets from the model. Those updates must not count as
 * input, so they block signals or rely on signals that only the user's actions send. The push form
 * has a variable middle: the picker is row 0, the chosen service's fields follow from row 1, and
 * the Send and Test rows come last. m_fields lists those middle rows, so row numbers are worked
 * out from its size.
 */
#include "NotificationsSettingsPane.h"

#include "DesktopTransferNotifier.h"
#include "PlatformWords.h"
#include "SettingsModel.h"
#include "SymbolIcons.h"
#include "TransferJobTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Pallesk {

namespace {

constexpr int footerSpacing = 6;
constexpr int testRowSpacing = 8;
constexpr int statusSymbolSide = 14;
constexpr int failureLines = 3;

// The push services' web sites, as the hints name them.
constexpr const char* pushoverWebsiteHost = "pushover.net";

// The address needs its scheme: without one QUrl takes the text for a path, and the host comes
// back empty.
QString hostOf(const QString& address)
{
    return QUrl(address).host();
}

QLabel* secondaryLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, statusTintColor(StatusTint::secondaryLabel, palette));
    label->setPalette(palette);
    return label;
}

void setTextColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The text below the push section. linkHost is a bare host without a scheme, or empty when there
// is nothing to link to; showService then hides the link.
struct Footer {
    QString hint;
    QString linkHost;
};

// No service means that the picker is on Off. The webhook case leaves the switch for the last
// return, which also covers a value outside the listed cases.
Footer footerFor(std::optional<PushService> service)
{
    const PushEndpoints published;
    if (!service) {
        return {
            QStringLiteral("Send transfer notifications to your phone or a chat too, handy for big uploads "
                           "and transfers scheduled overnight."),
            {}};
    }
    switch (*service) {
    case PushService::vozz: {
        const QString host = QString::fromLatin1(PushServices::vozzWebsiteHost);
        return {QStringLiteral("Create an app at ") + host +
                    QStringLiteral(" and paste its token. Failures arrive at high priority."),
                host};
    }
    case PushService::pushover: {
        const QString host = QString::fromLatin1(pushoverWebsiteHost);
        return {
            QStringLiteral("Create an application at ") + host +
                QStringLiteral(" for its API token. Your user key is on your Pushover dashboard. Failures "
                               "arrive at high priority."),
            host};
    }
    case PushService::ntfy: {
        const QString host = hostOf(published.ntfyPublicServer);
        return {
            QStringLiteral("Subscribe to the same topic in the ntfy app. On ") + host +
                QString::fromUtf8(" anyone who knows a topic can read it, so pick one that’s hard to guess."),
            host};
    }
    case PushService::webhook:
        break;
    }
    return {
        QStringLiteral("Slack and Discord webhooks get a formatted message. Any other address gets JSON with "
                       "title, message, text and failed."),
        {}};
}

} // namespace

// The sections are built first, since the connections and show methods use their widgets. The
// closing calls then bring the widgets to the model's present state; showService also runs
// showCredentials and showTestState, so these need no call here.
NotificationsSettingsPane::NotificationsSettingsPane(SettingsModel& model, QWidget* parent)
    : QWidget(parent), model(model),
      openNotificationSettings([] { DesktopTransferNotifier::openNotificationSettings(); })
{
    auto* page = new QVBoxLayout(this);
    buildDesktopSection(page);
    buildPushSection(page);
    page->addStretch(1);

    connect(&model, &SettingsModel::notifiesAboutTransfersChanged, this, [this] {
        // Without the blocker, setChecked would send toggled and write the value straight back to
        // the model.
        const QSignalBlocker blocker(m_notifyToggle);
        // Plain “model” would name the constructor's parameter, which the lambda does not capture;
        // this-> reaches the member.
        m_notifyToggle->setChecked(this->model.notifiesAboutTransfers());
        showWarning();
    });
    connect(&model, &SettingsModel::areNotificationsBlockedChanged, this,
            &NotificationsSettingsPane::showWarning);
    connect(&model, &SettingsModel::pushServiceChanged, this, &NotificationsSettingsPane::showService);
    connect(&model, &SettingsModel::pushesFinishedTransfersChanged, this, [this] {
        const QSignalBlocker blocker(m_sendPicker);
        m_sendPicker->setCurrentIndex(this->model.pushesFinishedTransfers() ? 1 : 0);
    });
    connect(&model, &SettingsModel::pushCredentialsChanged, this,
            &NotificationsSettingsPane::showCredentials);
    connect(&model, &SettingsModel::credentialsLoaded, this, &NotificationsSettingsPane::showCredentials);
    connect(&model, &SettingsModel::testPushStateChanged, this, &NotificationsSettingsPane::showTestState);

    m_notifyToggle->setChecked(model.notifiesAboutTransfers());
    m_sendPicker->setCurrentIndex(model.pushesFinishedTransfers() ? 1 : 0);
    showWarning();
    showService();
}

void NotificationsSettingsPane::buildDesktopSection(QLayout* page)
{
    auto* section = new QGroupBox(PlatformWords::thisComputer(), this);
    auto* stack = new QVBoxLayout(section);
    m_notifyToggle = new QCheckBox(QStringLiteral("Notify when a transfer finishes or fails"), section);
    connect(m_notifyToggle, &QCheckBox::toggled, this,
            [this](bool on) { model.setNotifiesAboutTransfers(on); });
    stack->addWidget(m_notifyToggle);

    auto* footer = new QVBoxLayout;
    footer->setSpacing(footerSpacing);
    footer->addWidget(
        secondaryLabel(QStringLiteral("For transfers that take more than a few seconds, and every "
                                      "one that fails. While Pallesk is in front, they go quietly "
                                      "to ") +
                           PlatformWords::notificationCenter() + QLatin1Char('.'),
                       section));
    // The warning and its button sit in one widget, so showWarning hides or shows them together.
    m_warningRow = new QWidget(section);
    auto* warning = new QHBoxLayout(m_warningRow);
    warning->setContentsMargins(0, 0, 0, 0);
    m_blockedWarning = secondaryLabel(PlatformWords::notificationsUnavailable(), m_warningRow);
    warning->addWidget(m_blockedWarning, 1);
    m_settingsButton = new QPushButton(QString::fromUtf8("Open Notification Settings…"), m_warningRow);
    m_settingsButton->setFlat(true);
    m_settingsButton->setCursor(Qt::PointingHandCursor);
    QPalette linkPalette = m_settingsButton->palette();
    linkPalette.setColor(QPalette::ButtonText, linkPalette.color(QPalette::Link));
    m_settingsButton->setPalette(linkPalette);
    // Decided once, when the page is built. Where there is no such command the warning can still
    // appear, without the button.
    m_settingsButton->setVisible(DesktopTransferNotifier::notificationSettingsCommand().has_value());
    connect(m_settingsButton, &QPushButton::clicked, this, [this] {
        if (openNotificationSettings)
            openNotificationSettings();
    });
    warning->addWidget(m_settingsButton);
    footer->addWidget(m_warningRow);
    stack->addLayout(footer);
    page->addWidget(section);
}

void NotificationsSettingsPane::buildPushSection(QLayout* page)
{
    auto* section = new QGroupBox(QStringLiteral("Push Notifications"), this);
    auto* stack = new QVBoxLayout(section);
    m_pushForm = new QFormLayout;
    stack->addLayout(m_pushForm);

    m_servicePicker = new QComboBox(section);
    m_servicePicker->addItem(QStringLiteral("Off"));
    // The separator takes an index of its own, so Off is 0 and the services start at 2. That is
    // why the code goes by each item's data and not by its position.
    m_servicePicker->insertSeparator(1);
    for (const auto service : PushServices::all())
        m_servicePicker->addItem(PushServices::title(service), int(service));
    // activated is sent when the user chooses an item, not when code sets the index. Off carries
    // no data, so its invalid variant becomes no service.
    connect(m_servicePicker, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_servicePicker->itemData(index);
        model.setPushService(data.isValid() ? std::optional(PushService(data.toInt())) : std::nullopt);
    });
    m_pushForm->addRow(QStringLiteral("Push with"), m_servicePicker);

    m_sendPicker = new QComboBox(section);
    m_sendPicker->addItem(QStringLiteral("Failures only"));
    m_sendPicker->addItem(QStringLiteral("Failures and transfers over a minute"));
    connect(m_sendPicker, &QComboBox::activated, this,
            [this](int index) { model.setPushesFinishedTransfers(index == 1); });
    m_pushForm->addRow(QStringLiteral("Send"), m_sendPicker);

    m_testRow = new QWidget(section);
    auto* test = new QHBoxLayout(m_testRow);
    test->setContentsMargins(0, 0, 0, 0);
    test->setSpacing(testRowSpacing);
    m_sendingIndicator = new QProgressBar(m_testRow);
    // An empty range makes the bar a busy indicator, with no measure of progress.
    m_sendingIndicator->setRange(0, 0);
    m_sendingIndicator->setTextVisible(false);
    m_sendingIndicator->setFixedSize(48, 10);
    test->addWidget(m_sendingIndicator, 0, Qt::AlignVCenter);
    m_testSymbol = new QLabel(m_testRow);
    test->addWidget(m_testSymbol, 0, Qt::AlignVCenter);
    m_testStatusLabel = new QLabel(m_testRow);
    m_testStatusLabel->setTextFormat(Qt::PlainText);
    m_testStatusLabel->setWordWrap(true);
    // Lets the user select a failure message and copy it.
    m_testStatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Caps a long failure message at three lines plus two pixels: with a line spacing of 16 the
    // label grows to 50 pixels at most.
    m_testStatusLabel->setMaximumHeight(m_testStatusLabel->fontMetrics().lineSpacing() * failureLines + 2);
    test->addWidget(m_testStatusLabel, 1, Qt::AlignVCenter);
    m_sendTestButton = new QPushButton(QStringLiteral("Send Test"), m_testRow);
    connect(m_sendTestButton, &QPushButton::clicked, this, [this] { model.sendTestPush(); });
    test->addWidget(m_sendTestButton, 0, Qt::AlignVCenter);
    m_pushForm->addRow(QStringLiteral("Test"), m_testRow);

    auto* footer = new QVBoxLayout;
    footer->setSpacing(footerSpacing);
    m_footerHint = secondaryLabel(QString(), section);
    footer->addWidget(m_footerHint);
    m_footerLink = new QLabel(section);
    m_footerLink->setTextFormat(Qt::RichText);
    m_footerLink->setOpenExternalLinks(true);
    footer->addWidget(m_footerLink);
    stack->addLayout(footer);
    page->addWidget(section);
}

// A block matters only while the user wants notifications, so both conditions must hold. Each has
// its own change signal, and both signals lead here.
void NotificationsSettingsPane::showWarning()
{
    m_warningRow->setVisible(model.notifiesAboutTransfers() && model.areNotificationsBlocked());
}

// Fits the push section to the chosen service: the picker, the fields, the Send and Test rows and
// the footer. It runs on a change of service and not on a change of credentials, because remaking
// the fields would take away the one being typed into.
void NotificationsSettingsPane::showService()
{
    const auto service = model.pushService();
    {
        const QSignalBlocker blocker(m_servicePicker);
        // Finds the service by its stored number, the same cast that was used when the items were
        // added.
        m_servicePicker->setCurrentIndex(service ? m_servicePicker->findData(int(*service)) : 0);
    }
    // The previous service's fields go; the new one's come after the picker.
    for (qsizetype index = 0; index < m_fields.size(); ++index)
        m_pushForm->removeRow(1);
    // removeRow has deleted the fields, so their pointers must go before addField, which also
    // counts this list to place the next row. Row 1 was right each time, as the rows below move up
    // after each removal.
    m_fields.clear();
    if (service) {
        const PushEndpoints published;
        switch (*service) {
        case PushService::vozz:
            addField(QStringLiteral("App token"), {}, true, &PushCredentials::token);
            break;
        case PushService::pushover:
            addField(QStringLiteral("API token"), {}, true, &PushCredentials::token);
            addField(QStringLiteral("User key"), {}, false, &PushCredentials::userKey);
            break;
        case PushService::ntfy:
            addField(QStringLiteral("Server"),
                     QStringLiteral("https://") + hostOf(published.ntfyPublicServer), false,
                     &PushCredentials::server);
            addField(QStringLiteral("Topic"), {}, false, &PushCredentials::topic);
            addField(QStringLiteral("Access token"), QStringLiteral("Optional"), true,
                     &PushCredentials::token);
            break;
        case PushService::webhook:
            addField(QStringLiteral("Address"),
                     QStringLiteral("https://") + published.slackHost + QString::fromUtf8("/services/…"),
                     false, &PushCredentials::webhookURL);
            break;
        }
    }
    // Send follows the fields and Test follows Send. Pushover has two fields in rows 1 and 2, so
    // Send is row 3 and Test row 4; with Off they are rows 1 and 2, and both are hidden.
    const int sendRow = 1 + int(m_fields.size());
    m_pushForm->setRowVisible(sendRow, service.has_value());
    m_pushForm->setRowVisible(sendRow + 1, service.has_value());

    const auto footer = footerFor(service);
    m_footerHint->setText(footer.hint);
    m_footerLink->setVisible(!footer.linkHost.isEmpty());
    // The host serves as both address and text of the link, and is escaped because the label reads
    // it as rich text.
    m_footerLink->setText(
        QStringLiteral("<a href=\"https://%1\">%1</a>").arg(footer.linkHost.toHtmlEscaped()));
    // The new fields are still empty and enabled; this fills them in and disables them if the
    // credentials have not been loaded.
    showCredentials();
    showTestState();
}

// Adds a row after the fields already there. The member pointer says which credential the field
// edits, so one handler serves every service, and showCredentials uses the same pointer to read
// the value back. A secure field hides what is typed.
void NotificationsSettingsPane::addField(const QString& label, const QString& placeholder, bool secure,
                                         QString PushCredentials::*binding)
{
    auto* field = new QLineEdit(this);
    field->setPlaceholderText(placeholder);
    field->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
    // textEdited is sent for the user's edits but not for setText, so filling a field from the
    // model does not write to it.
    connect(field, &QLineEdit::textEdited, this, [this, binding](const QString& text) {
        // Changes one member of a copy and stores the whole, so the credentials that have no field
        // on the page keep their values.
        PushCredentials credentials = model.pushCredentials();
        credentials.*binding = text;
        model.setPushCredentials(credentials);
    });
    const int row = 1 + int(m_fields.size());
    m_pushForm->insertRow(row, label, field);
    // Shown now rather than on the layout's next turn, so that the row counts as visible at once.
    m_pushForm->setRowVisible(row, true);
    m_fields.append({field, binding});
}

void NotificationsSettingsPane::showCredentials()
{
    const auto& credentials = model.pushCredentials();
    for (const auto& [field, binding] : std::as_const(m_fields)) {
        // setText moves the cursor to the end and clears the undo history. While the user types,
        // the model's signal brings back the text the field already has, and skipping it leaves
        // the cursor in place.
        if (field->text() != credentials.*binding)
            field->setText(credentials.*binding);
        // An edit stores a copy of all credentials, so fields stay disabled until there are loaded
        // ones to copy.
        field->setEnabled(model.hasLoadedCredentials());
    }
    // The Send Test button depends on loaded credentials too.
    showTestState();
}

// The bar shows while a test is being sent, and the symbol and text once it was sent or failed; in
// any other state all three are hidden.
void NotificationsSettingsPane::showTestState()
{
    const auto& state = model.testPushState();
    using Kind = TestPushState::Kind;
    m_sendingIndicator->setVisible(state.kind() == Kind::sending);
    // Disabled during sending, so that a second click cannot start another test before the first
    // has ended.
    m_sendTestButton->setEnabled(state.kind() != Kind::sending && model.hasLoadedCredentials());
    const bool shown = state.kind() == Kind::sent || state.kind() == Kind::failed;
    m_testSymbol->setVisible(shown);
    m_testStatusLabel->setVisible(shown);
    if (!shown) {
        // Clears the text as well as hiding it, so that an old result cannot be read from the
        // label.
        m_testStatusLabel->clear();
        return;
    }
    const bool sent = state.kind() == Kind::sent;
    const QColor color = statusTintColor(sent ? StatusTint::green : StatusTint::red, palette());
    const QString symbol =
        sent ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.triangle.fill");
    m_testSymbol->setPixmap(
        SymbolIcons::tintedIcon(symbol, color, statusSymbolSide).pixmap(statusSymbolSide));
    m_testStatusLabel->setText(sent ? QStringLiteral("Sent") : state.message());
    setTextColor(m_testStatusLabel, color);
}

// Compares the whole label, case included, and looks only at the service's own fields: “Send”
// gives null although the form has such a row. The pointer is good until showService next remakes
// the fields.
QLineEdit* NotificationsSettingsPane::field(const QString& label) const
{
    for (const auto& [field, binding] : m_fields) {
        auto* shownLabel = qobject_cast<QLabel*>(m_pushForm->labelForField(field));
        if (shownLabel && shownLabel->text() == label)
            return field;
    }
    return nullptr;
}

QStringList NotificationsSettingsPane::pushRowLabels() const
{
    QStringList labels;
    for (int row = 0; row < m_pushForm->rowCount(); ++row) {
        auto* item = m_pushForm->itemAt(row, QFormLayout::LabelRole);
        auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
        // Send and Test stay in the form while hidden, so visibility is checked too. Off gives
        // “Push with” alone; Pushover gives “Push with”, “API token”, “User key”, “Send”, “Test”.
        if (label && m_pushForm->isRowVisible(row))
            labels.append(label->text());
    }
    return labels;
}

} // namespace Pallesk
