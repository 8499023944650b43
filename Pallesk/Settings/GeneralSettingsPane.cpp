/*
 * Lays out the general settings in titled sections and ties each control to the settings model in
 * both directions. A user's edit calls the matching setter of the model. The model's change
 * signals all lead to one refresh, which reloads every control whichever setting changed, so
 * controls that depend on another setting stay right too. refresh blocks the controls' signals
 * while it does so, which keeps the two directions from feeding each other.
 */
#include "GeneralSettingsPane.h"

#include "LinkRow.h"
#include "PlatformWords.h"
#include "SettingsModel.h"
#include "SettingsSection.h"
#include "UsageReporter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Pallesk {

namespace {

QString terminalFootnoteText(TerminalApp app)
{
    // Warp gets a note of its own because shells for servers and containers open in another
    // terminal; every other app shares the general note.
    if (app.kind() == TerminalApp::Kind::warp)
        return QStringLiteral(
                   "Warp opens folders. Server and Docker shells open in %1, since Warp can\u2019t be "
                   "given a command to run.")
            .arg(PlatformWords::terminal());
    return QStringLiteral("Also used for shells on SFTP servers and in Docker containers.");
}

QString capitalised(QString text)
{
    // True at the start of the text and just after a space, so only the first character of a word
    // can change. "system tray" becomes "System Tray", while "3d view" becomes "3d View": the
    // digit uses up the start of its word.
    bool start = true;
    for (auto& character : text) {
        if (start && character.isLetter())
            character = character.toUpper();
        start = character == u' ';
    }
    return text;
}

} // namespace

GeneralSettingsPane::GeneralSettingsPane(SettingsModel& model, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    auto* layout = new QVBoxLayout(this);

    // The same phrase serves twice: with capitals as the section's title, and unchanged in the
    // middle of the check box's sentence.
    const QString trayArea = PlatformWords::statusItemArea();
    auto tray = SettingsSection::add(layout, capitalised(trayArea));
    m_menuBarToggle = new QCheckBox(QStringLiteral("Show Pallesk in the %1").arg(trayArea));
    tray.form->addRow(m_menuBarToggle);
    m_openInPicker = new QComboBox;
    // The data is the value for the model. refresh selects by position instead, so the item for
    // false has to stay at index 0 and the one for true at index 1.
    m_openInPicker->addItem(QStringLiteral("The current tab"), false);
    m_openInPicker->addItem(QStringLiteral("A new tab"), true);
    tray.form->addRow(QStringLiteral("Open folders and servers in"), m_openInPicker);
    SettingsSection::addFootnote(tray, PlatformWords::statusMenuAlternateNote());

    auto terminal = SettingsSection::add(layout, QStringLiteral("Terminal"));
    m_terminalPicker = new QComboBox;
    for (const auto& app : model.installedTerminalApps()) {
        // The program's file name doubles as the icon's name in the desktop theme:
        // /usr/bin/konsole gives "konsole". An app without a path is listed without an icon.
        const auto path = app.applicationPath();
        const QString program = path ? path->section(u'/', -1) : QString();
        // The raw value stored with the item links both directions: the handler below turns it
        // back into an app, and refresh finds the current app's row by it.
        m_terminalPicker->addItem(program.isEmpty() ? QIcon() : QIcon::fromTheme(program), app.displayName(),
                                  app.rawValue());
    }
    // With no items, refresh finds no row and sets index -1, and that is when a combo box shows
    // its placeholder.
    if (m_terminalPicker->count() == 0) {
        m_terminalPicker->setPlaceholderText(QStringLiteral("None installed"));
        m_terminalPicker->setEnabled(false);
    }
    terminal.form->addRow(QStringLiteral("Open in %1 uses").arg(PlatformWords::terminal()), m_terminalPicker);
    // Left empty here, since the text depends on the chosen app; refresh fills it in.
    m_terminalFootnote = SettingsSection::addFootnote(terminal, QString());

    auto transfers = SettingsSection::add(layout, QStringLiteral("Transfers"));
    m_transfersStepper = new QSpinBox;
    m_transfersStepper->setRange(1, 8);
    transfers.form->addRow(QStringLiteral("Transfers at once"), m_transfersStepper);
    SettingsSection::addFootnote(
        transfers, QStringLiteral("Copies and moves beyond this wait their turn. Pausing one lets the "
                                  "next start."));

    auto audio = SettingsSection::add(layout, QStringLiteral("Audio CDs"));
    m_audioCDToggle = new QCheckBox(QStringLiteral("Look up album info and covers online"));
    audio.form->addRow(m_audioCDToggle);
    SettingsSection::addFootnote(audio,
                                 QStringLiteral("Pallesk asks MusicBrainz, a free music database, sending "
                                                "only an ID made from the CD\u2019s track lengths. When "
                                                "this is off, tracks keep the names on the CD."));

    auto privacy = SettingsSection::add(layout, QStringLiteral("Privacy"));
    m_usageToggle = new QCheckBox(QStringLiteral("Share anonymous usage"));
    privacy.form->addRow(m_usageToggle);
    // The text and the link share one widget, so they form a single row with their own spacing
    // instead of the form's.
    auto* note = new QWidget;
    auto* noteLayout = new QVBoxLayout(note);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    noteLayout->setSpacing(6);
    noteLayout->addWidget(SettingsSection::secondaryLabel(
        QStringLiteral("Once a day, Pallesk sends a random number made just for this, its version and the %1 "
                       "version. The server notes the country it came from. Nothing about you or your files.")
            .arg(PlatformWords::systemName())));
    m_privacyLink =
        new LinkRow(QStringLiteral("Privacy Policy"), QString(), UsageReporter::privacyPolicyURL());
    noteLayout->addWidget(m_privacyLink, 0, Qt::AlignLeft);
    privacy.form->addRow(note);
    layout->addStretch();

    connect(m_menuBarToggle, &QCheckBox::toggled, this, [this](bool on) { m_model.setMenuBarIconShown(on); });
    // activated reports the user's choices only, whereas toggled and valueChanged also fire when
    // code sets the value.
    connect(m_openInPicker, &QComboBox::activated, this, [this](int index) {
        m_model.setOpensMenuBarItemsInNewTab(m_openInPicker->itemData(index).toBool());
    });
    connect(m_terminalPicker, &QComboBox::activated, this, [this](int index) {
        // Data that names no known app leaves the setting as it is.
        if (const auto app = TerminalApp::fromRawValue(m_terminalPicker->itemData(index).toString()))
            m_model.setTerminalApp(*app);
    });
    connect(m_transfersStepper, &QSpinBox::valueChanged, this,
            [this](int count) { m_model.setMaximumConcurrentTransfers(count); });
    connect(m_audioCDToggle, &QCheckBox::toggled, this,
            [this](bool on) { m_model.setLooksUpAudioCDsOnline(on); });
    connect(m_usageToggle, &QCheckBox::toggled, this,
            [this](bool on) { m_model.setSharesAnonymousUsage(on); });
    // The signals can share one loop because their pointers have the same type; a signal with
    // other parameters would need its own connect.
    for (auto changed :
         {&SettingsModel::isMenuBarIconShownChanged, &SettingsModel::opensMenuBarItemsInNewTabChanged,
          &SettingsModel::terminalAppChanged, &SettingsModel::maximumConcurrentTransfersChanged,
          &SettingsModel::looksUpAudioCDsOnlineChanged, &SettingsModel::sharesAnonymousUsageChanged})
        connect(&m_model, changed, this, &GeneralSettingsPane::refresh);
    // Fills the controls for the first time; until now they hold their defaults, and the signals
    // above report later changes only.
    refresh();
}

