/*
 * Builds the form, the thanks page and the bottom bar once, stacked in one column, then switches
 * between them by showing and hiding. Edits travel in a circle: a control's signal calls a setter
 * of the model, the model emits its change signal, and refresh brings the widgets in line with the
 * model. The circle ends there because refresh leaves matching text alone and blocks the fields'
 * signals when it does write. refresh uses widgets from all three make methods, so they have to
 * run before it.
 */
#include "FeedbackView.h"

#include "AppSettings.h"
#include "ElidingLabel.h"
#include "FeedbackModel.h"
#include "PlatformWords.h"
#include "SettingsIcon.h"
#include "SettingsSection.h"
#include "SymbolIcons.h"
#include "SystemColors.h"
#include "TransferViewStyle.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Pallesk {

namespace {

constexpr int viewWidth = 480;
// Shared by the first tile and the ones refresh puts in its place, so the header keeps its size
// when the kind changes.
constexpr int iconSide = 40;
constexpr int messageHeight = 160;

QLabel* symbol(const QString& name, const QColor& color, int side)
{
    auto* label = new QLabel;
    label->setPixmap(SymbolIcons::tintedIcon(name, color, side).pixmap(side, side));
    label->setAccessibleName(QString());
    return label;
}

QLabel* headline(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

} // namespace

FeedbackView::FeedbackView(FeedbackModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setFixedWidth(viewWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeaderAndForm());
    layout->addWidget(makeThanks());
    layout->addWidget(makeBottomBar());
    connect(&m_model, &FeedbackModel::changed, this, &FeedbackView::refresh);
    // The signal reports later changes only, so this first call brings in whatever the model
    // already holds, such as an unsent message.
    refresh();
}

QWidget* FeedbackView::makeHeaderAndForm()
{
    m_form = new QWidget;
    auto* layout = new QVBoxLayout(m_form);
    layout->setContentsMargins(20, 20, 20, 0);
    layout->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    m_icon = new SettingsIcon(FeedbackKinds::symbolName(m_model.kind()), FeedbackKinds::color(m_model.kind()),
                              iconSide);
    m_icon->setFixedSize(iconSide, iconSide);
    header->addWidget(m_icon, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(headline(QStringLiteral("Send Feedback")));
    lines->addWidget(SettingsSection::secondaryLabel(
        QStringLiteral("Report a bug, ask for a feature or tell us what you think. We read every message.")));
    header->addLayout(lines, 1);
    layout->addLayout(header);

    auto* picker = new QHBoxLayout;
    picker->setSpacing(0);
    // The group is no widget and takes no part in the layout; it keeps one button checked at a
    // time and maps buttons to ids.
    m_kinds = new QButtonGroup(this);
    m_kinds->setExclusive(true);
    for (const auto kind : FeedbackKinds::all) {
        auto* button = new QPushButton(FeedbackKinds::title(kind));
        button->setCheckable(true);
        // The id is the enumerator's number (bug 0, featureRequest 1, other 2). The click handler
        // casts it back to a kind and kindButton looks buttons up by it, so all three must agree.
        m_kinds->addButton(button, int(kind));
        picker->addWidget(button);
    }
    layout->addLayout(picker);

    // The fields have a container of their own so that refresh can disable them together while
    // sending, without greying the header.
    m_formFields = new QWidget;
    auto* fields = new QVBoxLayout(m_formFields);
    fields->setContentsMargins(0, 0, 0, 0);
    auto message = SettingsSection::add(fields, QStringLiteral("Message"));
    m_messageField = new QPlainTextEdit;
    m_messageField->setFixedHeight(messageHeight);
    m_messageField->setAccessibleName(QStringLiteral("Message"));
    // Tab moves on to the e-mail field instead of typing a tab character into the message.
    m_messageField->setTabChangesFocus(true);
    message.form->addRow(m_messageField);
    auto email = SettingsSection::add(fields, QString());
    m_emailField = new QLineEdit;
    m_emailField->setPlaceholderText(QStringLiteral("name@example.com"));
    // This only advises input methods such as on-screen keyboards; it does not reject other
    // characters typed or pasted.
    m_emailField->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    email.form->addRow(QStringLiteral("Email"), m_emailField);
    // The three values are filled in by one call, so a percent sign followed by a digit inside one
    // of them is not taken for a marker.
    m_footnote = SettingsSection::addFootnote(
        email, QStringLiteral(
                   "Optional, so we can write back. Pallesk %1 and %2 %3 are sent along, and nothing else.")
                   .arg(AppInfo::appVersion(), PlatformWords::systemName(), AppInfo::osVersion()));
    layout->addWidget(m_formFields);

    // idClicked comes from a click, not from setChecked, so refresh can check a button without
    // setting the kind again.
    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int id) { m_model.setKind(FeedbackKind(id)); });
    connect(m_messageField, &QPlainTextEdit::textChanged, this,
            [this] { m_model.setMessage(m_messageField->toPlainText()); });
    connect(m_emailField, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_model.setEmail(text); });
    return m_form;
}

