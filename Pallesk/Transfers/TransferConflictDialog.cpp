/*
 * Lays out the name-clash question and turns each way of closing it into one response number. A
 * button's place in the row is its offset from TransferAlertResponse::firstButton; the click
 * handlers and the lookup by response both rest on that numbering.
 */
#include "TransferConflictDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace Pallesk {

TransferConflictDialog::TransferConflictDialog(const TransferConflictQuestion& question, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(question.messageText);

    auto* icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(iconSize));
    icon->setAlignment(Qt::AlignTop);

    auto* message = new QLabel(question.messageText, this);
    message->setObjectName(QStringLiteral("messageText"));
    message->setWordWrap(true);
    // QLabel detects rich text by itself, so without this a message with markup characters in it
    // could be drawn as markup.
    message->setTextFormat(Qt::PlainText);
    auto font = message->font();
    font.setBold(true);
    message->setFont(font);

    auto* informative = new QLabel(question.informativeText, this);
    informative->setObjectName(QStringLiteral("informativeText"));
    informative->setWordWrap(true);
    informative->setTextFormat(Qt::PlainText);

    m_applyToAll = new QCheckBox(QStringLiteral("Apply to all"), this);

    auto* texts = new QVBoxLayout;
    texts->addWidget(message);
    texts->addWidget(informative);
    texts->addWidget(m_applyToAll);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addLayout(texts, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The order here decides the responses: Keep Both ends the dialog with firstButton, Skip with
    // firstButton + 2. Moving a title changes what its button answers.
    const QString titles[] = {QStringLiteral("Keep Both"), QStringLiteral("Replace"), QStringLiteral("Skip"),
                              QStringLiteral("Stop")};
    for (int index = 0; index < 4; ++index) {
        auto* button = new QPushButton(titles[index], this);
        const int response = TransferAlertResponse::firstButton + index;
        connect(button, &QPushButton::clicked, this, [this, response] { done(response); });
        buttons->addWidget(button);
        m_buttons.append(button);
    }
    m_buttons.first()->setDefault(true);
    m_buttons.first()->setFocus();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

bool TransferConflictDialog::appliesToAll() const
{
    return m_applyToAll->isChecked();
}

// Undoes the numbering of the constructor; a response outside the row gives null, since
// QList::value() checks the range.
QPushButton* TransferConflictDialog::button(int response) const
{
    return m_buttons.value(response - TransferAlertResponse::firstButton);
}

// QDialog comes here for Escape and for closing the window. Its own version would end with
// QDialog::Rejected, which is not one of the button responses.
void TransferConflictDialog::reject()
{
    done(TransferAlertResponse::stop);
}

} // namespace Pallesk
