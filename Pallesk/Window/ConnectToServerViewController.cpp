/*
 * Builds and runs the sheet that connects to a new server, or edits or duplicates a saved one. One
 * form for each server kind sits above a shared grid of name, icon, limits and web settings, and
 * the selected tab decides which form and rows show. Connect or Save first checks the web address;
 * a new server is then connected through a cancellable task and stored only after success, while
 * an edited or duplicated one runs its keyring work and then changes the store without connecting.
 * Whether m_editedServer is set chooses between these paths, so it must be set before fillForm
 * runs.
 */
#include "ConnectToServerViewController.h"

#include "AdjustableStreams.h"

#include "Defaults.h"
#include "Error.h"
#include "ProviderPath.h"
#include "SavedServerStore.h"
#include "ServerConnector.h"
#include "SymbolIcons.h"
#include "TransferJobTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace Pallesk {

using namespace ServerFormFields;

namespace {

// A circle of the colour, inset by one point, on a 12-point square.
QIcon swatch(const QColor& color)
{
    // The pixmap is allocated in device pixels and then tagged with the ratio, so the painter
    // below works in points: at a ratio of 2 it holds 24 by 24 pixels, while the circle is still
    // drawn as 10 by 10 at (1, 1).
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
    // The accent colour gets a title of its own; other titles are the raw value with its first
    // letter raised, so a raw value "teal" would read "Teal".
    if (color == ServerIcon::Color::accent)
        return QStringLiteral("Accent Color");
    const QString raw = ServerIcon::rawValue(color);
    return raw.left(1).toUpper() + raw.mid(1);
}

// An error's description, then its recovery suggestion after a space.
QString failureText(const std::exception_ptr& error)
{
    // An exception_ptr shows its type only when rethrown. An Error can add its recovery
    // suggestion; anything else falls through to the general description, so no exception leaves
    // this function.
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

ConnectToServerViewController::ConnectToServerViewController(std::optional<SavedServer> editedServer,
                                                             QWidget* window, Services services)
    : QDialog(window ? window->window() : nullptr), m_services(std::move(services)),
      m_editedServer(std::move(editedServer))
{
    // The sheet deletes itself when it closes, so it must be created with new, and a caller must
    // not keep a plain pointer to it past that point.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Connect to Server"));
    // The order matters: layOut makes one tab per entry in m_tabs and places m_commonGrid, so both
    // builders have to run before it, and the form can be filled only once the widgets exist.
    buildKindForms();
    buildCommonControls();
    layOut();
    if (m_editedServer) {
        fillForm(*m_editedServer);
    } else {
        // The stored number is a kind's order(), not a tab index, so it is looked up among the
        // tabs. With nothing stored 0 is looked up, and a number that matches no tab selects the
        // first one.
        const qint64 stored = Defaults::standard().integer(kindDefaultsKey).value_or(0);
        int selected = 0;
        for (int index = 0; index < m_tabs.size(); ++index) {
            if (m_tabs[index].kind->order() == stored)
                selected = index;
        }
        m_kindControl->setCurrentIndex(selected);
        // The tab bar's signal is not connected yet, so the rows and forms have to be brought in
        // line with the selected tab by hand.
        updateForKind();
    }
    // Only the user's choices from here on.
    connect(m_kindControl, &QTabBar::currentChanged, this, &ConnectToServerViewController::kindChanged);
}

ConnectToServerViewController* ConnectToServerViewController::duplicating(const SavedServer& server,
                                                                          QWidget* window, Services services)
{
    // Constructed as if for a new server, because the flag has to be set before fillForm picks the
    // title and the name. The tab signal is already connected here, so fillForm can trigger
    // kindChanged; with m_editedServer set first, that leaves the remembered kind untouched.
    auto* sheet = new ConnectToServerViewController(std::nullopt, window, std::move(services));
    sheet->m_editedServer = server;
    sheet->m_isDuplicating = true;
    sheet->fillForm(server);
    return sheet;
}

ConnectToServerViewController::~ConnectToServerViewController()
{
    // Covers a sheet destroyed without passing through reject(), for example together with its
    // parent window.
    if (m_connectTask)
        m_connectTask->cancel();
}

void ConnectToServerViewController::present()
{
    // With a parent only that window is blocked, otherwise the whole application. Modality must be
    // set before show(), since changing it on a visible window has no effect. The call returns at
    // once; results arrive through onConnect.
    setWindowModality(parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    show();
    focusFirstField();
}

const QList<std::pair<QString, QString>>& ConnectToServerViewController::iconChoices()
{
    // The position in this list is part of the icon pop-up's index arithmetic: entry n sits at
    // pop-up index n + 2. The 18 entries fill indexes 2 to 19, the bounds written out in
    // iconChanged and selectedIcon, so adding or removing an entry means changing those too.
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
    // Bytes per second. selectLimit adds a saved value that is not listed here to the pop-up, so
    // changing this list does not lose limits that are already stored.
    static const QList<qint64> choices{128000,  256000,   512000,   1000000,  2000000,
                                       5000000, 10000000, 25000000, 50000000, 100000000};
    return choices;
}

std::optional<QString> ConnectToServerViewController::optionalText(const QString& text)
{
    return ServerFormFields::optionalText(text);
}

// MARK: Building the view

void ConnectToServerViewController::buildKindForms()
{
    for (const auto& kind : SavedServerKinds::all()) {
        auto* form = kind->makeForm(this, m_services);
        form->setObjectName(kind->key() + QStringLiteral("Form"));
        // Connected after makeForm has returned, so signals sent while a form builds itself do not
        // arrive here. m_errorLabel is created later, in buildCommonControls; no form may emit
        // choiceChanged before then.
        connect(form, &ServerForm::choiceChanged, this, [this] { m_errorLabel->hide(); });
        m_tabs.append({kind, form});
    }
}

void ConnectToServerViewController::buildCommonControls()
{
    m_iconPopUp = popUp(QStringLiteral("iconPopUp"), 146);
    m_iconPopUp->setAccessibleName(QStringLiteral("Icon"));
    m_iconPopUp->addItem(QStringLiteral("Type Badge"));
    // The separator takes up index 1, which is why the symbols start at 2 and index 0 stands for
    // no icon of its own.
    m_iconPopUp->insertSeparator(1);
    for (const auto& [symbol, title] : iconChoices())
        m_iconPopUp->addItem(SymbolIcons::icon(symbol), title);
    m_iconColorPopUp = popUp(QStringLiteral("iconColorPopUp"), 146);
    m_iconColorPopUp->setAccessibleName(QStringLiteral("Icon color"));
    // Filled in the order of allColors(), because fillForm and selectedIcon translate between
    // colour and pop-up index by position alone.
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
        // The item data carries the limit that is read back when saving. 0 means no limit and
        // becomes an empty optional in makeSavedServer.
        limits->addItem(QStringLiteral("No Limit"), qint64(0));
        limits->insertSeparator(1);
        for (const qint64 limit : speedLimitChoices())
            limits->addItem(formatBytesPerSecond(double(limit)), limit);
    }
    m_transfersAtOncePopUp = popUp(QStringLiteral("transfersAtOncePopUp"), 140);
    m_transfersAtOncePopUp->setAccessibleName(QStringLiteral("Files at once"));
    for (const int count : {1, 2, 3, 4, 6, 8, 12, 16})
        m_transfersAtOncePopUp->addItem(QString::number(count), count);
    m_transfersAtOncePopUp->setCurrentIndex(
        m_transfersAtOncePopUp->findData(int(AdjustableStreams::defaultStreams)));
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
    // Plain text keeps characters such as < in a failure message from being taken as markup.
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setFixedWidth(fieldWidth);
    QPalette red = m_errorLabel->palette();
    red.setColor(QPalette::WindowText, QColor(255, 59, 48));
    m_errorLabel->setPalette(red);
    m_errorLabel->hide();
    QList<Row> rows;
    auto* commonGrid = makeGrid({{QStringLiteral("Name:"), m_nameField},
                                 {QStringLiteral("Icon:"), iconPair},
                                 {QStringLiteral("Download limit:"), m_downloadLimitPopUp},
                                 {QStringLiteral("Upload limit:"), m_uploadLimitPopUp},
                                 {QString(), m_speedLimitHintLabel},
                                 {QStringLiteral("Files at once:"), m_transfersAtOncePopUp},
                                 {QStringLiteral("Web address:"), m_webAddressField},
                                 {QStringLiteral("Web folder:"), m_webFolderField},
                                 {QString(), m_webAddressHintLabel},
                                 {QString(), m_addToSidebarCheckbox},
                                 {QString(), m_errorLabel}},
                                &rows);
    // Filled by position: the rows come back in the order passed to makeGrid, and that order has
    // to match the fields of m_rows. A new row must go in at the same place in both, or
    // updateForKind would hide the wrong ones.
    m_rows = {rows[0], rows[1], rows[2], rows[3], rows[4], rows[5],
              rows[6], rows[7], rows[8], rows[9], rows[10]};
    commonGrid->setObjectName(QStringLiteral("commonGrid"));
    m_commonGrid = commonGrid;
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
    for (const auto& tab : m_tabs)
        m_kindControl->addTab(tab.kind->displayName());
    // The tabs share the bar's fixed width of 380 between them, whatever the number of kinds.
    m_kindControl->setExpanding(true);
    m_kindControl->setDrawBase(false);
    m_kindControl->setFixedWidth(380);

    m_progressIndicator = new QProgressBar;
    m_progressIndicator->setObjectName(QStringLiteral("progressIndicator"));
    // An empty range makes the bar show a running busy indicator, as the connection reports no
    // progress here.
    m_progressIndicator->setRange(0, 0);
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setFixedSize(48, 12);
    m_progressIndicator->hide();
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"));
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // In a dialog a focused auto-default button takes over the Return key. Turning this off keeps
    // Return on Connect even while Cancel has the focus.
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
    // All forms are stacked in the same layout and only the selected one is visible, so the others
    // take no space. Each form must already have a layout of its own when it gets here.
    for (const auto& tab : m_tabs) {
        tab.form->layout()->setContentsMargins(0, 0, 0, 8);
        stack->addWidget(tab.form, 0, Qt::AlignHCenter);
    }
    stack->addWidget(m_commonGrid, 0, Qt::AlignHCenter);
    stack->addSpacing(16);
    stack->addWidget(buttons, 0, Qt::AlignHCenter);
    // Ties the dialog's size to its content, so it grows and shrinks when switching kinds or
    // showing an error changes the visible rows, and the user cannot resize it.
    stack->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(466);
}

// MARK: Reacting to the user

const ConnectToServerViewController::KindTab& ConnectToServerViewController::selectedTab() const
{
    // Falls back to the first tab when the bar has no valid selection. The reference points into
    // m_tabs, which must hold at least one kind and is not changed after buildKindForms.
    const int index = m_kindControl->currentIndex();
    return m_tabs[index >= 0 && index < m_tabs.size() ? index : 0];
}

void ConnectToServerViewController::kindChanged()
{
    // Only a choice made for a new server is remembered for the next sheet. Editing or duplicating
    // switches tabs to match the saved server, which says nothing about the user's preference.
    if (!m_editedServer)
        Defaults::standard().setInteger(kindDefaultsKey, selectedTab().kind->order());
    m_errorLabel->hide();
    updateForKind();
    focusFirstField();
}

void ConnectToServerViewController::updateForKind()
{
    // Safe to repeat, as it derives everything from the selected tab. The web folder row needs
    // both the web settings and a form that has a web folder. The form's kindChosen() comes last,
    // once its visibility and the shared rows are settled.
    const KindTab& selected = selectedTab();
    for (const auto& tab : m_tabs)
        tab.form->setVisible(tab.form == selected.form);
    const bool limitsAndWeb = selected.form->hasSpeedLimitsAndWebAddress();
    for (const auto* row : {&m_rows.downloadLimit, &m_rows.uploadLimit, &m_rows.speedLimitHint,
                            &m_rows.transfersAtOnce, &m_rows.webAddress, &m_rows.webAddressHint})
        row->setVisible(limitsAndWeb);
    m_rows.webFolder.setVisible(limitsAndWeb && selected.form->hasWebFolder());
    m_webAddressHintLabel->setText(selected.form->webAddressHint());
    m_nameField->setPlaceholderText(selected.form->namePlaceholder());
    // Index 0 is the "Type Badge" entry, so its picture has to change with the kind.
    m_iconPopUp->setItemIcon(0, QIcon(ServerIcon::kindBadgeImage(selected.kind->key(), 14)));
    selected.form->kindChosen();
}

void ConnectToServerViewController::iconChanged()
{
    const int index = m_iconPopUp->currentIndex();
    // A colour applies only to a chosen symbol; the type badge at index 0 leaves the colour pop-up
    // disabled.
    m_iconColorPopUp->setEnabled(index >= 2 && index <= 19);
}

std::optional<ServerIcon> ConnectToServerViewController::selectedIcon() const
{
    const int index = m_iconPopUp->currentIndex();
    // No symbol chosen means no stored icon. Otherwise the index is shifted by the two leading
    // entries: index 4 gives iconChoices()[2], the cloud. A missing colour selection becomes the
    // accent colour.
    if (index < 2 || index > 19)
        return std::nullopt;
    const int colorIndex = m_iconColorPopUp->currentIndex();
    const auto& colors = ServerIcon::allColors();
    return ServerIcon{iconChoices()[index - 2].first, colorIndex >= 0 && colorIndex < colors.size()
                                                          ? colors[colorIndex]
                                                          : ServerIcon::Color::accent};
}

void ConnectToServerViewController::selectLimit(std::optional<qint64> limit, QComboBox* popUp)
{
    if (limit && *limit > 0) {
        // A saved limit outside the standard choices is appended so that it can be selected and
        // survives saving. For example 3000000 is not found, goes in at index 12 after the ten
        // choices, and is then selected. An empty, zero or negative limit selects "No Limit".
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
    m_rows.addToSidebar.setVisible(false);
    m_connectButton->setText(QStringLiteral("Save"));
    // A copy starts from the display name, while editing shows the name exactly as stored, so that
    // saving without changes does not turn a display name into a stored one.
    m_nameField->setText(m_isDuplicating ? name + QStringLiteral(" copy") : server.name);
    int iconIndex = 0;
    if (server.icon) {
        // A symbol that is not among the choices leaves iconIndex at 0, and the sheet shows the
        // type badge.
        for (int index = 0; index < iconChoices().size(); ++index) {
            if (iconChoices()[index].first == server.icon->symbolName)
                iconIndex = index + 2;
        }
    }
    m_iconPopUp->setCurrentIndex(iconIndex);
    m_iconColorPopUp->setCurrentIndex(server.icon ? int(ServerIcon::allColors().indexOf(server.icon->color))
                                                  : 0);
    // The combo box sends no signal when its index stays the same, so the colour pop-up's state is
    // set explicitly.
    iconChanged();
    selectLimit(server.downloadLimitInBytesPerSecond, m_downloadLimitPopUp);
    selectLimit(server.uploadLimitInBytesPerSecond, m_uploadLimitPopUp);
    // findData gives -1 for a count that is not listed; the maximum turns this into the first
    // entry, so the pop-up is never left without a selection.
    m_transfersAtOncePopUp->setCurrentIndex(
        std::max(0, m_transfersAtOncePopUp->findData(server.effectiveSimultaneousTransfers())));
    m_webAddressField->setText(server.webAddress.value_or(QString()));
    m_webFolderField->setText(server.webFolderPath.value_or(QString()));
    for (int index = 0; index < m_tabs.size(); ++index) {
        // The tab whose key equals the destination's kind is selected and its form filled; the
        // other forms keep their initial content. Called from the constructor, the tab change
        // sends nothing to kindChanged, hence updateForKind() after the loop.
        if (m_tabs[index].kind->key() == server.destination.kind()) {
            m_kindControl->setCurrentIndex(index);
            m_tabs[index].form->fill(server.destination);
        }
    }
    updateForKind();
}

void ConnectToServerViewController::focusFirstField()
{
    if (m_editedServer)
        m_nameField->setFocus(Qt::OtherFocusReason);
    else
        selectedTab().form->focusFirstField();
}

// MARK: Reading the form

void ConnectToServerViewController::showError(const QString& message)
{
    m_errorLabel->setText(message);
    m_errorLabel->show();
}

SavedServer ConnectToServerViewController::makeSavedServer(const QUuid& id, const QString& name,
                                                           const ServerDestination& destination) const
{
    SavedServer server;
    server.id = id;
    server.name = name;
    server.destination = destination;
    server.icon = selectedIcon();
    // Any entry without a positive number, such as "No Limit" with its 0, gives an empty optional.
    const auto limit = [](const QComboBox* popUp) -> std::optional<qint64> {
        const qint64 tag = popUp->currentData().toLongLong();
        return tag >= 1 ? std::optional(tag) : std::nullopt;
    };
    server.downloadLimitInBytesPerSecond = limit(m_downloadLimitPopUp);
    server.uploadLimitInBytesPerSecond = limit(m_uploadLimitPopUp);
    // The default count is not stored, so it follows the program's default.
    if (const int count = m_transfersAtOncePopUp->currentData().toInt();
        count != int(AdjustableStreams::defaultStreams))
        server.simultaneousTransfers = count;
    // An invalid address is dropped here without a message. connectOrSave has already reported it
    // to the user by then, so the check there must stay ahead of the calls that lead here.
    try {
        server.webAddress = SavedServer::normalizedWebAddress(m_webAddressField->text());
    } catch (const Error&) {
        server.webAddress.reset();
    }
    if (selectedTab().form->hasWebFolder()) {
        if (const auto folder = optionalText(m_webFolderField->text()))
            server.webFolderPath = ProviderPath::normalize(*folder);
    }
    return server;
}

// MARK: Saving an edited or duplicated server

void ConnectToServerViewController::saveEditedServer()
{
    std::optional<ServerFormSave> plan;
    try {
        plan = selectedTab().form->saving(m_editedServer->destination);
    } catch (const ServerFormProblem& problem) {
        showError(problem.description());
        return;
    }
    const QString name = m_nameField->text().trimmed();
    // Copied out of the plan because the lambda outlives this function and the plan's keyring work
    // is moved into the job below.
    const ServerDestination destination = plan->destination;
    // The keyring items first, off the main thread; then the saved server on it.
    m_isSaving = true;
    // Together with m_isSaving this prevents a second save from starting while the keyring work
    // runs; both are undone when the job ends.
    m_connectButton->setEnabled(false);
    Jobs::run(
        this, std::move(plan->keyringWork),
        [this, name, destination](JobResult<std::optional<QString>>& result) {
            m_isSaving = false;
            m_connectButton->setEnabled(true);
            // A text returned by the keyring work is a message for the user: the sheet stays open
            // and the saved server is not touched.
            if (result.hasValue() && result.get()) {
                showError(*result.get());
                return;
            }
            // A copy gets a new id and is passed along with the id of the server it came from. If
            // the store refuses it, the sheet stays open for changes. An edit keeps its id, so it
            // replaces the existing entry.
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
    // At most one connection or save runs at a time, however this gets called.
    if (m_connectTask || m_isSaving)
        return;
    // Called only for its exception; the normalized address is worked out again in
    // makeSavedServer.
    try {
        (void)SavedServer::normalizedWebAddress(m_webAddressField->text());
    } catch (const Error&) {
        showError(QStringLiteral("The web address should look like https://files.example.com."));
        return;
    }
    if (m_editedServer)
        saveEditedServer();
    else
        connectNewServer();
}

void ConnectToServerViewController::connectNewServer()
{
    const ServerForm& form = *selectedTab().form;
    ServerDestination destination;
    // The form throws when its input cannot make a destination. Nothing has been disabled or
    // started at that point, so showing the message is enough.
    try {
        destination = form.destinationToConnect();
    } catch (const ServerFormProblem& problem) {
        showError(problem.description());
        return;
    }
    // A draft of the saved server, connected like every other; it is saved only once it connected.
    const SavedServer draft = makeSavedServer(
        QUuid::createUuid(), optionalText(m_nameField->text()).value_or(QString()), destination);
    ServerConnector::Options options;
    options.interactive = true;
    options.typedSecret = form.typedSecret();
    options.storesTypedSecret = m_addToSidebarCheckbox->isChecked();
    options.reusesOpenConnection = false;
    m_connectButton->setEnabled(false);
    // makeSavedServer reads the selected tab again after the connection succeeds, so the kind must
    // not change in the meantime. Cancel stays enabled to stop the task.
    m_kindControl->setEnabled(false);
    m_errorLabel->hide();
    m_progressIndicator->show();
    m_connectTask = ServerConnector::connect(
        draft, this, options, this, [this](JobResult<KindConnection>& result) { connectionEnded(result); });
}

void ConnectToServerViewController::connectionEnded(JobResult<KindConnection>& result)
{
    // Has to be read before the task is reset. A cancelled task may still deliver a finished
    // connection, so this is checked apart from the result itself.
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
    const KindConnection& outcome = result.get();
    if (cancelled) {
        // The connection came up after the user had cancelled, so nobody will use it and it is
        // closed again. The provider is held by the lambda, and the job belongs to qApp rather
        // than the sheet, which may be gone before the disconnect ends.
        const auto provider = outcome.connection.provider;
        Jobs::run(
            qApp, [provider] { provider->disconnect(); }, [](JobResult<void>&) {});
        return;
    }
    // Saved with the destination the connection reports, not the one first read from the form. The
    // other settings are read from the controls now.
    if (m_addToSidebarCheckbox->isChecked())
        SavedServerStore::shared().addIfNew(
            makeSavedServer(QUuid::createUuid(), m_nameField->text(), outcome.destination));
    // The receiver gets the connection before accept() closes the sheet.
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
    // The Cancel button, Escape and closing the window all end here, so this one place stops the
    // attempt. The task is cancelled but not reset, which lets connectionEnded recognise a late
    // result as unwanted.
    if (m_connectTask)
        m_connectTask->cancel();
    QDialog::reject();
}

} // namespace Pallesk
