/*
 * Runs a signing script in a child process, sending it JSON rows on standard input and reading its
 * answers from standard output. The two signers share that path and differ just in the program and
 * script they start. A third helper loads a JSON object from the test data folder. Problems are
 * recorded as test failures rather than thrown, so a caller still gets a value, possibly an empty
 * one.
 */
#include "IndependentSigner.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

namespace Pallesk::Testing {

namespace {

QJsonArray signedBy(const QString& program, const QStringList& arguments, const QJsonArray& rows)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        ADD_FAILURE() << "the independent signer did not start";
        return {};
    }
    process.write(QJsonDocument(QJsonObject{{QStringLiteral("rows"), rows}}).toJson());
    // Signals the end of the input; a script that reads until then would otherwise wait until the
    // 60-second timeout.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    const QByteArray output = process.readAllStandardOutput();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // Output that is not JSON ends up as an empty array, because a null document yields an empty
    // object.
    return QJsonDocument::fromJson(output).object().value(QStringLiteral("answers")).toArray();
}

} // namespace

QJsonArray independentlySigned(const QJsonArray& rows)
{
    return signedBy(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(PALLESK_S3_TEST_TOOLS "/independent-signer.py")}, rows);
}

QJsonArray smithySigned(const QJsonArray& rows)
{
    return signedBy(
        QStringLiteral("node"),
        {QStringLiteral(PALLESK_S3_TEST_TOOLS "/smithy-signer.cjs"), QStringLiteral(PALLESK_NODE_MODULES)},
        rows);
}

QJsonObject testDataObject(const QString& name)
{
    QFile file(QStringLiteral(PALLESK_S3_TEST_DATA "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace Pallesk::Testing
