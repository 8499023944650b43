#include "AWSSigner.h"
#include "S3Error.h"
#include "S3XMLElement.h"
#include "SignatureHashes.h"
#include "TemporaryFolder.h"
#include "TestServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

const TestServerEnvironment* const s3rver =
    addTestServerEnvironment("s3rver", {.environment = {"PALLESK_S3RVER_BUCKETS=signed"}});

const AWSCredentials s3rverKeys{"S3RVER", "S3RVER", {}, {}};

struct Answer {
    int status = 0;
    QByteArray body;
};

// curl, the standard client, sends what we signed; it keeps the path as it is.
Answer curl(QStringList arguments)
{
    arguments.prepend("--path-as-is");
    arguments.prepend("\n%{http_code}");
    arguments.prepend("--write-out");
    arguments.prepend("-sS");
    QProcess process;
    process.start("curl", arguments);
    process.waitForFinished(60000);
    QByteArray output = process.readAllStandardOutput();
    const qsizetype lastLine = output.lastIndexOf('\n');
    const int status = output.mid(lastLine + 1).toInt();
    output.truncate(std::max<qsizetype>(lastLine, 0));
    return {status, output};
}

Answer sendSigned(const AWSCredentials& keys, const QByteArray& method, const QString& url,
                  const QByteArray& body = {}, const QList<std::pair<QByteArray, QByteArray>>& headers = {})
{
    AWSRequest request;
    request.method = method;
    request.url = QUrl::fromEncoded(url.toUtf8(), QUrl::StrictMode);
    request.headers = headers;
    AWSSigner(keys, "us-east-1", "s3").sign(request, sha256Hex(body), QDateTime::currentDateTimeUtc());
    const TemporaryFolder folder;
    QStringList arguments{"-X", QString::fromLatin1(method), QString::fromUtf8(request.url.toEncoded())};
    for (const auto& [name, value] : request.headers)
        arguments << "-H" << QString::fromUtf8(name + ": " + value);
    if (!body.isNull())
        arguments << "--data-binary"
                  << "@" + folder.write("body", body);
    return curl(arguments);
}

QString base()
{
    return QStringLiteral("http://127.0.0.1:%1/signed/").arg(s3rver->server().port());
}

} // namespace

TEST(S3rverSigning, SignedRequestsStoreAndReadObjects)
{
    const QStringList keys{"plain.txt", "with blanks + plus ~tilde",
                           QString::fromUtf8("caf\xc3\xa9/\xe6\x97\xa5"), "deep/folder/"};
    for (const QString& key : keys) {
        const QByteArray body = "contents of " + key.toUtf8();
        const QString url = base() + AWSSigner::encodePath(key);
        const Answer put =
            sendSigned(s3rverKeys, "PUT", url, body,
                       {{"Content-Type", "text/plain;  charset=utf-8"}, {"x-amz-meta-note", " a  b "}});
        EXPECT_EQ(put.status, 200) << key.toStdString() << put.body.toStdString();
        const Answer get = sendSigned(s3rverKeys, "GET", url, {}, {{"Range", "bytes=0-7"}});
        EXPECT_EQ(get.status, 206) << key.toStdString();
        EXPECT_EQ(get.body, body.left(8));
    }
    const Answer listing = sendSigned(s3rverKeys, "GET", base() + "?list-type=2&prefix=deep%2F");
    EXPECT_EQ(listing.status, 200);
    EXPECT_EQ(S3XMLElement::parse(listing.body)->child("Contents")->child("Key")->text, "deep/folder/");

    // An access key the server doesn't know is refused with a code that means the key itself was rejected.
    const Answer refused = sendSigned({"NOBODY", "S3RVER", {}, {}}, "GET", base() + "plain.txt");
    EXPECT_EQ(refused.status, 403);
    const auto error = S3XMLElement::parse(refused.body);
    ASSERT_TRUE(error);
    EXPECT_TRUE(S3Error::isRejectedKeyCode(error->child("Code")->text)) << refused.body.toStdString();
}

TEST(S3rverSigning, PresignedGETAndPostedPolicyForm)
{
    ASSERT_EQ(sendSigned(s3rverKeys, "PUT", base() + "shared%20file.txt", "shared").status, 200);
    const QUrl link =
        AWSSigner(s3rverKeys, "us-east-1", "s3")
            .presignedURL(QUrl::fromEncoded((base() + "shared%20file.txt").toUtf8(), QUrl::StrictMode), "GET",
                          300, QDateTime::currentDateTimeUtc());
    const Answer fetched = curl({QString::fromUtf8(link.toEncoded())});
    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(fetched.body, "shared");

    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto fields =
        AWSSigner(s3rverKeys, "us-east-1", "s3")
            .postPolicyFields({QJsonObject{{"bucket", "signed"}}, QJsonArray{"starts-with", "$key", "inbox/"},
                               QJsonArray{"starts-with", "$Content-Type", ""},
                               QJsonArray{"content-length-range", 0, qint64(5368709120)}},
                              now.addSecs(600), now);
    const TemporaryFolder folder;
    QStringList arguments{"-X", "POST", base().chopped(1)};
    for (const S3FormField& field : fields)
        arguments << "-F" << field.name + "=" + field.value;
    arguments << "-F"
              << "key=inbox/posted.txt"
              << "-F"
              << "Content-Type=text/plain"
              << "-F"
              << "file=@" + folder.write("posted.txt", "posted body");
    const Answer posted = curl(arguments);
    EXPECT_GE(posted.status, 200) << posted.body.toStdString();
    EXPECT_LT(posted.status, 300) << posted.body.toStdString();
    EXPECT_EQ(sendSigned(s3rverKeys, "GET", base() + "inbox/posted.txt").body, "posted body");
    if (HasFailure())
        ADD_FAILURE() << s3rver->server().log().toStdString();
}
