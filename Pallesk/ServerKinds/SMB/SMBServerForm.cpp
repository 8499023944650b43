/*
 * Lets the user edit an SMB destination as three text fields above a hint about the password.
 * fill() copies a saved destination into the fields, and destination() builds a new one from their
 * current text through SMBDestination::parse(), throwing ServerFormProblem when that finds no
 * host. Nothing is kept between the two calls except the text in the fields.
 */
#include "SMBServerForm.h"

#include "PlatformWords.h"
#include "SMBDestination.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace Pallesk {

using namespace ServerFormFields;

SMBServerForm::SMBServerForm(const ServerFormServices&, QWidget* parent) : ServerForm(parent)
{
    m_serverField =
        textField(QStringLiteral("smbServerField"), QStringLiteral("nas.local or smb://nas.local/Share"));
    m_shareField =
        textField(QStringLiteral("shareField"), QStringLiteral("Optional — choose after connecting"));
    m_usernameField =
        textField(QStringLiteral("smbUsernameField"), QStringLiteral("Optional — asked for when connecting"));
    m_hintLabel = smallLabel(QStringLiteral("smbHintLabel"), true);
    m_hintLabel->setText(PlatformWords::desktopAsksForPassword());
    QList<Row> rows;
    auto* grid = makeGrid({{QStringLiteral("Server:"), m_serverField},
                           {QStringLiteral("Share:"), m_shareField},
                           {QStringLiteral("User:"), m_usernameField},
                           {QString(), m_hintLabel}},
                          &rows);
    grid->setObjectName(QStringLiteral("smbGrid"));
    // Installing the layout on the form makes the form the parent of the grid, which is then
    // deleted with it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
}

void SMBServerForm::fill(const ServerDestination& destination)
{
    const auto* smb = destination.as<SMBDestination>();
    // A destination of another kind leaves the fields as they are.
    if (!smb)
        return;
    m_serverField->setText(smb->host);
    // An unset share or user is shown as an empty field, which also clears what stood there
    // before.
    m_shareField->setText(smb->share.value_or(QString()));
    m_usernameField->setText(smb->username.value_or(QString()));
}

ServerDestination SMBServerForm::destination() const
{
    auto destination = SMBDestination::parse(m_serverField->text(), optionalText(m_shareField->text()),
                                             optionalText(m_usernameField->text()));
    if (!destination)
        throw ServerFormProblem(
            QStringLiteral("Enter a server name, such as nas.local, an IP address, or an smb:// address."));
    return *destination;
}

void SMBServerForm::focusFirstField()
{
    m_serverField->setFocus(Qt::OtherFocusReason);
}

} // namespace Pallesk
