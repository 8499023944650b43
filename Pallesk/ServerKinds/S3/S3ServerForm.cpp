/*
 * Builds the S3 server form and converts between its fields and an S3Destination. Two pop-ups
 * steer it: the service decides how region and endpoint are worked out, and the account decides
 * between a profile of the AWS files and a typed key. updateRows follows both, showing the rows
 * that count and then letting updateAccountInfo refine the placeholders from the chosen profile.
 * On the way out, destination, destinationToConnect and saving go through s3Destination, which
 * throws a ServerFormProblem when a needed region or endpoint is lacking; the last two add their
 * own checks of the key.
 */
#include "S3ServerForm.h"

#include "AWSProfiles.h"
#include "S3ServerKind.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace Pallesk {

using namespace ServerFormFields;

namespace {

const QString keyModeTitle = QStringLiteral("Enter an Access Key…");
// Doubles as the lookup key for this entry: selectedService and fill find the service by its
// title, so they must share this one text with the pop-up.
const QString otherServiceTitle = QStringLiteral("Other S3-Compatible");

} // namespace

S3ServerForm::S3ServerForm(const ServerFormServices& services, QWidget* parent)
    : ServerForm(parent), m_services(services)
{
    // Paths handed in win over the defaults. The completed copies are kept because
    // updateAccountInfo reads the profile from the same files later.
    if (m_services.awsConfigPath.isEmpty())
        m_services.awsConfigPath = AWSProfiles::configFilePath();
    if (m_services.awsCredentialsPath.isEmpty())
        m_services.awsCredentialsPath = AWSProfiles::credentialsFilePath();
    m_servicePopUp = popUp(QStringLiteral("servicePopUp"));
    // The entry for other services is held back and added below the separator, so indexes in the
    // pop-up don't match positions in allCases.
    for (const auto& service : S3Service::allCases()) {
        if (service.value() != S3Service::Case::other)
            m_servicePopUp->addItem(service.displayName());
    }
    m_servicePopUp->insertSeparator(m_servicePopUp->count());
    m_servicePopUp->addItem(otherServiceTitle);
    // activated comes from the user's choice, not from setCurrentIndex, so fill sets off neither
    // step; kindChosen refreshes the rows without a click.
    connect(m_servicePopUp, &QComboBox::activated, this, [this] {
        emit choiceChanged();
        updateRows();
    });
    m_accountPopUp = popUp(QStringLiteral("accountPopUp"));
    const QStringList profiles =
        AWSProfiles::profileNames(m_services.awsConfigPath, m_services.awsCredentialsPath);
    m_accountPopUp->addItems(profiles);
    // The key entry has to stay last, as isKeyMode compares with count() - 1. Two profiles take
    // indexes 0 and 1, the separator 2 and the key entry 3; without profiles the key entry stands
    // alone at 0 and the form starts in key mode.
    if (!profiles.isEmpty())
        m_accountPopUp->insertSeparator(m_accountPopUp->count());
    m_accountPopUp->addItem(keyModeTitle);
    m_accountPopUp->setCurrentIndex(0);
    connect(m_accountPopUp, &QComboBox::activated, this, &S3ServerForm::updateRows);
    m_accountInfoLabel = smallLabel(QStringLiteral("accountInfoLabel"), false);
    m_accountInfoLabel->setFixedWidth(fieldWidth);
    m_accessKeyIDField = textField(QStringLiteral("accessKeyIDField"), QStringLiteral("AKIA…"));
    m_secretAccessKeyField = secureField(QStringLiteral("secretAccessKeyField"), savedIfAddedPlaceholder());
    m_bucketField = textField(QStringLiteral("bucketField"), QStringLiteral("Optional — shows all buckets"));
    m_regionField = textField(QStringLiteral("regionField"), QString(), 160);
    m_endpointField = textField(QStringLiteral("endpointField"), QString());
    QList<Row> rows;
    auto* grid = makeGrid({{QStringLiteral("Service:"), m_servicePopUp},
                           {QStringLiteral("Account:"), m_accountPopUp},
                           {QString(), m_accountInfoLabel},
                           {QStringLiteral("Access key ID:"), m_accessKeyIDField},
                           {QStringLiteral("Secret key:"), m_secretAccessKeyField},
                           {QStringLiteral("Bucket:"), m_bucketField},
                           {QStringLiteral("Region:"), m_regionField},
                           {QStringLiteral("Endpoint:"), m_endpointField}},
                          &rows);
    // These indexes follow the order of the list given to makeGrid, so a row inserted there shifts
    // them. The bucket row (5) isn't kept because it is never hidden.
    m_accountInfoRow = rows[2];
    m_accessKeyIDRow = rows[3];
    m_secretKeyRow = rows[4];
    m_regionRow = rows[6];
    m_endpointRow = rows[7];
    grid->setObjectName(QStringLiteral("s3Grid"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
}

QString S3ServerForm::shortenedKeyID(const QString& accessKeyID)
{
    // "ABCDEFGHIJ" becomes "ABCD…GHIJ", while "ABCDEFGH", with exactly eight characters, stays
    // whole.
    if (accessKeyID.size() > 8)
        return accessKeyID.left(4) + QStringLiteral("…") + accessKeyID.right(4);
    return accessKeyID;
}

QString S3ServerForm::credentialSummary(const AWSCredentialSource& source)
{
    switch (source.kind()) {
    case AWSCredentialSource::Kind::keys:
        return QStringLiteral("Uses access key ") + shortenedKeyID(source.keys()->accessKeyID);
    case AWSCredentialSource::Kind::process:
        return QStringLiteral("Gets temporary keys from the profile’s credential process");
    case AWSCredentialSource::Kind::assumedRole: {
        const QString arn = source.roleSettings()->roleARN;
        // Only the last part of the role's path is shown:
        // "arn:aws:iam::123456789012:role/team/Deploy" gives "Deploy". Text without a slash, or
        // with nothing but slashes, is shown unchanged.
        const auto parts = arn.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        return QStringLiteral("Assumes the role ") +
               (arn.contains(QLatin1Char('/')) && !parts.isEmpty() ? parts.last() : arn);
    }
    case AWSCredentialSource::Kind::sso: {
        const auto* settings = source.ssoSettings();
        return QStringLiteral("Signs in with AWS SSO as %1 in account %2")
            .arg(settings->roleName, settings->accountID);
    }
    }
    return {};
}

bool S3ServerForm::isKeyMode() const
{
    // fill may insert a missing profile at the front, which moves the key entry but leaves it
    // last, so the test still holds.
    return m_accountPopUp->currentIndex() == m_accountPopUp->count() - 1;
}

S3Service S3ServerForm::selectedService() const
{
    const QString title = m_servicePopUp->currentText();
    for (const auto& service : S3Service::allCases()) {
        const QString serviceTitle =
            service.value() == S3Service::Case::other ? otherServiceTitle : service.displayName();
        if (serviceTitle == title)
            return service;
    }
    // Reached when no title matches, for instance when nothing is selected.
    return S3Service::Case::amazon;
}

QString S3ServerForm::webAddressHint() const
{
    return QStringLiteral("Where the bucket’s files are on the web, such as a CDN.");
}

QString S3ServerForm::namePlaceholder() const
{
    return QStringLiteral("Optional — defaults to the bucket or profile");
}

void S3ServerForm::updateRows()
{
    const bool keyMode = isKeyMode();
    const S3Service service = selectedService();
    m_accountInfoRow.setVisible(!keyMode);
    m_accessKeyIDRow.setVisible(keyMode);
    m_secretKeyRow.setVisible(keyMode);
    m_regionRow.setVisible(service.value() != S3Service::Case::cloudflareR2);
    m_endpointRow.setVisible(service.needsEndpoint());
    // Here the region has no fallback and regionAndEndpoint refuses an empty field, so the
    // placeholder doesn't call it optional. Otherwise it names the region used by default.
    if (service.endpointFollowsRegion() && !service.defaultRegion())
        m_regionField->setPlaceholderText(service.regionPlaceholder());
    else
        m_regionField->setPlaceholderText(QStringLiteral("Optional — ") +
                                          service.defaultRegion().value_or(S3Destination::defaultRegion));
    const QString example = S3Service(S3Service::Case::other).endpointPlaceholder();
    if (service.value() == S3Service::Case::cloudflareR2)
        m_endpointField->setPlaceholderText(service.endpointPlaceholder().replace(
            QStringLiteral("ACCOUNT_ID"), QStringLiteral("<account ID>")));
    else if (service.value() == S3Service::Case::other)
        m_endpointField->setPlaceholderText(QStringLiteral("Optional — ") + example);
    else
        m_endpointField->setPlaceholderText(example);
    // Has to come last: it replaces the placeholders set above with the profile's own values where
    // they apply.
    updateAccountInfo();
}

void S3ServerForm::updateAccountInfo()
{
    if (isKeyMode() || m_accountPopUp->currentIndex() < 0) {
        m_accountInfoLabel->clear();
        return;
    }
    const auto profile = AWSProfiles::profile(m_accountPopUp->currentText(), m_services.awsConfigPath,
                                              m_services.awsCredentialsPath);
    // The files are read anew each time, so a profile listed when the form was built can be gone
    // by now.
    if (!profile) {
        m_accountInfoLabel->clear();
        return;
    }
    const S3Service service = selectedService();
    // Only the placeholder changes; the field stays empty and the destination then carries no
    // region. Where the endpoint is built from the region, the profile's region is not offered,
    // because regionAndEndpoint doesn't consult the profile.
    if (!service.endpointFollowsRegion() && profile->region)
        m_regionField->setPlaceholderText(*profile->region + QStringLiteral(" (from profile)"));
    if (service.needsEndpoint() && profile->endpoint)
        m_endpointField->setPlaceholderText(*profile->endpoint + QStringLiteral(" (from profile)"));
    // Tested first, so an unsupported source is reported even if the profile also has a usable
    // one.
    if (profile->unsupportedCredentialSource)
        m_accountInfoLabel->setText(QStringLiteral("Signs in by %1, which isn’t supported yet")
                                        .arg(*profile->unsupportedCredentialSource));
    else if (profile->credentialSource)
        m_accountInfoLabel->setText(credentialSummary(*profile->credentialSource));
    else
        m_accountInfoLabel->setText(QStringLiteral("No access key in ~/.aws/credentials"));
}

void S3ServerForm::fill(const ServerDestination& destination)
{
    const auto* s3 = destination.as<S3Destination>();
    if (!s3)
        return;
    if (s3->profileName) {
        // A saved profile that is no longer in the AWS files is added at the top, so that editing
        // the server doesn't silently switch it to another account.
        if (m_accountPopUp->findText(*s3->profileName) < 0)
            m_accountPopUp->insertItem(0, *s3->profileName);
        m_accountPopUp->setCurrentIndex(m_accountPopUp->findText(*s3->profileName));
    } else {
        m_accountPopUp->setCurrentIndex(m_accountPopUp->count() - 1);
        m_accessKeyIDField->setText(s3->accessKeyID.value_or(QString()));
        // The secret itself isn't loaded into the form. Left empty on saving, the field means that
        // the stored secret is kept.
        m_secretAccessKeyField->setPlaceholderText(savedPasswordPlaceholder());
    }
    // The destination holds no service, so it is inferred from the endpoint.
    const S3Service service = S3Service::forEndpoint(s3->endpoint);
    m_servicePopUp->setCurrentIndex(m_servicePopUp->findText(
        service.value() == S3Service::Case::other ? otherServiceTitle : service.displayName()));
    m_bucketField->setText(s3->bucket.value_or(QString()));
    // The region of R2 is fixed by regionAndEndpoint and its row is hidden, so the stored value
    // isn't put in the field.
    m_regionField->setText(service.value() == S3Service::Case::cloudflareR2 ? QString()
                                                                            : s3->region.value_or(QString()));
    // An endpoint that the service derives is left out of the field; regionAndEndpoint works it
    // out again from the region.
    m_endpointField->setText(service.needsEndpoint() ? s3->endpoint.value_or(QString()) : QString());
}

void S3ServerForm::focusFirstField()
{
    QWidget* field = isKeyMode() ? static_cast<QWidget*>(m_accessKeyIDField) : m_bucketField;
    field->setFocus(Qt::OtherFocusReason);
}

// Returns the region and endpoint to store, either of which can be absent. Text in a hidden field
// may remain from an earlier choice of service, so each case decides for itself which fields
// count.
std::pair<std::optional<QString>, std::optional<QString>>
S3ServerForm::regionAndEndpoint(S3Service service) const
{
    const bool isR2 = service.value() == S3Service::Case::cloudflareR2;
    std::optional<QString> region =
        isR2 ? std::optional(QStringLiteral("auto")) : optionalText(m_regionField->text());
    const auto endpointText = optionalText(m_endpointField->text());
    // The typed region wins over the service's default, and the endpoint is computed from the
    // result; typed endpoint text is ignored.
    if (service.endpointFollowsRegion()) {
        if (!region)
            region = service.defaultRegion();
        if (!region)
            throw ServerFormProblem(QStringLiteral("Enter the region your %1 account is in, such as %2.")
                                        .arg(service.displayName(), service.regionPlaceholder()));
        return std::pair(region, service.endpoint(*region));
    }
    if (isR2 && !endpointText)
        throw ServerFormProblem(QStringLiteral(
            "Enter your account’s S3 API address, from the R2 page in Cloudflare’s dashboard."));
    // Drops endpoint text left over from another service, which would otherwise redirect an Amazon
    // destination.
    if (service.value() == S3Service::Case::amazon)
        return std::pair(region, std::optional<QString>());
    return std::pair(region, endpointText);
}

// Sets either the profile name or the access key ID, never both. In key mode the ID may still be
// absent, which destinationToConnect and saving check for themselves.
S3Destination S3ServerForm::s3Destination() const
{
    const auto regionEndpoint = regionAndEndpoint(selectedService());
    S3Destination destination;
    const bool keyMode = isKeyMode();
    if (!keyMode)
        destination.profileName = m_accountPopUp->currentText();
    if (keyMode)
        destination.accessKeyID = optionalText(m_accessKeyIDField->text());
    destination.region = regionEndpoint.first;
    destination.endpoint = regionEndpoint.second;
    destination.bucket = optionalText(m_bucketField->text());
    return destination;
}

ServerDestination S3ServerForm::destination() const
{
    return s3Destination();
}

std::optional<QString> S3ServerForm::typedSecret() const
{
    // Absent means that no secret applies; in key mode an empty field gives an empty string
    // instead, which destinationToConnect turns away.
    if (!isKeyMode())
        return std::nullopt;
    return m_secretAccessKeyField->text().trimmed();
}

ServerDestination S3ServerForm::destinationToConnect() const
{
    const auto destination = s3Destination();
    if (isKeyMode() && (!destination.accessKeyID || m_secretAccessKeyField->text().trimmed().isEmpty()))
        throw ServerFormProblem(QStringLiteral("Enter both the access key ID and the secret access key."));
    return destination;
}

ServerFormSave S3ServerForm::saving(const ServerDestination&) const
{
    const auto destination = s3Destination();
    if (!isKeyMode())
        return {destination, [] { return std::optional<QString>(); }};
    // Form errors are thrown right away, while the keyring is left to the returned function, as
    // reading and writing it can block.
    if (!destination.accessKeyID)
        throw ServerFormProblem(QStringLiteral("Enter the access key ID."));
    const QString secret = m_secretAccessKeyField->text().trimmed();
    const QString keyID = *destination.accessKeyID;
    // Captures two strings and not the form, so it doesn't depend on the widgets still existing.
    // It returns a message for the user, or nothing on success. An empty secret is accepted only
    // if the keyring already has one for this key ID.
    return {destination, [secret, keyID]() -> std::optional<QString> {
                if (!secret.isEmpty())
                    S3ServerKind::saveSecret(secret, keyID);
                else if (!S3ServerKind::readSecret(keyID))
                    return QStringLiteral("Enter the secret access key for %1.").arg(shortenedKeyID(keyID));
                return std::nullopt;
            }};
}

} // namespace Pallesk
