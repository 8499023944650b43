#include "AWSSigner.h"
#include "IndependentSigner.h"
#include "SignatureHashes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Pallesk;
using Pallesk::Testing::independentlySigned;
using Pallesk::Testing::smithySigned;
using Pallesk::Testing::testDataObject;

namespace {

QDateTime amzDate(const QString& text)
{
    QDateTime date = QDateTime::fromString(text, QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    date.setTimeZone(QTimeZone::utc());
    return date;
}

AWSSigner signerOf(const QJsonObject& row)
{
    AWSCredentials keys{row.value("accessKeyID").toString(), row.value("secretAccessKey").toString(), {}, {}};
    if (row.contains("sessionToken"))
        keys.sessionToken = row.value("sessionToken").toString();
    return AWSSigner(keys, row.value("region").toString(), row.value("service").toString());
}

AWSRequest requestOf(const QJsonObject& row)
{
    AWSRequest request;
    request.method = row.value("method").toString().toLatin1();
    request.url = QUrl::fromEncoded(row.value("url").toString().toUtf8(), QUrl::StrictMode);
    for (const QJsonValue& header : row.value("headers").toArray())
        request.headers.append({header[0].toString().toUtf8(), header[1].toString().toUtf8()});
    return request;
}

QString signedAuthorization(const QJsonObject& row)
{
    AWSRequest request = requestOf(row);
    signerOf(row).sign(request, row.value("payloadHash").toString(), amzDate(row.value("date").toString()));
    return QString::fromUtf8(request.header("authorization").value_or(QByteArray()));
}

QUrl presigned(const QJsonObject& row)
{
    return signerOf(row).presignedURL(
        QUrl::fromEncoded(row.value("url").toString().toUtf8(), QUrl::StrictMode),
        row.value("method").toString(), row.value("expires").toInteger(),
        amzDate(row.value("date").toString()));
}

const QDateTime frozen(QDate(2026, 12, 27), QTime(4, 30, 15), QTimeZone::utc());
const AWSCredentials longTerm{"AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY", {}, {}};

} // namespace

TEST(AWSSigner, MatchesThePublishedExamples)
{
    const QJsonObject examples = testDataObject("sigv4-published-examples.json");
    for (const QJsonValue& value : examples.value("headerSigning").toArray()) {
        const QJsonObject row = value.toObject();
        const QString authorization = signedAuthorization(row);
        EXPECT_EQ(authorization, "AWS4-HMAC-SHA256 Credential=" + row.value("accessKeyID").toString() + "/" +
                                     row.value("date").toString().left(8) + "/us-east-1/s3/aws4_request, " +
                                     "SignedHeaders=" + row.value("signedHeaders").toString() +
                                     ", Signature=" + row.value("signature").toString())
            << row.value("name").toString().toStdString();
    }
    for (const QJsonValue& value : examples.value("presignedURLs").toArray()) {
        const QJsonObject row = value.toObject();
        const QUrlQuery query(presigned(row));
        EXPECT_EQ(query.queryItemValue("X-Amz-Signature"), row.value("signature").toString());
    }
    for (const QJsonValue& value : examples.value("signingKeys").toArray()) {
        const QJsonObject row = value.toObject();
        const AWSSigner signer({"", row.value("secretAccessKey").toString(), {}, {}},
                               row.value("region").toString(), row.value("service").toString());
        EXPECT_EQ(hexString(signer.signingKey(row.value("dateStamp").toString())),
                  row.value("signingKey").toString());
    }
    for (const QJsonValue& value : examples.value("postPolicies").toArray()) {
        // The published policy is signed as it stands; our own policies go through the same key and HMAC.
        const QJsonObject row = value.toObject();
        const AWSSigner signer({"", row.value("secretAccessKey").toString(), {}, {}},
                               row.value("region").toString(), row.value("service").toString());
        EXPECT_EQ(hexString(SignatureHashes::hmacSha256(signer.signingKey(row.value("dateStamp").toString()),
                                                        row.value("policy").toString().toUtf8())),
                  row.value("signature").toString());
    }
}

TEST(AWSSigner, CanonicalPieces)
{
    struct Case {
        const char* url;
        const char* uri;
        const char* query;
        const char* host;
    };
    const Case cases[] = {
        {"https://b.example.com/", "/", "", "b.example.com"},
        {"https://b.example.com", "/", "", "b.example.com"},
        {"http://127.0.0.1:9000/b/k", "/b/k", "", "127.0.0.1:9000"},
        {"https://b.example.com/?versioning", "/", "versioning=", "b.example.com"},
        {"https://b.example.com/?b=2&a=1&a=0", "/", "a=0&a=1&b=2", "b.example.com"},
        {"https://b.example.com/?prefix=a%2Fb%2Bc%20d~e", "/", "prefix=a%2Fb%2Bc%20d~e", "b.example.com"},
        {"https://b.example.com/a/./../b//c/", "/a/./../b//c/", "", "b.example.com"},
        {"https://b.example.com/a%20b%2Bc%C3%BC", "/a%20b%2Bc%C3%BC", "", "b.example.com"},
    };
    for (const Case& c : cases) {
        const QUrl url = QUrl::fromEncoded(c.url, QUrl::StrictMode);
        EXPECT_EQ(AWSSigner::canonicalURI(url), c.uri) << c.url;
        EXPECT_EQ(AWSSigner::canonicalQuery(url), c.query) << c.url;
        EXPECT_EQ(AWSSigner::hostEntry(url), c.host) << c.url;
    }

    EXPECT_EQ(AWSSigner::amzDate(frozen.toOffsetFromUtc(-5 * 3600)), "20261227T043015Z");
    EXPECT_EQ(AWSSigner::encodePath("photos/a b+c.jpg"), "photos/a%20b%2Bc.jpg");
    EXPECT_EQ(AWSSigner::encodePath("a//b/"), "a//b/");
    EXPECT_EQ(AWSSigner::encodePath(QString::fromUtf8("\xc3\xbc~")), "%C3%BC~");
    EXPECT_EQ(AWSSigner::encodePath(""), "");
}

TEST(AWSSigner, HeaderSigningTrimsValuesAndReplacesAuthorization)
{
    const AWSSigner signer(longTerm, "us-east-1", "s3");
    AWSRequest request;
    request.method = "PUT";
    request.url = QUrl("https://b.example.com/k");
    request.headers = {{"AUTHORIZATION", "stale"}, {"X-Meta", " \ta  b\t "}, {"Content-Type", "text/plain"}};

    const QString canonical = signer.canonicalRequest(request, "UNSIGNED");
    EXPECT_EQ(canonical, "PUT\n/k\n\ncontent-type:text/plain\nhost:b.example.com\nx-meta:a b\n\n"
                         "content-type;host;x-meta\nUNSIGNED");

    signer.sign(request, sha256Hex({}), frozen);
    int authorizations = 0;
    for (const auto& field : request.headers)
        authorizations += field.first.toLower() == "authorization";
    EXPECT_EQ(authorizations, 1);
    const QString authorization = QString::fromUtf8(*request.header("Authorization"));
    EXPECT_TRUE(
        authorization.contains("SignedHeaders=content-type;host;x-amz-content-sha256;x-amz-date;x-meta,"));
    EXPECT_EQ(request.header("x-amz-date"), "20261227T043015Z");
    EXPECT_FALSE(request.header("x-amz-security-token"));
}

TEST(AWSSigner, PresignedAndPolicyFieldsWithTemporaryKeys)
{
    AWSCredentials temporary = longTerm;
    temporary.sessionToken = "token/with+plus";
    const AWSSigner signer(temporary, "eu-west-1", "s3");

    const QUrl url = signer.presignedURL(QUrl("https://b.example.com/k?versionId=v1"), "GET", 60, frozen);
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyEncoded);
    ASSERT_EQ(items.size(), 8);
    EXPECT_EQ(items.first().first, "versionId");
    EXPECT_EQ(items.at(6), (std::pair<QString, QString>("X-Amz-Security-Token", "token%2Fwith%2Bplus")));
    EXPECT_EQ(items.last().first, "X-Amz-Signature");
    EXPECT_EQ(QUrlQuery(signer.presignedURL(QUrl("https://b.example.com/k"), "GET", 60, frozen))
                  .queryItems()
                  .size(),
              6 + 1);

