/*
 * Starts vsftpd test servers and checks how a connection treats a certificate that isn't trusted,
 * and how certificates are read and described. The first test carries one public key pin through
 * three stages: refused without it, accepted with it, refused again once a second server presents
 * another key. Failed connections are turned into FTPError values that the assertions can inspect,
 * and the servers' logs show what the client sent.
 */
#include "FTPCertificates.h"
#include "FTPError.h"
#include "FTPTestServers.h"
#include "ProviderPath.h"

#include <QFile>

#include <gtest/gtest.h>

namespace Pallesk::Testing {

namespace {

// Returns the caught error by value so that the caller can inspect it after the connection attempt
// is over. Any other outcome is recorded as a failure without ending the test. The storage error
// returned then is only a filler: the callers compare the kind with ASSERT_EQ first, which ends
// the test before a certificate is asked of it.
FTPError connectFailure(const FTPDestination& destination)
{
    try {
        (void)connectTo(destination);
    } catch (const FTPError& error) {
        return error;
    } catch (const std::exception& other) {
        ADD_FAILURE() << "expected an FTPError, got " << other.what();
        return FTPError::insufficientStorage();
    }
    ADD_FAILURE() << "the connection was made";
    return FTPError::insufficientStorage();
}

// Joins the logs of the explicit and the implicit TLS service, so one search covers both. A log
// that can't be opened adds nothing.
QByteArray protocolLogs(const TestServer& server)
{
    QByteArray all;
    for (const auto* name : {"vsftpd.log", "vsftpd-implicit.log"}) {
        QFile file(server.filePath(QString::fromLatin1(name)));
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

} // namespace

// The common name travels to the server's start in its environment. Giving each server its own
// name lets a test tell whose certificate it was shown.
std::unique_ptr<TestServer> selfSignedServer(const QString& commonName)
{
    TestServerOptions options;
    options.environment = {QStringLiteral("PALLESK_VSFTPD_SELF_SIGNED=") + commonName};
    return TestServer::start(QStringLiteral("vsftpd"), options);
}

TEST(FTPTrust, ASelfSignedCertificateIsShownPinnedAndNoticedWhenItChanges)
{
    auto server = selfSignedServer(QStringLiteral("first.test"));
    const auto pem = server->filePath(QStringLiteral("tls/server.pem"));

    auto destination = vsftpdDestination(*server, FTPSecurity::explicitTLS);
    const auto untrusted = connectFailure(destination);
    // Fatal on purpose: the certificate read below belongs to an error of this kind.
    ASSERT_EQ(untrusted.kind(), FTPError::Kind::untrustedCertificate)
        << untrusted.description().toStdString();
    // The destination carried no pin yet, so there was nothing the certificate could have changed
    // from.
    EXPECT_FALSE(untrusted.hasChanged());
    const auto& certificate = untrusted.certificate();
    EXPECT_EQ(certificate.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(certificate.subject, QStringLiteral("first.test"));
    EXPECT_EQ(certificate.fingerprint, opensslFingerprint(pem));
    // A fingerprint of 32 bytes written as hex pairs with a separator between them: 64 digits + 31
    // separators = 95.
    EXPECT_EQ(certificate.fingerprint.size(), 95);
    EXPECT_EQ(certificate.publicKeySHA256, opensslPin(pem));
    // The Base64 form of a 32-byte SHA-256 hash: 11 groups of 4 characters, the last one padded,
    // make 44.
    EXPECT_EQ(certificate.publicKeySHA256.size(), 44);
    // Must stop the test when empty, because the next line dereferences it.
    ASSERT_TRUE(certificate.expiresAt);
    EXPECT_GT(*certificate.expiresAt, QDateTime::currentDateTimeUtc());
    EXPECT_EQ(untrusted.description(),
              QStringLiteral("The certificate of “127.0.0.1” isn’t trusted by this computer."));

    // Trusted: the pin connects, over explicit and implicit TLS.
    destination.trustedPublicKeySHA256 = certificate.publicKeySHA256;
    EXPECT_NO_THROW((void)connectTo(destination));
    // The pin names the server's key, not a port or a TLS mode, so the value learnt over explicit
    // TLS has to work here too.
    auto implicit = vsftpdDestination(*server, FTPSecurity::implicitTLS);
    implicit.trustedPublicKeySHA256 = certificate.publicKeySHA256;
    const auto implicitProvider = connectTo(implicit);
    // A listing travels over FTP's separate data connection, so this goes further than the login
    // does.
    EXPECT_NO_THROW((void)implicitProvider->contentsOfFolder(server->filePath(QStringLiteral("data"))));

    // The server at 127.0.0.1 now presents another certificate: the pin no longer matches, and the user's
    // name and password never reached it.
    server.reset();
    auto replaced = selfSignedServer(QStringLiteral("second.test"));
    auto moved = vsftpdDestination(*replaced, FTPSecurity::explicitTLS);
    // The old pin is taken from the first error, which outlives the server that caused it.
    moved.trustedPublicKeySHA256 = certificate.publicKeySHA256;
    const auto changed = connectFailure(moved);
    ASSERT_EQ(changed.kind(), FTPError::Kind::untrustedCertificate) << changed.description().toStdString();
    // Unlike the first refusal, a pin was set this time and didn't match.
    EXPECT_TRUE(changed.hasChanged());
    EXPECT_EQ(changed.description(),
              QStringLiteral("The certificate of “127.0.0.1” has changed since you trusted it."));
    EXPECT_EQ(
        changed.recoverySuggestion(),
        QStringLiteral("Someone may be pretending to be the server. Only trust the new certificate if you "
                       "know why it changed."));
    // The error describes the certificate presented now, not the pinned one; these are the values
    // a user would be agreeing to.
    EXPECT_EQ(changed.certificate().subject, QStringLiteral("second.test"));
    EXPECT_EQ(changed.certificate().publicKeySHA256,
              opensslPin(replaced->filePath(QStringLiteral("tls/server.pem"))));
    // The certificate has to be judged before the login commands go out. Either string in a log
    // would mean that the login was sent first.
    const auto log = protocolLogs(*replaced);
    EXPECT_FALSE(log.contains(passwordAccount.name)) << log.toStdString();
    EXPECT_FALSE(log.contains(passwordAccount.password)) << log.toStdString();
}

TEST(FTPTrust, CertificatesAreDescribedFromTheirDERBytes)
{
    // Malformed input gives none: first bytes that are no DER, then a PEM text whose body is no
    // Base64 and which has no END line.
    EXPECT_FALSE(FTPCertificates::describe(QByteArray("not a certificate"), QStringLiteral("h")));
    EXPECT_FALSE(FTPCertificates::derFromPEM(QStringLiteral("-----BEGIN CERTIFICATE-----\n*not base64*\n")));

    auto server = TestServer::start(QStringLiteral("vsftpd"));
    const auto pem = server->filePath(QStringLiteral("tls/server.pem"));
    // A certificate without a common name shows the host.
    (void)shell(QStringLiteral("cd %1 && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
                               "-nodes -days 2 -subj /O=Nameless -keyout k.pem -out c.pem 2>/dev/null")
                    .arg(server->filePath(QStringLiteral("tls"))));
    // The shell result above is ignored, so a failed openssl run shows up here as a file that
    // can't be opened.
    QFile file(server->filePath(QStringLiteral("tls/c.pem")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto der = FTPCertificates::derFromPEM(QString::fromLatin1(file.readAll()));
    ASSERT_TRUE(der);
    const auto nameless = FTPCertificates::describe(*der, QStringLiteral("host.test"));
    ASSERT_TRUE(nameless);
    // The subject holds only an organisation. The host passed in must be used, not "Nameless".
    EXPECT_EQ(nameless->subject, QStringLiteral("host.test"));
    EXPECT_EQ(nameless->publicKeySHA256, opensslPin(server->filePath(QStringLiteral("tls/c.pem"))));

    // The certificate read needs no account: the server's own (first) certificate comes back.
    const auto read = FTPCertificates::certificate(vsftpdDestination(*server, FTPSecurity::implicitTLS));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->subject, QStringLiteral("127.0.0.1"));
    // Compared with server.pem, which also shows that the c.pem created beside it is not what the
    // server presents.
    EXPECT_EQ(read->fingerprint, opensslFingerprint(pem));
}

} // namespace Pallesk::Testing
