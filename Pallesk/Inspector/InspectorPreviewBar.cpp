/*
 * Lets the user choose between preview and hex dump and shows how the editing of a text file
 * stands. The chosen mode is kept in the defaults and not in the widget, so a bar reads it again
 * whenever it is shown for a file. Clicks are handed on through the public callbacks, which may be
 * empty. setEditing puts the buttons and the status back to their start, so showStatus and
 * showError have to be called after it.
 */
#include "InspectorPreviewBar.h"

#include "Defaults.h"
#include "ElidingLabel.h"
#include "SystemColors.h"
#include "TransferViewStyle.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace Pallesk {

namespace {

const QString showsHexKey = QStringLiteral("InspectorShowsHex");
const QString editToolTip = QStringLiteral("Edit the text here; changes save as you type");
const QString tooLargeToolTip = QStringLiteral("Only files up to 1 MB can be edited here.");

QToolButton* segment(const QString& title, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(title);
    button->setCheckable(true);
    button->setAutoRaise(false);
    button->setFont(TransferViewStyle::smallFont());
    return button;
}

// Compact buttons, so that the bar fits the narrowest inspector.
QToolButton* smallButton(const QString& title, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(title);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFont(TransferViewStyle::smallFont());
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

// Both segments take m_modeControl as their parent, so that member has to stay declared ahead of
// them: members are initialised in the order of their declaration.
InspectorPreviewBar::InspectorPreviewBar(QWidget* parent)
    : QWidget(parent), m_modeControl(new QWidget(this)), m_modeGroup(new QButtonGroup(this)),
      m_previewButton(segment(QStringLiteral("Preview"), m_modeControl)),
      m_hexButton(segment(QStringLiteral("Hex"), m_modeControl)),
      m_statusLabel(new ElidingLabel(Qt::ElideRight, this)),
      m_revertButton(smallButton(QStringLiteral("Revert"), this)),
      m_editButton(smallButton(QStringLiteral("Edit"), this))
{
    auto* modeLayout = new QHBoxLayout(m_modeControl);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    modeLayout->setSpacing(0);
    modeLayout->addWidget(m_previewButton);
    modeLayout->addWidget(m_hexButton);
    m_modeControl->setAccessibleName(QStringLiteral("Show the file as"));
    m_modeGroup->setExclusive(true);
    // changeMode relies on these ids: 1 is the hex dump.
    m_modeGroup->addButton(m_previewButton, 0);
    m_modeGroup->addButton(m_hexButton, 1);
    (showsHex() ? m_hexButton : m_previewButton)->setChecked(true);
    // setChecked does not emit idClicked, so setting the switch from the stored mode neither
    // writes the default nor calls onShowsHexChange.
    connect(m_modeGroup, &QButtonGroup::idClicked, this, [this](int) { changeMode(); });

    // A long load error is cut at its end with an ellipsis; the whole text is its tool tip.
    m_statusLabel->setFont(TransferViewStyle::smallFont());
    m_statusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_revertButton->setToolTip(QStringLiteral("Put back the file as it was when you started editing"));
    connect(m_revertButton, &QToolButton::clicked, this, [this] {
        if (onRevert)
            onRevert();
    });
    connect(m_editButton, &QToolButton::clicked, this, [this] {
        // The click leaves m_isEditing alone; the button changes its text and its callback when
        // setEditing is called.
        const auto& callback = m_isEditing ? onDone : onEdit;
        if (callback)
            callback();
    });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_modeControl);
    // The status takes the room between the switch and the buttons, its text beside the buttons.
    layout->addWidget(m_statusLabel, 1);
    layout->addWidget(m_revertButton);
    layout->addWidget(m_editButton);
    // Comes after the widgets are made and styled, since it sets the texts, hides Revert and
    // clears the status.
    setEditing(false);
    hide();
}

bool InspectorPreviewBar::showsHex()
{
    return Defaults::standard().boolean(showsHexKey).value_or(false);
}

void InspectorPreviewBar::changeMode()
{
    const bool hex = m_modeGroup->checkedId() == 1;
    // A click on the segment that is already checked also arrives here and must not count as a
    // change.
    if (hex == showsHex())
        return;
    // Stored before the callback, so that code called from there gets the new mode from
    // showsHex().
    Defaults::standard().setBoolean(showsHexKey, hex);
    if (onShowsHexChange)
        onShowsHexChange();
}

void InspectorPreviewBar::setEditing(bool editing)
{
    m_isEditing = editing;
    m_editButton->setText(editing ? QStringLiteral("Done") : QStringLiteral("Edit"));
    m_modeControl->setEnabled(!editing);
    m_revertButton->setVisible(editing);
    // Nothing can be reverted at first; showStatus enables the button once canRevert is true.
    m_revertButton->setEnabled(false);
    setStatus({}, {}, false);
}

// The switch is set from the default once more because the bar of another window may have changed
// it, and setEditing(false) clears the status left by the file before.
void InspectorPreviewBar::showForFile(bool canEdit, bool isTooLarge)
{
    (showsHex() ? m_hexButton : m_previewButton)->setChecked(true);
    show();
    setEditing(false);
    m_editButton->setVisible(canEdit && !showsHex());
    m_editButton->setEnabled(!isTooLarge);
    m_editButton->setToolTip(isTooLarge ? tooLargeToolTip : editToolTip);
}

void InspectorPreviewBar::showStatus(TextFileEditor::State state, const QString& failureMessage,
                                     bool canRevert)
{
    m_revertButton->setEnabled(canRevert);
    switch (state) {
    case TextFileEditor::State::unchanged:
        setStatus({}, {}, false);
        break;
    case TextFileEditor::State::edited:
        setStatus(QStringLiteral("Edited"), {}, false);
        break;
    case TextFileEditor::State::saved:
        setStatus(QStringLiteral("Saved"), {}, false);
        break;
    case TextFileEditor::State::failed:
        // The label stays short; the reason is found in the tool tip and the accessible
        // description.
        setStatus(QStringLiteral("Not saved"), failureMessage, true);
        break;
    }
}

void InspectorPreviewBar::showError(const QString& message)
{
    setStatus(message, message, true);
}

void InspectorPreviewBar::setStatus(const QString& text, const QString& toolTip, bool isError)
{
    m_statusLabel->setFullText(text);
    m_statusLabel->setToolTip(TransferViewStyle::plainToolTip(toolTip));
    TransferViewStyle::setTextColor(m_statusLabel, isError
                                                       ? QColor(SystemColors::red)
                                                       : TransferViewStyle::secondaryTextColor(palette()));
    // Without a tool tip the text describes itself, as "Edited" does; a failed save is described
    // by its message.
    m_statusLabel->setAccessibleDescription(toolTip.isEmpty() ? text : toolTip);
}

} // namespace Pallesk
