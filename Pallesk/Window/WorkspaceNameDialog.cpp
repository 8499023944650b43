/*
 * Lays out a small dialog with a message, a name field and Save and Cancel buttons. The caller
 * runs it and, once accepted, reads the name through trimmedName().
 */
#include "WorkspaceNameDialog.h"

#include "TextTrimming.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pallesk {

namespace {
constexpr int fieldWidth = 260;
constexpr int fieldHeight = 22;
} // namespace

WorkspaceNameDialog::WorkspaceNameDialog(const QString& suggestedName, QWidget* parent)
    : QDialog(parent), m_nameField(new QLineEdit(suggestedName, this))
{
    auto* message = new QLabel(QStringLiteral("Save the tabs of both panes as a workspace."), this);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    auto* informative = new QLabel(QStringLiteral("Open it again from Window › Workspaces. Tabs on servers "
                                                  "that aren’t saved in the sidebar are left out."),
                                   this);
    informative->setWordWrap(true);
    m_nameField->setPlaceholderText(QStringLiteral("Name"));
    m_nameField->setFixedSize(fieldWidth, fieldHeight);
    // The suggested name starts out selected, so typing replaces it at once.
    m_nameField->selectAll();

    auto* buttons = new QDialogButtonBox(this);
    auto* save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    // Makes Return in the name field save.
    save->setDefault(true);
    // Accepts without testing the text, so trimmedName() may be empty and the caller has to deal
    // with that.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Passing the dialog installs the layout on it; the widgets are stacked in the order they are
    // added.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addWidget(informative);
    layout->addWidget(m_nameField);
    layout->addWidget(buttons);
    m_nameField->setFocus();
}

QString WorkspaceNameDialog::trimmedName() const
{
    return trimmingWhitespaces(m_nameField->text());
}

} // namespace Pallesk
