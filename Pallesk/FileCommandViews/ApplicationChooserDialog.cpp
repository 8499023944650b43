/*
 * Lists the applications it is given and lets the user pick one. Each row carries its desktop id
 * beside the visible title; the selection controls the Open button, and after the dialog closes
 * the caller reads the id back with chosenApplication(). The dialog itself opens nothing.
 */
#include "ApplicationChooserDialog.h"

#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pallesk {

namespace {
// Two applications may share a title, so the choice is read from this role and not from the row's
// text.
constexpr int desktopIDRole = Qt::UserRole + 1;
}

ApplicationChooserDialog::ApplicationChooserDialog(const QString& message,
                                                   const QList<OpenWithApplications::Item>& applications,
                                                   QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Open With"));
    auto* layout = new QVBoxLayout(this);
    m_message = new QLabel(message, this);
    m_message->setWordWrap(true);
    layout->addWidget(m_message);
    m_list = new QListWidget(this);
    m_list->setIconSize(QSize(16, 16));
    for (const auto& application : applications) {
        auto* row = new QListWidgetItem(application.title, m_list);
        row->setData(desktopIDRole, application.desktopID);
    }
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Cancel);
    m_open = buttons->addButton(QStringLiteral("Open"), QDialogButtonBox::AcceptRole);
    m_open->setDefault(true);
    // Starts disabled, since no row is selected yet; the selection handler below switches it on
    // and off.
    m_open->setEnabled(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Only a chosen (selected) row counts: the list makes its first row current when it takes the focus,
    // and that is no choice of the user's.
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this] { m_open->setEnabled(!m_list->selectedItems().isEmpty()); });
    // Activating a row, for example by a double click, accepts at once without the Open button.
    connect(m_list, &QListWidget::itemActivated, this, [this] { accept(); });
    resize(420, 480);
}

QString ApplicationChooserDialog::message(const QStringList& names)
{
    // Only a single name is quoted; any other count, zero included, takes the form with the
    // number.
    if (names.size() == 1)
        return QStringLiteral("Choose an app to open “") + names.first() + QStringLiteral("”.");
    return QStringLiteral("Choose an app to open the %1 selected files.").arg(names.size());
}

QString ApplicationChooserDialog::messageText() const
{
    return m_message->text();
}

std::optional<QString> ApplicationChooserDialog::chosenApplication() const
{
    // This reports the selected row even after Cancel, so the caller must check the dialog's
    // result first.
    const auto selected = m_list->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return selected.first()->data(desktopIDRole).toString();
}

} // namespace Pallesk
