/*
 * Asks for a bucket name in an alert sheet and keeps its Create button in step with what is typed.
 * run() builds the field and the hint, hands them to Sheets as an accessory, and finds the Create
 * button in the sheet it gets back. validate() works on the widgets that run() stored, first by a
 * direct call and then on every text change. The answer leaves through the done callback.
 */
#include "NewBucketDialog.h"

#include "S3BucketName.h"
#include "Sheets.h"
#include "SystemColors.h"
#include "TransferViewStyle.h"

#include <QAccessible>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pallesk {

namespace {
constexpr int fieldWidth = 280;
} // namespace

const QString NewBucketDialog::neutralHint =
    QStringLiteral("Lowercase letters, numbers, dots and hyphens. The name must be unique across all of S3.");

NewBucketDialog::NewBucketDialog(std::optional<QString> region, QObject* parent)
    : QObject(parent), m_region(std::move(region))
{}

QString NewBucketDialog::informativeText(const std::optional<QString>& region)
{
    // Both no region and the value "auto" name no place to show, so they get the general sentence;
    // "eu-west-1" gives "The bucket is created in eu-west-1."
    if (region && *region != QStringLiteral("auto"))
        return QStringLiteral("The bucket is created in ") + *region + QStringLiteral(".");
    return QStringLiteral("Enter a name for the bucket.");
}

void NewBucketDialog::run(QWidget* window, std::function<void(std::optional<QString> name)> done)
{
    auto* accessory = new QWidget;
    auto* layout = new QVBoxLayout(accessory);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_nameField = new QLineEdit(accessory);
    m_nameField->setPlaceholderText(QStringLiteral("my-bucket-name"));
    m_nameField->setAccessibleName(QStringLiteral("Bucket name"));
    m_nameField->setAccessibleDescription(neutralHint);
    m_nameField->setFixedWidth(fieldWidth);
    m_hintLabel = new QLabel(accessory);
    m_hintLabel->setWordWrap(true);
    m_hintLabel->setTextFormat(Qt::PlainText);
    m_hintLabel->setFixedWidth(fieldWidth);
    m_hintLabel->setFont(TransferViewStyle::smallFont());
    layout->addWidget(m_nameField, 0, Qt::AlignLeft);
    layout->addWidget(m_hintLabel, 0, Qt::AlignLeft);

    Sheets::Alert alert;
    alert.style = Sheets::Alert::Style::informational;
    alert.messageText = QStringLiteral("New Bucket");
    alert.informativeText = informativeText(m_region);
    alert.buttons = {QStringLiteral("Create"), QStringLiteral("Cancel")};
    auto field = m_nameField;
    m_sheet =
        Sheets::showAccessoryAlert(window, alert, accessory, [field, done = std::move(done)](int button) {
            // The index follows the order of alert.buttons, so 0 is Create; reordering that list
            // would turn Cancel into a creation.
            if (button == 0 && field)
                done(field->text());
            else
                done(std::nullopt);
        });
    // The button is recognised by its text. Without a match m_createButton stays null and
    // validate() updates the hint alone.
    for (auto* button : m_sheet->findChildren<QPushButton*>()) {
        if (button->text() == alert.buttons.first())
            m_createButton = button;
    }
    connect(m_nameField, &QLineEdit::textChanged, this, &NewBucketDialog::validate);
    // The field has not emitted textChanged yet, so this call sets the first hint and the first
    // state of Create.
    validate();
    m_nameField->setFocus();
}

void NewBucketDialog::validate()
{
    if (!m_nameField)
        return;
    const QString name = m_nameField->text();
    const auto problem = S3BucketName::problem(name);
    if (m_createButton)
        m_createButton->setEnabled(!problem);
    // An empty name keeps the neutral hint instead of an error before the user has typed, while
    // Create above follows the rules alone.
    if (problem && !name.isEmpty()) {
        m_hintLabel->setText(*problem);
        TransferViewStyle::setTextColor(m_hintLabel, QColor(SystemColors::red));
        // Read out to screen readers on every edit while a rule is broken.
        m_hintLabel->setAccessibleDescription(*problem);
        QAccessibleEvent event(m_hintLabel, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
        return;
    }
    m_hintLabel->setText(neutralHint);
    TransferViewStyle::setTextColor(m_hintLabel,
                                    TransferViewStyle::secondaryTextColor(m_hintLabel->palette()));
    // Clears the last problem, which screen readers would otherwise still find on the label.
    m_hintLabel->setAccessibleDescription(QString());
}

} // namespace Pallesk
