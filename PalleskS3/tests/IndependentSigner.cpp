#include "IndependentSigner.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

namespace Pallesk::Testing {

QJsonArray independentlySigned(const QJsonArray& rows)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(PALLESK_S3_TEST_TOOLS "/independent-signer.py")});
    if (!process.waitForStarted()) {
        ADD_FAILURE() << "the independent signer did not start";
        return {};
    }
    process.write(QJsonDocument(QJsonObject{{QStringLiteral("rows"), rows}}).toJson());
    process.closeWriteChannel();
    process.waitForFinished(60000);
    const QByteArray output = process.readAllStandardOutput();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(output).object().value(QStringLiteral("answers")).toArray();
}

QJsonObject testDataObject(const QString& name)
{
    QFile file(QStringLiteral(PALLESK_S3_TEST_DATA "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace Pallesk::Testing
