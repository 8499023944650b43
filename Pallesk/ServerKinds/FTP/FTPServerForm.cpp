/*
 * Builds the FTP fields and turns them into a destination and back. fill() loads a saved
 * destination, destination() parses what is typed, and saving() adds to that the work that stores
 * the password. The encryption list carries its FTPSecurity value as item data, which
 * updateHint(), fill() and destination() share, so the order of the items can change without
 * touching them, apart from the first, which also serves when nothing is selected.
 */
#include "FTPServerForm.h"

#include "FTPDestination.h"
#include "FTPServerKind.h"
#include "PasswordLogin.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace Pallesk {

using namespace ServerFormFields;

FTPServerForm::FTPServerForm(const ServerFormServices&, QWidget* parent) : ServerForm(parent)
{
    m_addressField =
        textField(QStringLiteral("ftpAddressField"), QStringLiteral("ftp.example.com or nas.local:2121"));
    m_securityPopUp = popUp(QStringLiteral("ftpSecurityPopUp"));
    m_securityPopUp->addItem(QStringLiteral("TLS (FTPS)"), int(FTPSecurity::explicitTLS));
    m_securityPopUp->addItem(QStringLiteral("Implicit TLS (FTPS on port 990)"),
                             int(FTPSecurity::implicitTLS));
    m_securityPopUp->addItem(QStringLiteral("None"), int(FTPSecurity::none));
    // Connected after the items are added: the first addItem() changes the current index, and
    // updateHint() would then run while m_hintLabel is still null.
    connect(m_securityPopUp, &QComboBox::currentIndexChanged, this, &FTPServerForm::updateHint);
    m_usernameField =
        textField(QStringLiteral("ftpUsernameField"), QStringLiteral("Optional — anonymous if blank"));
    m_passwordField = secureField(QStringLiteral("ftpPasswordField"), savedIfAddedPlaceholder());
    m_hintLabel = smallLabel(QStringLiteral("ftpHintLabel"), true);
    // No signal has reached updateHint() yet, so the first text is set by hand.
    updateHint();
    QList<Row> rows;
    auto* grid = makeGrid({{QStringLiteral("Address:"), m_addressField},
                           {QStringLiteral("Encryption:"), m_securityPopUp},
                           {QStringLiteral("User:"), m_usernameField},
                           {QStringLiteral("Password:"), m_passwordField},
                           {QString(), m_hintLabel}},
                          &rows);
    grid->setObjectName(QStringLiteral("ftpGrid"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
}

void FTPServerForm::updateHint()
{
    // With nothing selected currentIndex() is -1, and the first entry, TLS, is used. destination()
    // does the same, so the hint matches what would be saved.
    const int index = std::max(0, m_securityPopUp->currentIndex());
    m_hintLabel->setText(
        FTPSecurity(m_securityPopUp->itemData(index).toInt()) == FTPSecurity::none
            ? QStringLiteral(
                  "Not encrypted: anyone on the network can read the password and files. Choose it "
                  "only for servers without TLS.")
            : QStringLiteral("Leave User blank to log in anonymously."));
}

// A destination of another kind leaves the fields as they are.
void FTPServerForm::fill(const ServerDestination& destination)
{
    const auto* ftp = destination.as<FTPDestination>();
    if (!ftp)
        return;
    m_addressField->setText(ftp->hostAndPort());
    m_usernameField->setText(ftp->username.value_or(QString()));
    m_securityPopUp->setCurrentIndex(m_securityPopUp->findData(int(ftp->security)));
    // setCurrentIndex() signals just when the index changes, so the hint is refreshed here in
    // either case.
    updateHint();
    showWhenStored(ftp->keychainAccount(), FTPDestination::keyringService, m_passwordField);
}

// Throws ServerFormProblem with a text for the user when the address can't be parsed, so callers
// must expect it; saving() passes it on.
ServerDestination FTPServerForm::destination() const
{
    const int index = std::max(0, m_securityPopUp->currentIndex());
    auto destination = FTPDestination::parse(m_addressField->text(), optionalText(m_usernameField->text()),
                                             FTPSecurity(m_securityPopUp->itemData(index).toInt()));
    if (!destination)
        throw ServerFormProblem(
            QStringLiteral("Enter the server’s address, such as ftp.example.com or nas.local:2121."));
    return *destination;
}

// An empty field means that no password was typed, not that the password is empty.
std::optional<QString> FTPServerForm::typedSecret() const
{
    const QString typed = m_passwordField->text();
    return typed.isEmpty() ? std::nullopt : std::optional(typed);
}

// The pinned certificate key and the old keyring account carry over when host and effective port
// are unchanged. Going from port 21 to 2121, for example, drops both, since a key trusted for one
// server says nothing about another. A changed user name alone keeps them.
ServerFormSave FTPServerForm::saving(const ServerDestination& edited) const
{
    // This must be a copy: as() points into a temporary that is gone at the end of the statement.
    auto destination = *this->destination().as<FTPDestination>();
    std::optional<QString> oldAccount;
    if (const auto* old = edited.as<FTPDestination>()) {
        if (old->host == destination.host && old->effectivePort() == destination.effectivePort()) {
            destination.trustedPublicKeySHA256 = old->trustedPublicKeySHA256;
            oldAccount = old->keychainAccount();
        }
    }
    // Runs after the key is carried over and takes the account from the edited destination, so a
    // password goes under the new user while oldAccount still names the previous entry.
    auto work =
        PasswordLogin::savingWork(m_passwordField->text(), FTPServerKind::passwordStore(),
                                  destination.keychainAccount(), destination.displayName(), oldAccount);
    return {destination, std::move(work)};
}

void FTPServerForm::focusFirstField()
{
    m_addressField->setFocus(Qt::OtherFocusReason);
}

} // namespace Pallesk
