/*
 * Builds the About page from top to bottom in its constructor and connects it to the settings
 * model. The automatic-check box works both ways: a click writes to the model, and a change signal
 * from the model sets the box again. The update button runs a replaceable function, so the page
 * itself knows the updater only as a default.
 */
#include "AboutSettingsPane.h"

#include "AppUpdater.h"
#include "LinkRow.h"
#include "SettingsModel.h"
#include "SettingsSection.h"
#include "SymbolIcons.h"
#include "TransferViewStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Pallesk {

namespace {

constexpr int iconSide = 96;

QIcon applicationIcon()
{
    // The window icon wins when the application has set one; otherwise the desktop theme's file
    // manager icon is used, with the folder symbol as the fallback if the theme lacks it.
    const QIcon window = QApplication::windowIcon();
    if (!window.isNull())
        return window;
    return QIcon::fromTheme(QStringLiteral("system-file-manager"),
                            SymbolIcons::icon(QStringLiteral("folder")));
}

} // namespace

AboutSettingsPane::AboutSettingsPane(SettingsModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    // Only a default: the click handler reads the member at each click, so a function assigned
    // after construction takes effect, and an empty one makes the button do nothing.
    checkForUpdates = [] { AppUpdater::shared().checkForUpdates(); };
    auto* layout = new QVBoxLayout(this);

    // Widgets here are created without a parent; adding them to a layout gives them one, and the
    // pane then deletes them with itself.
    auto* identity = new QWidget;
    auto* identityLayout = new QVBoxLayout(identity);
    identityLayout->setContentsMargins(0, 8, 0, 8);
    identityLayout->setSpacing(6);
    auto* icon = new QLabel;
    icon->setPixmap(applicationIcon().pixmap(iconSide, iconSide));
    icon->setAlignment(Qt::AlignCenter);
    identityLayout->addWidget(icon);
    auto* name = new QLabel(QStringLiteral("Pallesk"));
    QFont nameFont = name->font();
    // Relative to the label's own font, so the name follows the user's font size: 10 points become
    // 14.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.4);
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignCenter);
    identityLayout->addWidget(name);
    m_versionLabel = SettingsSection::secondaryLabel(model.versionDescription());
    m_versionLabel->setAlignment(Qt::AlignCenter);
    m_versionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    identityLayout->addWidget(m_versionLabel);
    auto* copyright = new QLabel(model.copyright());
    // Plain text keeps QLabel from detecting markup in the string and rendering it as rich text.
    copyright->setTextFormat(Qt::PlainText);
    copyright->setAlignment(Qt::AlignCenter);
    QPalette palette = copyright->palette();
    palette.setColor(QPalette::WindowText, TransferViewStyle::tertiaryTextColor(palette));
    copyright->setPalette(palette);
    QFont caption = copyright->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    copyright->setFont(caption);
    identityLayout->addWidget(copyright);
    auto identitySection = SettingsSection::add(layout, QString());
    identitySection.form->addRow(identity);

    auto updates = SettingsSection::add(layout, QString());
    m_checkButton = new QPushButton(QStringLiteral("Check for Updates"));
    updates.form->addRow(QStringLiteral("Updates"), m_checkButton);
    m_automaticToggle = new QCheckBox(QStringLiteral("Automatically check for updates"));
    // Set before toggled is connected below, so showing the current value does not write it back
    // to the model.
    m_automaticToggle->setChecked(model.automaticallyChecksForUpdates());
    updates.form->addRow(m_automaticToggle);

    auto links = SettingsSection::add(layout, QStringLiteral("Links"));
    m_websiteLink = new LinkRow(QStringLiteral("Website"), QStringLiteral("globe"),
                                QUrl(QString::fromUtf8(PALLESK_WEBSITE_URL)));
    links.form->addRow(m_websiteLink);
    // Takes up the spare height, so the sections stay together at the top.
    layout->addStretch();

    connect(m_checkButton, &QPushButton::clicked, this, [this] {
        if (checkForUpdates)
            checkForUpdates();
    });
    connect(m_automaticToggle, &QCheckBox::toggled, this,
            [this](bool on) { m_model.setAutomaticallyChecksForUpdates(on); });
    connect(&m_model, &SettingsModel::automaticallyChecksForUpdatesChanged, this, [this] {
        // Without the blocker setChecked would emit toggled, and the handler above would call the
        // model's setter again while it is reporting a change.
        const QSignalBlocker blocker(m_automaticToggle);
        m_automaticToggle->setChecked(m_model.automaticallyChecksForUpdates());
    });
}

} // namespace Pallesk