    const QList<QJsonValue> conditions{QJsonObject{{"bucket", "b"}}, QJsonArray{"starts-with", "$key", "up/"},
                                       QJsonArray{"content-length-range", 0, qint64(5368709120)}};
    const QDateTime expiration = frozen.addSecs(3600);
    const QList<S3FormField> fields = signer.postPolicyFields(conditions, expiration, frozen);
    QStringList names;
    for (const S3FormField& field : fields)
        names.append(field.name);
    EXPECT_EQ(names, QStringList({"x-amz-algorithm", "x-amz-credential", "x-amz-date", "x-amz-security-token",
                                  "policy", "x-amz-signature"}));
    const QByteArray policy = QByteArray::fromBase64(fields.at(4).value.toLatin1());
    EXPECT_EQ(policy, "{\"conditions\":[{\"bucket\":\"b\"},[\"starts-with\",\"$key\",\"up/\"],"
                      "[\"content-length-range\",0,5368709120],{\"x-amz-algorithm\":\"AWS4-HMAC-SHA256\"},"
                      "{\"x-amz-credential\":\"AKIDEXAMPLE/20261227/eu-west-1/s3/aws4_request\"},"
                      "{\"x-amz-date\":\"20261227T043015Z\"},{\"x-amz-security-token\":\"token/with+plus\"}],"
                      "\"expiration\":\"2026-12-27T05:30:15Z\"}");

