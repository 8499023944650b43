#pragma once

#include "AWSCredentialSource.h"
#include "S3Destination.h"
#include "S3Service.h"
#include "SavedServerKind.h"
#include "ServerFormFields.h"

#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;

namespace Pallesk {

// The S3 fields: the service (AWS or a compatible one), the account (a profile of the AWS files, or an
// access key typed here with its secret), bucket, region and endpoint, each shown only where the service
// uses it.
class S3ServerForm final : public ServerForm {
    Q_OBJECT
public:
    S3ServerForm(const ServerFormServices& services, QWidget* parent);

    void fill(const ServerDestination& destination) override;
    [[nodiscard]] ServerDestination destination() const override;
    [[nodiscard]] ServerDestination destinationToConnect() const override;
    [[nodiscard]] ServerFormSave saving(const ServerDestination& edited) const override;
    [[nodiscard]] std::optional<QString> typedSecret() const override;
    void focusFirstField() override;
    void kindChosen() override { updateRows(); }
    [[nodiscard]] bool hasWebFolder() const override { return false; }
    [[nodiscard]] QString webAddressHint() const override;
    [[nodiscard]] QString namePlaceholder() const override;

    [[nodiscard]] S3Service selectedService() const;

    // One line about where a profile's keys come from.
    [[nodiscard]] static QString credentialSummary(const AWSCredentialSource& source);
    // An access key ID as the form shows it: first four, "…", last four when longer than eight.
    [[nodiscard]] static QString shortenedKeyID(const QString& accessKeyID);

private:
    [[nodiscard]] bool isKeyMode() const;
    void updateRows();
    void updateAccountInfo();
    [[nodiscard]] std::pair<std::optional<QString>, std::optional<QString>>
    regionAndEndpoint(S3Service service) const;
    [[nodiscard]] S3Destination s3Destination() const;

    ServerFormServices m_services;
    QComboBox* m_servicePopUp = nullptr;
    QComboBox* m_accountPopUp = nullptr;
    QLabel* m_accountInfoLabel = nullptr;
    QLineEdit* m_accessKeyIDField = nullptr;
    QLineEdit* m_secretAccessKeyField = nullptr;
    QLineEdit* m_regionField = nullptr;
    QLineEdit* m_bucketField = nullptr;
    QLineEdit* m_endpointField = nullptr;
    // The rows that come and go with the account and the service.
    ServerFormFields::Row m_accountInfoRow, m_accessKeyIDRow, m_secretKeyRow, m_regionRow, m_endpointRow;
};

} // namespace Pallesk