QWidget* FeedbackView::makeThanks()
{
    m_thanks = new QWidget;
    // Gives the page some height, so the stretches above and below have room to centre the thanks
    // in.
    m_thanks->setMinimumHeight(200);
    auto* layout = new QVBoxLayout(m_thanks);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(8);
    layout->addStretch();
    auto* check = symbol(QStringLiteral("checkmark.circle.fill"), QColor(SystemColors::green), 40);
    layout->addWidget(check, 0, Qt::AlignHCenter);
    layout->addWidget(headline(QStringLiteral("Thanks for your feedback")), 0, Qt::AlignHCenter);
    // The text stays empty until refresh picks the wording, which depends on whether an e-mail
    // address was given.
    m_thanksText = SettingsSection::secondaryLabel(QString());
    m_thanksText->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_thanksText);
    layout->addStretch();
    return m_thanks;
}

QWidget* FeedbackView::makeBottomBar()
{
    auto* bar = new QWidget;
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(20, 4, 20, 20);

    m_failureRow = new QWidget;
    auto* failure = new QHBoxLayout(m_failureRow);
    failure->setContentsMargins(0, 0, 0, 0);
    failure->addWidget(
        symbol(QStringLiteral("exclamationmark.triangle.fill"), QColor(SystemColors::yellow), 16), 0,
        Qt::AlignTop);
    // At most two lines, cut at the end of the second; the whole text is the tool tip.
    m_failureLabel = new ElidingLabel(Qt::ElideRight);
    m_failureLabel->setMaximumLines(2);
    m_failureLabel->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // Starts from the label's own palette and replaces the text colour alone, so the other roles
    // stay as they were.
    QPalette secondary = m_failureLabel->palette();
    secondary.setColor(QPalette::WindowText, TransferViewStyle::secondaryTextColor(secondary));
    m_failureLabel->setPalette(secondary);
    failure->addWidget(m_failureLabel, 1);
    layout->addWidget(m_failureRow, 1);

    m_sendingRow = new QWidget;
    auto* sending = new QHBoxLayout(m_sendingRow);
    sending->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new QProgressBar;
    // An empty range turns the bar into a busy indicator, as the progress of the request is not
    // known.
    spinner->setRange(0, 0);
    spinner->setFixedWidth(60);
    spinner->setTextVisible(false);
    sending->addWidget(spinner);
    sending->addWidget(SettingsSection::secondaryLabel(QStringLiteral("Sending…")));
    sending->addStretch();
    layout->addWidget(m_sendingRow, 1);
    // Once sent, both rows before it are hidden and this stretch alone keeps Done at the right
    // edge.
    layout->addStretch();

    m_cancelButton = new QPushButton(QStringLiteral("Cancel"));
    // A hidden button's shortcut does not fire, so Escape closes the form this way only while
    // Cancel is shown, that is in the editing phase.
    m_cancelButton->setShortcut(QKeySequence(Qt::Key_Escape));
    m_sendButton = new QPushButton(QStringLiteral("Send"));
    m_sendButton->setToolTip(QStringLiteral("Send (Ctrl+Return)"));
    m_doneButton = new QPushButton(QStringLiteral("Done"));
    layout->addWidget(m_cancelButton);
    layout->addWidget(m_sendButton);
    layout->addWidget(m_doneButton);
    // Ctrl+Return sends from anywhere in the form, the message field included.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* send = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        send->setContext(Qt::WindowShortcut);
        // These shortcuts stay enabled in every phase. The model's send does the checking and
        // ignores the key when the message is empty or too long, or when one is being sent or was
        // sent.
        connect(send, &QShortcut::activated, this, [this] { m_model.send(); });
    }
    connect(m_sendButton, &QPushButton::clicked, this, [this] { m_model.send(); });
    // onClose is read at the click, not now, since the owner can set it only after this
    // constructor has returned. While it is empty the buttons do nothing.
    const auto close = [this] {
        if (onClose)
            onClose();
    };
    connect(m_cancelButton, &QPushButton::clicked, this, close);
    connect(m_doneButton, &QPushButton::clicked, this, close);
    // Done is the default button once sent: Return presses it (the window is no dialog, so the button's
    // default flag alone does nothing). The keys are taken only then, so Return types a line break before.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* done = new QShortcut(QKeySequence(key), this);
        done->setContext(Qt::WindowShortcut);
        done->setEnabled(false);
        connect(done, &QShortcut::activated, m_doneButton, &QPushButton::click);
        m_doneShortcuts.append(done);
    }
    return bar;
}

