#pragma once

#include <QString>

#include <optional>

namespace Pallesk {

// The keyring items of saved servers: generic passwords named by a service ("com.wexfold.Pallesk.webdav"
// ...) and an account within it, the secret as UTF-8, a label set when the item is made and kept by later
// saves. Failures are never reported: a read gives none, a save or deletion ends quietly. Every call blocks
// on D-Bus: never on the main thread.
namespace KeychainPasswords {

inline const QString s3Service = QStringLiteral("com.wexfold.Pallesk.s3");
// Where S3 secrets were kept before; read, moved to s3Service and deleted.
inline const QString olderS3Service = QStringLiteral("com.quenlib.Pallesk.s3");
inline const QString webDAVService = QStringLiteral("com.wexfold.Pallesk.webdav");
inline const QString ftpService = QStringLiteral("com.wexfold.Pallesk.ftp");

[[nodiscard]] std::optional<QString> read(const QString& account, const QString& service);
// Sets the secret of an existing item, or makes the item with label.
void save(const QString& secret, const QString& account, const QString& service, const QString& label);
void remove(const QString& account, const QString& service);

// An S3 secret access key under s3Service, labelled "Pallesk S3 key " and the access key ID.
void saveS3Secret(const QString& secret, const QString& accessKeyID);
// The secret under s3Service, else the one under the older service, which is then moved over.
[[nodiscard]] std::optional<QString> readS3Secret(const QString& accessKeyID);

} // namespace KeychainPasswords

} // namespace Pallesk
