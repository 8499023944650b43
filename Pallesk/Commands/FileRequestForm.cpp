/*
 * Lays out a parentless widget holding three labelled rows and turns what the user enters there
 * into a folder name, an optional message and a lifetime. The constructor makes the fields as
 * children of that widget, and the getters read them only on request. The pointers clear
 * themselves when the widget is destroyed, so each getter tests its field first and falls back to
 * a default.
 */
#include "FileRequestForm.h"

#include "LinkLifetimes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace Pallesk {

namespace {

constexpr int fieldWidth = 260;

QLabel* label(const QString& text, QWidget* parent)
{
    auto* field = new QLabel(text, parent);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return field;
}

} // namespace

FileRequestForm::FileRequestForm()
{
    view = new QWidget;
    folderNameField = new QLineEdit(defaultFolderName, view);
    folderNameField->setAccessibleName(QStringLiteral("Folder name"));
    folderNameField->setFixedWidth(fieldWidth);
    messageField = new QLineEdit(view);
    messageField->setPlaceholderText(QStringLiteral("Optional"));
    messageField->setAccessibleName(QStringLiteral("Message on the upload page"));
    messageField->setFixedWidth(fieldWidth);
    lifetimePopUp = new QComboBox(view);
    for (const auto& lifetime : LinkLifetimes::all())
        lifetimePopUp->addItem(lifetime.title, QVariant::fromValue(lifetime.seconds));
    // findData compares the stored values, so both sides must be qint64 variants. With 3600, 86400
    // and 604800 in the list it returns index 1.
    lifetimePopUp->setCurrentIndex(lifetimePopUp->findData(QVariant::fromValue(LinkLifetimes::oneDay)));
    lifetimePopUp->setAccessibleName(QStringLiteral("How long the link works"));

    auto* grid = new QGridLayout(view);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->addWidget(label(QStringLiteral("Folder name:"), view), 0, 0);
    grid->addWidget(folderNameField, 0, 1, Qt::AlignLeft | Qt::AlignBaseline);
    grid->addWidget(label(QStringLiteral("Message:"), view), 1, 0);
    grid->addWidget(messageField, 1, 1, Qt::AlignLeft | Qt::AlignBaseline);
    grid->addWidget(label(QStringLiteral("Link works:"), view), 2, 0);
    grid->addWidget(lifetimePopUp, 2, 1, Qt::AlignLeft | Qt::AlignBaseline);
    view->resize(view->sizeHint());
}

QString FileRequestForm::folderName() const
{
    return folderName(folderNameField ? folderNameField->text() : QString());
}

QString FileRequestForm::folderName(const QString& typed)
{
    QString name = typed.trimmed();
    // A slash would split the name into several path components. " a/b " becomes "a-b", while a
    // lone "/" becomes "-" and so does not count as empty below.
    name.replace(u'/', u'-');
    return name.isEmpty() ? defaultFolderName : name;
}

std::optional<QString> FileRequestForm::message() const
{
    const QString text = messageField ? messageField->text().trimmed() : QString();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

qint64 FileRequestForm::lifetimeSeconds() const
{
    // Without the pop-up the answer is one day, the same choice the form starts with.
    return lifetimePopUp ? lifetimePopUp->currentData().toLongLong() : LinkLifetimes::oneDay;
}

} // namespace Pallesk
