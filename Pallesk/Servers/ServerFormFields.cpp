#include "ServerFormFields.h"

#include "Jobs.h"
#include "KeychainPasswords.h"
#include "PlatformWords.h"
#include "TextTrimming.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace Pallesk::ServerFormFields {

void Row::setVisible(bool visible) const
{
    if (label)
        label->setVisible(visible);
    if (field)
        field->setVisible(visible);
}

QWidget* makeGrid(const QList<std::pair<QString, QWidget*>>& rows, QList<Row>* made)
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

QLineEdit* textField(const QString& name, const QString& placeholder, int width)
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

QComboBox* popUp(const QString& name, int width)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setFixedWidth(width);
    return box;
}

std::optional<QString> optionalText(const QString& text)
{
    QString trimmed = trimmingWhitespaces(text, TrimmedWhitespace::spacesAndTabs);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

QString savedPasswordPlaceholder()
{
    return QStringLiteral("Saved in your %1 — type to replace").arg(PlatformWords::keyring());
}

QString savedIfAddedPlaceholder()
{
    return QStringLiteral("Saved in your %1 if added to the sidebar").arg(PlatformWords::keyring());
}

void showWhenStored(const QString& account, const QString& service, QLineEdit* field)
{
    const QPointer<QLineEdit> target(field);
    Jobs::run(
        field, [account, service] { return KeychainPasswords::read(account, service).has_value(); },
        [target](JobResult<bool>& result) {
            if (target && result.hasValue() && result.get())
                target->setPlaceholderText(savedPasswordPlaceholder());
        });
}

} // namespace Pallesk::ServerFormFields
