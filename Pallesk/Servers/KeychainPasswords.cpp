#include "KeychainPasswords.h"

#include "Keyring.h"

namespace Pallesk::KeychainPasswords {

std::optional<QString> read(const QString& account, const QString& service)
{
    try {
        return Keyring::find(service, account);
    } catch (const KeyringError&) {
        return std::nullopt;
    }
}

void save(const QString& secret, const QString& account, const QString& service, const QString& label)
{
    try {
        Keyring::store(service, account, secret, label);
    } catch (const KeyringError&) {
    }
}

void remove(const QString& account, const QString& service)
{
    try {
        Keyring::remove(service, account);
    } catch (const KeyringError&) {
    }
}

void saveS3Secret(const QString& secret, const QString& accessKeyID)
{
    save(secret, accessKeyID, s3Service, QStringLiteral("Pallesk S3 key ") + accessKeyID);
}

std::optional<QString> readS3Secret(const QString& accessKeyID)
{
    if (auto secret = read(accessKeyID, s3Service))
        return secret;
    auto older = read(accessKeyID, olderS3Service);
    if (!older)
        return std::nullopt;
    saveS3Secret(*older, accessKeyID);
    remove(accessKeyID, olderS3Service);
    return older;
}

} // namespace Pallesk::KeychainPasswords
