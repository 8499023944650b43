#include "S3TestConnection.h"

#include <QUuid>

namespace Pallesk::Testing {

std::shared_ptr<S3FileSystemProvider> connectToLoopback(quint16 port, std::optional<QString> bucket,
                                                        S3Limits limits, QString region, QString secret)
{
    S3Destination destination;
    destination.accessKeyID = QStringLiteral("S3RVER");
    destination.endpoint = QStringLiteral("http://127.0.0.1:%1").arg(port);
    destination.region = std::move(region);
    destination.bucket = std::move(bucket);
    S3FileSystemProvider::ConnectOptions options;
    options.limits = limits;
    return S3FileSystemProvider::connect(destination, secret, std::nullopt,
                                         QStringLiteral("/nonexistent/config"),
                                         QStringLiteral("/nonexistent/credentials"), options);
}

QString uniqueBucketName(const QString& stem)
{
    return stem + u'-' + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

} // namespace Pallesk::Testing