QPushButton* FeedbackView::kindButton(FeedbackKind kind) const
{
    // Null when no button has that id, so callers have to test the result, as refresh does.
    return qobject_cast<QPushButton*>(m_kinds->button(int(kind)));
}

// Runs at every change of the model, each typed character included, so each step either costs
// little or first checks that something differs.
void FeedbackView::refresh()
{
    using Phase = FeedbackModel::Phase;
    const Phase phase = m_model.phase();
    const FeedbackKind kind = m_model.kind();
    m_form->setVisible(phase != Phase::sent);
    m_thanks->setVisible(phase == Phase::sent);
    // The group is exclusive, so checking this button unchecks the previous one.
    if (auto* button = kindButton(kind); button && !button->isChecked())
        button->setChecked(true);
    // The tile follows the kind: a new one replaces the old in place.
    if (m_icon->symbolName() != FeedbackKinds::symbolName(kind)) {
        auto* icon = new SettingsIcon(FeedbackKinds::symbolName(kind), FeedbackKinds::color(kind), iconSide);
        icon->setFixedSize(iconSide, iconSide);
        // replaceWidget also searches nested layouts, which is needed because the tile sits in the
        // header row inside the form's layout. It hands back the old item, which the caller then
        // owns. The old tile itself is not deleted with that item, so it goes separately, and
        // m_icon moves to the new tile last.
        delete m_icon->parentWidget()->layout()->replaceWidget(m_icon, icon); // the old tile's layout item
        delete m_icon;
        m_icon = icon;
    }
    // The kind buttons lie outside m_formFields, so they are disabled on their own. With both
    // disabled, the form keeps showing what is being sent.
    for (auto* button : m_kinds->buttons())
        button->setEnabled(phase != Phase::sending);
    m_formFields->setEnabled(phase != Phase::sending);
    if (m_messageField->placeholderText() != FeedbackKinds::prompt(kind)) {
        m_messageField->setPlaceholderText(FeedbackKinds::prompt(kind));
        // The field repaints its placeholder only when it appears or goes, not when it changes.
        m_messageField->viewport()->update();
    }
    // After typing "a" the model already holds "a" and the field is left alone. Setting the text
    // anyway would move the cursor to the start and drop the undo history at each key. The texts
    // differ when the model changed by itself, for example when reset cleared the message.
    if (m_messageField->toPlainText() != m_model.message()) {
        const QSignalBlocker blocker(m_messageField);
        m_messageField->setPlainText(m_model.message());
    }
    if (m_emailField->text() != m_model.email()) {
        const QSignalBlocker blocker(m_emailField);
        m_emailField->setText(m_model.email());
    }
    m_failureLabel->setFullText(m_model.failureMessage().value_or(QString()));
    m_failureLabel->setToolTip(m_model.failureMessage().value_or(QString()));
    // The row keeps its place throughout editing; its icon and text appear only when there is a
    // failure to show.
    m_failureRow->setVisible(phase == Phase::editing);
    m_failureRow->setEnabled(true);
    for (auto* child : m_failureRow->findChildren<QWidget*>())
        child->setVisible(m_model.failureMessage().has_value());
    m_sendingRow->setVisible(phase == Phase::sending);
    m_cancelButton->setVisible(phase == Phase::editing);
    m_sendButton->setVisible(phase == Phase::editing);
    // canSend looks at the message and not at the phase, which is enough here because the button
    // is hidden outside editing.
    m_sendButton->setEnabled(m_model.canSend());
    // The default flag still holds the state of the previous refresh, so it has to be read before
    // setDefault below overwrites it. This way Done takes the focus once, on the change to sent,
    // and not at later refreshes.
    const bool wasSent = m_doneButton->isDefault();
    m_doneButton->setVisible(phase == Phase::sent);
    m_doneButton->setDefault(phase == Phase::sent);
    for (auto* shortcut : std::as_const(m_doneShortcuts))
        shortcut->setEnabled(phase == Phase::sent);
    if (phase == Phase::sent && !wasSent && isVisible())
        m_doneButton->setFocus(Qt::OtherFocusReason);
    m_thanksText->setText(
        m_model.hasEmail() ? QStringLiteral("We read every message, and we\u2019ll write back if we have a "
                                            "question or an answer.")
                           : QStringLiteral("We read every message."));
}

} // namespace Pallesk