    EXPECT_EQ(AWSSigner(longTerm, "eu-west-1", "s3").postPolicyFields(conditions, expiration, frozen).size(),
              5);
    const auto unserialisable =
        AWSSigner(longTerm, "eu-west-1", "s3")
            .postPolicyFields({QJsonValue(QJsonValue::Undefined)}, expiration, frozen);
    EXPECT_EQ(unserialisable.at(3).value, "");
}

TEST(AWSSigner, AgreesWithTheIndependentSigners)
{
    const QString host = "https://examplebucket.s3.amazonaws.com/";
    const QStringList keys{
        "photos/a b+c.jpg", "tilde~and+plus",   QString::fromUtf8("caf\xc3\xa9/\xe6\x97\xa5.txt"), "a//b",
        "folder/",          "./dot/../segments"};
    const QStringList queries{"", "?prefix=a%2Fb&delimiter=%2F",
                              "?uploads=", "?list-type=2&continuation-token=", "?versionId=3%2B3"};
    struct Row {
        QJsonObject json;
        QString ours;
        const char* answerKey;
    };
    QList<Row> rows;
    int index = 0;
    for (const QString& key : keys) {
        for (const QString& query : queries) {
            const bool temporary = index % 2 == 1;
            QJsonObject json{{"accessKeyID", "AKIDEXAMPLE"},
                             {"secretAccessKey", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY"},
                             {"region", index % 3 == 0 ? "us-east-1" : "eu-central-1"},
                             {"service", "s3"},
                             {"date", AWSSigner::amzDate(frozen.addSecs(index * 3607))},
                             {"method", index % 4 == 0 ? "PUT" : "GET"},
                             {"url", host + AWSSigner::encodePath(key) + query},
                             {"expires", 60 + index}};
            if (temporary)
                json.insert("sessionToken", "FQoGZXIvYXdzE/token+" + QString::number(index));
            json.insert("headers", QJsonArray{QJsonArray{"Content-Type", "text/plain;  charset=utf-8 "},
                                              QJsonArray{"x-amz-meta-note", "  two  inner  blanks"}});
            json.insert("body", "body " + QString::number(index));
            json.insert("payloadHash", sha256Hex("body " + QByteArray::number(index)));
            json.insert("kind", "header");
            rows.append({json, signedAuthorization(json), "authorization"});
            json.insert("kind", "presign");
            json.insert("method", "GET");
            rows.append({json, QString::fromUtf8(presigned(json).toEncoded()), "url"});
            ++index;
        }
    }
    QJsonArray input;
    for (const Row& row : rows)
        input.append(row.json);
    const QJsonArray answers = independentlySigned(input);
    const QJsonArray smithyAnswers = smithySigned(input);
    ASSERT_EQ(answers.size(), rows.size());
    ASSERT_EQ(smithyAnswers.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const std::string url = rows[i].json.value("url").toString().toStdString();
        EXPECT_EQ(rows[i].ours.toStdString(),
                  answers[i].toObject().value(rows[i].answerKey).toString().toStdString())
            << "botocore: " << url;
        const QJsonObject smithy = smithyAnswers[i].toObject();
        if (smithy.contains("authorization"))
            EXPECT_EQ(rows[i].ours.toStdString(), smithy.value("authorization").toString().toStdString())
                << url;
        else
            EXPECT_EQ(QUrlQuery(QUrl(rows[i].ours)).queryItemValue("X-Amz-Signature").toStdString(),
                      smithy.value("signature").toString().toStdString())
                << "smithy: " << url;
    }

    // Policies: the script decodes ours and signs them with its own HMAC chain.
    AWSCredentials temporary = longTerm;
    temporary.sessionToken = "session";
    QJsonArray policies;
    QStringList ourSignatures;
    for (const AWSCredentials& credentials : {longTerm, temporary}) {
        const auto fields = AWSSigner(credentials, "us-west-2", "s3")
                                .postPolicyFields({QJsonObject{{"bucket", "b"}}}, frozen.addDays(1), frozen);
        policies.append(QJsonObject{{"kind", "post"},
                                    {"secretAccessKey", credentials.secretAccessKey},
                                    {"date", AWSSigner::amzDate(frozen)},
                                    {"region", "us-west-2"},
                                    {"service", "s3"},
                                    {"policy", fields.at(fields.size() - 2).value}});
        ourSignatures.append(fields.last().value);
    }
    const QJsonArray policyAnswers = independentlySigned(policies);
    ASSERT_EQ(policyAnswers.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(policyAnswers[i].toObject().value("signature").toString(), ourSignatures[i]);
}