void GeneralSettingsPane::refresh()
{
    // Setting a control from the model must not write the value back.
    const QSignalBlocker blockers[] = {QSignalBlocker(m_menuBarToggle),  QSignalBlocker(m_openInPicker),
                                       QSignalBlocker(m_terminalPicker), QSignalBlocker(m_transfersStepper),
                                       QSignalBlocker(m_audioCDToggle),  QSignalBlocker(m_usageToggle)};
    m_menuBarToggle->setChecked(m_model.isMenuBarIconShown());
    // Without a tray icon to show, the choice cannot be changed, though its stored value is still
    // displayed.
    m_menuBarToggle->setEnabled(m_model.hasMenuBarIcon());
    m_openInPicker->setCurrentIndex(m_model.opensMenuBarItemsInNewTab() ? 1 : 0);
    // Where items open matters only while the icon is shown, so this picker follows the check box
    // above.
    m_openInPicker->setEnabled(m_model.isMenuBarIconShown());
    // An app missing from the list, such as one since uninstalled, gives -1: nothing is selected
    // and the model keeps its value.
    m_terminalPicker->setCurrentIndex(m_terminalPicker->findData(m_model.terminalApp().rawValue()));
    m_terminalFootnote->setText(terminalFootnoteText(m_model.terminalApp()));
    // The box limits what it shows to its range of 1 to 8, so 12 would appear as 8. As its signals
    // are blocked, that limited number is not written to the model.
    m_transfersStepper->setValue(m_model.maximumConcurrentTransfers());
    m_audioCDToggle->setChecked(m_model.looksUpAudioCDsOnline());
    m_usageToggle->setChecked(m_model.sharesAnonymousUsage());
}

} // namespace Pallesk
