/*
 * Lets the user enter or edit a WebDAV server: an address, an optional user name and a password.
 * fill() loads a saved destination, destination() parses the fields back into one, and saving()
 * pairs that with the keyring work for the password. An unusable address surfaces as a
 * ServerFormProblem from destination(), which saving() calls first, so no keyring work is prepared
 * in that case.
 */
#include "WebDAVServerForm.h"

#include "PasswordLogin.h"
#include "WebDAVDestination.h"
#include "WebDAVServerKind.h"

#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace Pallesk {

using namespace ServerFormFields;

WebDAVServerForm::WebDAVServerForm(const ServerFormServices&, QWidget* parent) : ServerForm(parent)
{
    m_addressField = textField(QStringLiteral("webdavAddressField"),
                               QStringLiteral("cloud.example.com/remote.php/dav/files/you"));
    m_usernameField =
        textField(QStringLiteral("webdavUsernameField"), QStringLiteral("Optional — for servers that ask"));
    m_passwordField = secureField(QStringLiteral("webdavPasswordField"), savedIfAddedPlaceholder());
    m_hintLabel = smallLabel(QStringLiteral("webdavHintLabel"), true);
    m_hintLabel->setText(
        QStringLiteral("For Nextcloud or ownCloud, copy the address from Files › Files settings › WebDAV."));
    QList<Row> rows;
    auto* grid = makeGrid({{QStringLiteral("Address:"), m_addressField},
                           {QStringLiteral("User:"), m_usernameField},
                           {QStringLiteral("Password:"), m_passwordField},
                           {QString(), m_hintLabel}},
                          &rows);
    grid->setObjectName(QStringLiteral("webdavGrid"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
}

void WebDAVServerForm::fill(const ServerDestination& destination)
{
    const auto* webDAV = destination.as<WebDAVDestination>();
    // A destination of another kind leaves the fields as they are.
    if (!webDAV)
        return;
    m_addressField->setText(webDAV->address);
    m_usernameField->setText(webDAV->username.value_or(QString()));
    // This account and service are the pair under which WebDAVServerKind saves the password.
    showWhenStored(webDAV->keychainAccount(), WebDAVDestination::keyringService, m_passwordField);
}

ServerDestination WebDAVServerForm::destination() const
{
    auto destination =
        WebDAVDestination::parse(m_addressField->text(), optionalText(m_usernameField->text()));
    if (!destination)
        throw ServerFormProblem(QStringLiteral(
            "Enter the server’s WebDAV address, such as cloud.example.com/remote.php/dav/files/you."));
    return *destination;
}

std::optional<QString> WebDAVServerForm::typedSecret() const
{
    const QString typed = m_passwordField->text();
    // An empty field means that no password was typed, not that the password is empty.
    return typed.isEmpty() ? std::nullopt : std::optional(typed);
}

ServerFormSave WebDAVServerForm::saving(const ServerDestination& edited) const
{
    // Copied out, because destination() returns a temporary that is gone after this statement.
    const auto destination = *this->destination().as<WebDAVDestination>();
    // The stored password moves with the server only while it goes to the same scheme, host and port, so it
    // is never sent to a host it was not given for.
    std::optional<QString> oldAccount;
    if (const auto* old = edited.as<WebDAVDestination>()) {
        const QUrl before(old->address);
        const QUrl after(destination.address);
        if (before.scheme() == after.scheme() && before.host() == after.host() &&
            before.port() == after.port())
            oldAccount = old->keychainAccount();
    }
    return {destination,
            PasswordLogin::savingWork(m_passwordField->text(), WebDAVServerKind::passwordStore(),
                                      destination.keychainAccount(), destination.displayName(), oldAccount)};
}

void WebDAVServerForm::focusFirstField()
{
    m_addressField->setFocus(Qt::OtherFocusReason);
}

} // namespace Pallesk
