/*
 * Checks how typed FTP addresses become stored destinations, which texts errors show, how a failed
 * request turns into an error, and how request URLs are spelled. Failures are built by hand from a
 * libcurl code and the server's reply lines, then handed to FTPRequestErrors or to
 * FTPClient::isRefusedDataConnection, so what is tested is the decision and not a live transfer.
 * Most tests loop over a local table and name the running case with SCOPED_TRACE. Mapped errors
 * arrive as exception pointers, so they have to be rethrown to be looked at. The tests share no
 * state and can run in any order.
 */
#include "Error.h"
#include "FTPClient.h"
#include "FTPDestination.h"
#include "FTPError.h"
#include "FTPRequestErrors.h"
#include "FileSystemProviderError.h"
#include "TransferError.h"

#include <QJsonDocument>

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace Pallesk {

// The second argument is a user name given apart from the address, the third the security to use
// when the address doesn't decide it. A scheme of ftpes or ftps overrides that third argument;
// ftp, or no scheme at all, leaves it as passed.
TEST(FTPSettings, AddressesGiveHostPortUserAndSecurity)
{
    // Spaces and the tab around the address are dropped and the scheme is matched in any case, so
    // FTPES yields explicit TLS although none was passed.
    const auto upper =
        FTPDestination::parse(QStringLiteral("  FTPES://MyHost:2121\t"), std::nullopt, FTPSecurity::none);
    // ASSERT and not EXPECT: the lines below dereference the optional, so the test has to stop
    // here if parsing gave nothing.
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->host, QStringLiteral("myhost")) << "as the URL parser returns it";
    EXPECT_EQ(upper->port, 2121);
    EXPECT_EQ(upper->security, FTPSecurity::explicitTLS);

    // No separate user name is given, so the one before the @ counts. Plain ftp doesn't lower the
    // explicit TLS that was passed in.
    const auto withUser =
        FTPDestination::parse(QStringLiteral("ftp://demo@myhost"), std::nullopt, FTPSecurity::explicitTLS);
    ASSERT_TRUE(withUser);
    EXPECT_EQ(withUser->username, QStringLiteral("demo"));
    EXPECT_EQ(withUser->security, FTPSecurity::explicitTLS);
    // A user name given separately wins over the one in the address: “given” replaces “demo”.
    EXPECT_EQ(
        FTPDestination::parse(QStringLiteral("ftp://demo@myhost"), QStringLiteral("given"), FTPSecurity::none)
            ->username,
        QStringLiteral("given"));
    EXPECT_EQ(FTPDestination::parse(QStringLiteral("myhost"), std::nullopt, FTPSecurity::none)->security,
              FTPSecurity::none);

    // The port stays unset when the address has none, and hostAndPort leaves it out. The keychain
    // account and the provider ID write the effective port instead, 990 for implicit TLS, and keep
    // the @ with nothing before it when there is no user name.
    const auto implicit =
        FTPDestination::parse(QStringLiteral("ftps://myhost"), std::nullopt, FTPSecurity::none);
    ASSERT_TRUE(implicit);
    EXPECT_EQ(implicit->security, FTPSecurity::implicitTLS);
    EXPECT_FALSE(implicit->port);
    EXPECT_EQ(implicit->hostAndPort(), QStringLiteral("myhost"));
    EXPECT_EQ(implicit->keychainAccount(), QStringLiteral("@myhost:990"));
    EXPECT_EQ(implicit->providerID(), QStringLiteral("ftp:@myhost:990"));

    // A host is required. A port alone or a null string gives an empty optional, not an exception.
    EXPECT_FALSE(FTPDestination::parse(QStringLiteral("ftp://:21"), std::nullopt, FTPSecurity::none));
    EXPECT_FALSE(FTPDestination::parse(QString(), std::nullopt, FTPSecurity::none));
}

TEST(FTPSettings, NamesAccountsAndStoredForm)
{
    // One object is changed step by step below, so each expectation depends on the assignments
    // before it. Port 990 is shown here because it isn't the default of explicit TLS.
    FTPDestination destination{QStringLiteral("host"), 990, std::nullopt, FTPSecurity::explicitTLS,
                               std::nullopt};
    EXPECT_EQ(destination.hostAndPort(), QStringLiteral("host:990"));
    // The port is still 990, but that is now the default for the security in use, so the same
    // destination is shown without it.
    destination.security = FTPSecurity::implicitTLS;
    EXPECT_EQ(destination.hostAndPort(), QStringLiteral("host"));
    // The optional now holds a value, though an empty one, and the displayed name starts with a
    // bare @.
    destination.username = QString();
    EXPECT_EQ(destination.displayName(), QStringLiteral("@host"));

    // An IPv6 address gets brackets where it is shown, to keep its own colons apart from a port's.
    // The keychain account uses the address as it is, followed by the default port 21.
    const FTPDestination loopback{QStringLiteral("::1"), std::nullopt, QStringLiteral("u"), FTPSecurity::none,
                                  std::nullopt};
    EXPECT_EQ(loopback.hostAndPort(), QStringLiteral("[::1]"));
    EXPECT_EQ(loopback.keychainAccount(), QStringLiteral("u@::1:21"));

    // Port and trusted key are absent here. They must stay absent after a round trip: writing them
    // as null would already make the comparison with the original object fail.
    const auto json =
        QJsonDocument::fromJson(R"({"host":"h","security":"implicitTLS","username":"u"})").object();
    const auto decoded = FTPDestination::fromJson(json);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->trustedPublicKeySHA256);
    EXPECT_FALSE(decoded->toJson().contains(QStringLiteral("trustedPublicKeySHA256")));
    EXPECT_EQ(decoded->toJson(), json);
    // An unknown security name or a missing host rejects the whole object. Nothing falls back to a
    // default, which could otherwise turn a damaged setting into a different kind of connection.
    EXPECT_FALSE(
        FTPDestination::fromJson(QJsonDocument::fromJson(R"({"host":"h","security":"tls"})").object()));
    EXPECT_FALSE(FTPDestination::fromJson(QJsonDocument::fromJson(R"({"security":"none"})").object()));
    // Both have the user name “u” and differ in host and security, so a hash of the user name
    // alone would fail here.
    EXPECT_NE(qHash(*decoded), qHash(loopback));
}

// Pairs each error with its exact user-visible texts. Changing a wording in FTPError means
// changing it here too.
TEST(FTPSettings, ErrorTexts)
{
    // Only the host is filled in, as it is the only part of the certificate these texts show.
    FTPCertificate certificate;
    certificate.host = QStringLiteral("127.0.0.1");
    const struct {
        FTPError error;
        const char* description;
        // nullptr means that recoverySuggestion() must return no value at all; an empty string
        // would fail the comparison.
        const char* suggestion;
    } cases[] = {
        {FTPError::authenticationFailed(QStringLiteral("h")), "“h” didn’t accept the user name and password.",
         nullptr},
        {FTPError::tlsUnavailable(QStringLiteral("h")), "“h” doesn’t offer an encrypted connection.",
         "If you’re sure the server only speaks plain FTP, choose “None” under Encryption. The password and "
         "files then travel unencrypted."},
        {FTPError::untrustedCertificate(certificate, true),
         "The certificate of “127.0.0.1” has changed since you trusted it.",
         "Someone may be pretending to be the server. Only trust the new certificate if you know why it "
         "changed."},
        {FTPError::untrustedCertificate(certificate, false),
         "The certificate of “127.0.0.1” isn’t trusted by this computer.", nullptr},
        {FTPError::certificateUnreadable(QStringLiteral("h")),
         "The certificate of “h” isn’t trusted, and Pallesk couldn’t read it.", nullptr},
        {FTPError::connectionFailed(QStringLiteral("h"), QStringLiteral("It didn’t answer in time.")),
         "Pallesk couldn’t connect to “h”. It didn’t answer in time.", nullptr},
        {FTPError::connectionLost(QStringLiteral("h"), QStringLiteral("/a/big.bin")),
         "The connection to “h” was lost while working on “big.bin”.",
         "Check the network connection and that the server is running, then try again."},
        {FTPError::timedOut(QStringLiteral("h"), QStringLiteral("/a/big.bin")),
         "“h” stopped answering while working on “big.bin”.",
         "The server or the network may be busy. Try again later."},
        // A hidden temporary is named as the item it stands for.
        {FTPError::connectionLost(QStringLiteral("h"), QStringLiteral("/a/.photos.pallesk-0A1B2C3D")),
         "The connection to “h” was lost while working on “photos”.",
         "Check the network connection and that the server is running, then try again."},
        {FTPError::timedOut(QStringLiteral("h"), QStringLiteral("/a/.big.bin.pallesk-0A1B2C3D")),
         "“h” stopped answering while working on “big.bin”.",
         "The server or the network may be busy. Try again later."},
        {FTPError::serverFailed(QStringLiteral("h"), QStringLiteral("OOPS: priv_sock_get_int")),
         "“h” ran into a problem of its own and ended the session.",
         "Try again later. If it keeps happening, the server’s administrator can look into it."},
        {FTPError::serverRefused(QStringLiteral("No.")), "The server refused: No.", nullptr},
        {FTPError::insufficientStorage(), "The server is out of space.", nullptr},
        {FTPError::invalidAddress(QStringLiteral("x y")),
         "“x y” isn’t a server address Pallesk can connect to.",
         "Enter an address such as ftp.example.com or ftp.example.com:2121."},
    };
    // The server's own words stay in the details, shown only when asked for.
    EXPECT_EQ(
        FTPError::serverFailed(QStringLiteral("h"), QStringLiteral("OOPS: priv_sock_get_int")).details(),
        QStringLiteral("The server said: “OOPS: priv_sock_get_int”"));
    // The server's words are already in the description of this error, so there are no details to
    // add.
    EXPECT_EQ(FTPError::serverRefused(QStringLiteral("No.")).details(), std::nullopt);
    for (const auto& c : cases) {
        // The expected texts hold curly quotes and apostrophes, which are more than one byte each
        // in UTF-8, hence the explicit decoding.
        EXPECT_EQ(c.error.description(), QString::fromUtf8(c.description));
        // The optional is spelled out because the two branches of the conditional need a common
        // type with std::nullopt.
        EXPECT_EQ(c.error.recoverySuggestion(),
                  c.suggestion ? std::optional<QString>(QString::fromUtf8(c.suggestion)) : std::nullopt);
    }
}

namespace {

// Flattens several exception types and their kinds into one value that a table can hold and
// EXPECT_EQ can compare. Two values are catch-alls: failed for the remaining
// FileSystemProviderError kinds, connection for the remaining FTPError kinds.
enum class Outcome {
    notFound,
    permissionDenied,
    refused,
    storage,
    login,
    connection,
    cancelled,
    untrusted,
    changed,
    tls,
    lost,
    timedOut,
    serverFailed,
    failed
};

// Rethrows the error and sorts it by the handler that catches it. The error must not be null, as
// std::rethrow_exception doesn't allow that. The reason is written only for
// FileSystemProviderError and FTPError and left alone for a cancel or a certificate problem. An
// exception of another type leaves this function and fails the calling test.
Outcome outcomeOf(std::exception_ptr error, QString* reason)
{
    try {
        std::rethrow_exception(error);
    } catch (const FileSystemProviderError& e) {
        // Callers have to map their failure with the path “/p”, or this check and the two further
        // down fail.
        EXPECT_EQ(e.path(), QStringLiteral("/p"));
        *reason = e.reason();
        switch (e.kind()) {
        case FileSystemProviderError::Kind::notFound:
            return Outcome::notFound;
        case FileSystemProviderError::Kind::permissionDenied:
            return Outcome::permissionDenied;
        // Kinds that end up here are told apart only by their reason, so their table rows should
        // carry one.
        default:
            return Outcome::failed;
        }
    } catch (const FTPError& e) {
        *reason = e.reason();
        switch (e.kind()) {
        case FTPError::Kind::serverRefused:
            return Outcome::refused;
        case FTPError::Kind::insufficientStorage:
            return Outcome::storage;
        case FTPError::Kind::authenticationFailed:
            return Outcome::login;
        case FTPError::Kind::tlsUnavailable:
            return Outcome::tls;
        case FTPError::Kind::connectionLost:
            EXPECT_EQ(e.path(), QStringLiteral("/p"));
            return Outcome::lost;
        case FTPError::Kind::timedOut:
            EXPECT_EQ(e.path(), QStringLiteral("/p"));
            return Outcome::timedOut;
        case FTPError::Kind::serverFailed:
            return Outcome::serverFailed;
        // Takes in connectionFailed and any kind not listed above, which is why the rows expecting
        // it also state the reason.
        default:
            return Outcome::connection;
        }
    } catch (const CancellationError&) {
        return Outcome::cancelled;
    } catch (const FTPCertificateProblem& e) {
        // Every kind other than changed counts as untrusted.
        return e.kind() == FTPCertificateProblem::Kind::changed ? Outcome::changed : Outcome::untrusted;
    }
}

} // namespace

// The same reply can mean different things under different codes, and the reverse. A 550 is sorted
// by its text: “Permission denied.” is a permission error, “No such file or directory” a missing
// item, and “Create directory operation failed.” stays a plain refusal. CURLE_SEND_ERROR is a lost
// connection while the last reply is 150, but a refusal once the server has answered 451.
TEST(FTPSettings, FailuresMapByLibcurlCodeThenByReply)
{
    const struct {
        int curlCode;
        // 0 stands for a failure that left no reply code, mostly together with an empty line.
        long replyCode;
        const char* line;
        Outcome outcome;
        // An empty string means the reason isn't checked, not that it has to be empty. The 43 in
        // one of the reasons is the value of CURLE_BAD_FUNCTION_ARGUMENT.
        const char* reason;
    } cases[] = {
        {CURLE_QUOTE_ERROR, 550, "550 Permission denied.", Outcome::permissionDenied, ""},
        {CURLE_QUOTE_ERROR, 550, "550 No such file or directory", Outcome::notFound, ""},
        {CURLE_QUOTE_ERROR, 550, "550 Create directory operation failed.", Outcome::refused,
         "Create directory operation failed."},
        {CURLE_REMOTE_ACCESS_DENIED, 550, "550 Failed to change directory.", Outcome::notFound, ""},
        {CURLE_REMOTE_ACCESS_DENIED, 550, "550 Permission denied", Outcome::permissionDenied, ""},
        {CURLE_QUOTE_ERROR, 553, "553 Could not create file.", Outcome::refused, "Could not create file."},
        // Pure-FTPd's refusals of a name.
        {CURLE_UPLOAD_FAILED, 553, "553 Can't open that file: Permission denied", Outcome::permissionDenied,
         ""},
        {CURLE_UPLOAD_FAILED, 553, "553 Prohibited file name: .p.pallesk-0A1B2C3D", Outcome::permissionDenied,
         ""},
        {CURLE_QUOTE_ERROR, 452, "452 Disk full", Outcome::storage, ""},
        {CURLE_UPLOAD_FAILED, 552, "552 Quota", Outcome::storage, ""},
        {CURLE_QUOTE_ERROR, 530, "530 Not logged in", Outcome::login, ""},
        {CURLE_LOGIN_DENIED, 530, "530 Login incorrect.", Outcome::login, ""},
        {CURLE_REMOTE_FILE_NOT_FOUND, 550, "550 Failed to open file.", Outcome::notFound, ""},
        // Once a session was made, a server that takes no new one is a lost connection; one that named a
        // passive port it then didn't accept keeps the data from us.
        {CURLE_COULDNT_CONNECT, 0, "", Outcome::lost, ""},
        {CURLE_COULDNT_CONNECT, 0, "229 Entering Extended Passive Mode (|||40001|)", Outcome::connection,
         "The connection for the data couldn’t be made."},
        {CURLE_RECV_ERROR, 150, "150 Here comes", Outcome::lost, ""},
        {CURLE_SEND_ERROR, 150, "150 Ok to send data.", Outcome::lost, ""},
        {CURLE_SEND_ERROR, 451, "451 Failure writing to local file.", Outcome::refused,
         "Failure writing to local file."},
        {CURLE_GOT_NOTHING, 0, "", Outcome::lost, ""},
        {CURLE_FTP_WEIRD_PASV_REPLY, 200, "200 Switching to Binary mode.", Outcome::lost, ""},
        {CURLE_OPERATION_TIMEDOUT, 150, "150 Here comes", Outcome::timedOut, ""},
        {CURLE_URL_MALFORMAT, 0, "", Outcome::failed,
         "Names with control characters can’t be used over FTP."},
        {CURLE_BAD_FUNCTION_ARGUMENT, 0, "", Outcome::failed, "The FTP request failed (error 43)."},
        {CURLE_WRITE_ERROR, 150, "150 Here comes", Outcome::cancelled, ""},
        {CURLE_ABORTED_BY_CALLBACK, 0, "", Outcome::cancelled, ""},
        {CURLE_PEER_FAILED_VERIFICATION, 0, "", Outcome::untrusted, ""},
        {CURLE_SSL_PINNEDPUBKEYNOTMATCH, 0, "", Outcome::changed, ""},
        {CURLE_USE_SSL_FAILED, 0, "", Outcome::tls, ""},
        {CURLE_PARTIAL_FILE, 226, "226 Transfer complete.", Outcome::lost, ""},
        {CURLE_PARTIAL_FILE, 451, "451 Failure writing to local file.", Outcome::refused,
         "Failure writing to local file."},
        // vsftpd's own failures are ours in words, with its reply kept.
        {CURLE_FTP_WEIRD_PASV_REPLY, 500, "500 OOPS: priv_sock_get_int", Outcome::serverFailed,
         "OOPS: priv_sock_get_int"},
        {CURLE_WEIRD_SERVER_REPLY, 500, "500 OOPS: vsf_sysutil_bind", Outcome::serverFailed,
         "OOPS: vsf_sysutil_bind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The welcome line comes first in every reply, so a mapping that read the first line
        // instead of the last would fail these cases.
        FTPReply reply{c.replyCode, {QStringLiteral("230-Welcome"), QString::fromUtf8(c.line)}};
        const FTPRequestFailure failure(c.curlCode, reply,
                                        QString::fromUtf8(curl_easy_strerror(CURLcode(c.curlCode))));
        // Declared anew for each case: outcomeOf doesn't always write it, and a text from the case
        // before would otherwise linger.
        QString reason;
        EXPECT_EQ(
            outcomeOf(FTPRequestErrors::mapRequestFailure(failure, QStringLiteral("/p"), QStringLiteral("h")),
                      &reason),
            c.outcome);
        if (*c.reason) {
            EXPECT_EQ(reason, QString::fromUtf8(c.reason));
        }
    }
    // The login of a new provider couldn't connect: it never lost a connection it had.
    const struct {
        // These codes are mapped with Stage::connecting and an empty reply. The stage changes the
        // result: CURLE_OPERATION_TIMEDOUT was timedOut in the table above and CURLE_RECV_ERROR
        // was lost, yet here both are failed connections with their own reason.
        int curlCode;
        const char* reason;
    } connecting[] = {
        {CURLE_OPERATION_TIMEDOUT, "It didn’t answer in time."},
        {CURLE_RECV_ERROR, "It closed the connection."},
        {CURLE_COULDNT_RESOLVE_HOST, "Its name couldn’t be found."},
        {CURLE_COULDNT_CONNECT, "It didn’t accept the connection."},
    };
    for (const auto& c : connecting) {
        const FTPRequestFailure failure(c.curlCode, {},
                                        QString::fromUtf8(curl_easy_strerror(CURLcode(c.curlCode))));
        QString reason;
        EXPECT_EQ(
            outcomeOf(FTPRequestErrors::mapRequestFailure(failure, QStringLiteral("/p"), QStringLiteral("h"),
                                                          FTPRequestErrors::Stage::connecting),
                      &reason),
            Outcome::connection);
        // The four cases share one outcome, so the reason is what tells them apart and is checked
        // each time.
        EXPECT_EQ(reason, QString::fromUtf8(c.reason));
    }
}

// A download with fewer bytes than the server announced, which the server then ended itself, is a file that
// ended early, with both sizes; without the server's final reply it is a broken connection, as are the
// failures of other kinds.
TEST(FTPSettings, ADownloadTheServerEndedEarlyIsAShortRead)
{
    // Carries the same size as the 213 reply below, 67108864 bytes, so either line can supply the
    // expected total. The case with a bare “150 Accepted data connection” has its size from the
    // 213 alone: 4000 of 5000 bytes.
    const QString opening =
        QStringLiteral("150 Opening BINARY mode data connection for a.bin (67108864 bytes).");
    const QString size = QStringLiteral("213 67108864");
    const struct {
        const char* what;
        int curlCode;
        QStringList lines;
        qint64 received;
        qint64 expected; // 0: no short read
    } cases[] = {
        {"226 after the 150's size",
         CURLE_PARTIAL_FILE,
         {size, opening, QStringLiteral("226 Transfer complete.")},
         300000,
         67108864},
        {"vsftpd's 426",
         CURLE_PARTIAL_FILE,
         {size, opening, QStringLiteral("426 Failure writing network stream.")},
         10616832,
         67108864},
        {"the size from SIZE",
         CURLE_PARTIAL_FILE,
         {QStringLiteral("213 5000"), QStringLiteral("150 Accepted data connection"),
          QStringLiteral("226 File successfully transferred")},
         4000,
         5000},
        {"no final reply", CURLE_PARTIAL_FILE, {size, opening}, 300000, 0},
        {"no size announced",
         CURLE_PARTIAL_FILE,
         {QStringLiteral("150 Here comes the data"), QStringLiteral("226 Done")},
         300000,
         0},
        {"all that was announced",
         CURLE_PARTIAL_FILE,
         {size, opening, QStringLiteral("226 Done")},
         67108864,
         0},
        {"another failure", CURLE_RECV_ERROR, {size, opening, QStringLiteral("426 Aborted")}, 300000, 0},
    };
    // An empty result from mapDownloadEndedEarly means “not a short read”. That is expected
    // without a final reply, without an announced size, when all 67108864 bytes arrived, and for
    // any code but CURLE_PARTIAL_FILE in this table.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The reply code is read from the first three characters of the last line. With “226
        // Transfer complete.” it is 226, a final reply; in the case without one the last line is
        // the opening, which gives 150.
        const FTPRequestFailure failure(c.curlCode, FTPReply{c.lines.last().left(3).toLong(), c.lines}, {});
        const auto mapped =
            FTPRequestErrors::mapDownloadEndedEarly(failure, QStringLiteral("/d/a.bin"), c.received);
        // Handles both a case that expects nothing and a mapping that returned nothing. If only
        // one of them holds, the comparison fails; either way the loop moves on, because a null
        // pointer must not be rethrown.
        if (!c.expected || !mapped) {
            EXPECT_EQ(bool(mapped), c.expected != 0);
            continue;
        }
        try {
            std::rethrow_exception(mapped);
        } catch (const TransferError& error) {
            // The error names the file alone, “a.bin” from “/d/a.bin”, with the bytes received
            // before the bytes announced.
            EXPECT_EQ(error, TransferError::readEndedEarly(QStringLiteral("a.bin"), c.received, c.expected));
        } catch (...) {
            // Catching everything else turns a wrong exception type into a failure of this case,
            // and the remaining cases still run.
            ADD_FAILURE() << "not a short read";
        }
    }
}

// The server's words about a temporary or a folder being built under a hidden name name the user's items.
TEST(FTPSettings, RefusalsNameTheItemsTheUserKnows)
{
    // A hidden name is a dot, the item's name, “.pallesk-” and eight hexadecimal digits. For
    // “/up/big.bin” the server's “.big.bin.pallesk-0A1B2C3D” becomes “big.bin”. In the second case
    // the path itself lies inside the hidden folder, and “.tree.pallesk-00C0FFEE” becomes “tree”
    // with the rest of the path kept.
    const struct {
        const char* path;
        const char* line;
        const char* description;
    } cases[] = {
        {"/up/big.bin", "550 /up/.big.bin.pallesk-0A1B2C3D: Read-only file system",
         "The server refused: /up/big.bin: Read-only file system"},
        {"/up/.tree.pallesk-00C0FFEE/d02/f212", "550 Can't rename .tree.pallesk-00C0FFEE/d02/f212",
         "The server refused: Can't rename tree/d02/f212"},
        // Another hidden name, or one that only looks like ours, stays as the server wrote it.
        {"/up/big.bin", "550 .other.pallesk-0A1B2C3D is busy",
         "The server refused: .other.pallesk-0A1B2C3D is busy"},
        {"/up/big.bin", "553 Prohibited file name: .big.bin.pallesk-0A1B2C3D",
         "You don’t have permission to access “big.bin”."},
        {"/up/big.bin", "500 OOPS: .big.bin.pallesk-0A1B2C3D",
         "“h” ran into a problem of its own and ended the session."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The libcurl code is the same for all cases, so differences in the result come from the
        // path and the reply alone.
        const FTPRequestFailure failure(
            CURLE_UPLOAD_FAILED,
            FTPReply{QString::fromUtf8(c.line).left(3).toLong(), {QString::fromUtf8(c.line)}}, {});
        try {
            std::rethrow_exception(
                FTPRequestErrors::mapRequestFailure(failure, QString::fromUtf8(c.path), QStringLiteral("h")));
        } catch (const Error& error) {
            // The cases yield different error types, so they are caught by their common base,
            // whose description is what the user reads.
            EXPECT_EQ(error.description(), QString::fromUtf8(c.description));
            // Details can be absent, which counts as empty here. The OOPS case matters most: its
            // description leaves out the server's words, so a hidden name could still show up in
            // the details. The message after << is evaluated only on failure, when details are
            // known to exist.
            EXPECT_FALSE(error.details().value_or(QString()).contains(QLatin1String("pallesk-0A1B")))
                << error.details()->toStdString();
        }
    }
}

// Which failures are a data connection the server refused or failed after the login, so that the request goes
// again; and which are not (a login refused, a command the server doesn't know, a cancel).
TEST(FTPSettings, RefusedDataConnectionsAreToldApart)
{
    // Building blocks for the sessions below. Where in a session the failure came decides the
    // result, so each case lists the replies in the order they were received.
    const QString greeting = QStringLiteral("220 (vsFTPd 3.0.3)");
    const QString login = QStringLiteral("230 Login successful.");
    const QString passive = QStringLiteral("229 Entering Extended Passive Mode (|||40001|)");
    const struct {
        const char* label;
        int curlCode;
        QStringList lines;
        // True needs signs that the login was over and that no data had flowed yet. A 421 counts
        // after the passive reply but not on its own. After a 150, a receive error doesn't count,
        // while a failed TLS handshake does, since the data connection was never ready. A cancel
        // is never a refusal, even with an OOPS as the last reply.
        bool refused;
    } cases[] = {
        {"no free passive port, on a kept connection",
         CURLE_FTP_WEIRD_PASV_REPLY,
         {QStringLiteral("500 OOPS: vsf_sysutil_bind"), QStringLiteral("500 OOPS: priv_sock_get_int")},
         true},
        {"no free passive port, after a login",
         CURLE_FTP_WEIRD_PASV_REPLY,
         {greeting, login, QStringLiteral("500 OOPS: priv_sock_get_int")},
         true},
        {"425",
         CURLE_FTP_COULDNT_RETR_FILE,
         {passive, QStringLiteral("425 Failed to establish connection.")},
         true},
        {"421 after the passive reply", CURLE_GOT_NOTHING, {passive, QStringLiteral("421 Timeout.")}, true},
        {"the passive port doesn't answer", CURLE_COULDNT_CONNECT, {passive}, true},
        {"no server at all", CURLE_COULDNT_CONNECT, {}, false},
        {"421 at the login", CURLE_GOT_NOTHING, {QStringLiteral("421 Service not available.")}, false},
        {"OOPS before the login",
         CURLE_WEIRD_SERVER_REPLY,
         {greeting, QStringLiteral("500 OOPS: cannot change directory:/home/x")},
         false},
        {"MLSD unknown",
         CURLE_FTP_COULDNT_RETR_FILE,
         {passive, QStringLiteral("200 Switching to ASCII mode."), QStringLiteral("500 Unknown command.")},
         false},
        {"cancelled", CURLE_ABORTED_BY_CALLBACK, {QStringLiteral("500 OOPS: priv_sock_get_int")}, false},
        // Over TLS vsftpd's "OOPS" can't be read: the session just ends, leaving the EPSV unanswered.
        {"the session ended at the EPSV, over TLS",
         CURLE_RECV_ERROR,
         {QStringLiteral("250 Directory successfully changed.")},
         true},
        {"the session ended after a login", CURLE_GOT_NOTHING, {greeting, login}, true},
        {"the data connection's TLS session ended in its handshake",
         CURLE_SSL_CONNECT_ERROR,
         {passive, QStringLiteral("150 Here comes the directory listing.")},
         true},
        {"the session ended while the data flowed",
         CURLE_RECV_ERROR,
         {passive, QStringLiteral("150 Ok to send data.")},
         false},
        {"TLS failed at the login",
         CURLE_SSL_CONNECT_ERROR,
         {greeting, QStringLiteral("234 Proceed with negotiation.")},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The case without any server has no lines, and last() must not be called on an empty
        // list.
        const long code = c.lines.isEmpty() ? 0 : c.lines.last().left(3).toLong();
        const FTPRequestFailure failure(c.curlCode, FTPReply{code, c.lines}, {});
        EXPECT_EQ(FTPClient::isRefusedDataConnection(failure), c.refused);
    }
    // A logged-in session silent before the data flowed was given up by the connection: refused, whatever
    // libcurl's code.
    EXPECT_TRUE(FTPClient::isRefusedDataConnection(
        FTPRequestFailure(CURLE_OPERATION_TIMEDOUT, FTPReply{250, {QStringLiteral("250 Ok.")}}, {}), true));
    // The same failure without the second argument isn't a refusal, so it is that flag, not the
    // 250 or the timeout, that decides.
    EXPECT_FALSE(FTPClient::isRefusedDataConnection(
        FTPRequestFailure(CURLE_OPERATION_TIMEDOUT, FTPReply{250, {QStringLiteral("250 Ok.")}}, {})));
}

TEST(FTPSettings, ReplyMessagesAndCommandPaths)
{
    // The message is the last line without its code and outer spaces: “230 Ready ” gives “Ready”,
    // and the welcome line is left out.
    EXPECT_EQ((FTPReply{230, {QStringLiteral("230-Welcome"), QStringLiteral("230 Ready ")}}.message()),
              QStringLiteral("Ready"));
    // A reply without lines is valid and has an empty message.
    EXPECT_EQ(FTPReply{}.message(), QString());
    // The trailing slash is removed, so a folder is named in a command the same way as a file.
    EXPECT_EQ(FTPRequestErrors::commandPath(QStringLiteral("/a/b/")), QStringLiteral("/a/b"));
    // FTP commands end at a line break, so a name containing one would be cut off and its rest
    // read as another command. The Unicode line separator U+2028 and next line U+0085 are refused
    // as well as LF and CR.
    for (const auto* broken : {u"/a\nb", u"/a\rb", u"/a\u2028b", u"/a\u0085b"}) {
        try {
            (void)FTPRequestErrors::commandPath(QString::fromUtf16(broken));
            // Reached only if commandPath returned instead of throwing.
            ADD_FAILURE() << "a line break passed";
        } catch (const FileSystemProviderError& error) {
            EXPECT_EQ(error.reason(), QStringLiteral("FTP servers can’t store names with line breaks."));
        }
    }
}

TEST(FTPSettings, URLsAreAbsoluteAndEncoded)
{
    // Neither port nor user name is set, yet the URLs below write port 21 out in full.
    const FTPConnection plain(
        {QStringLiteral("h"), std::nullopt, std::nullopt, FTPSecurity::none, std::nullopt}, std::nullopt);
    // libcurl takes an FTP path as relative to the login folder, so the leading slash is encoded
    // as %2F to make it absolute. The second argument asks for a closing slash, which tells
    // libcurl that the path is a folder.
    EXPECT_EQ(plain.url(QStringLiteral("/"), true), QStringLiteral("ftp://h:21/%2F/"));
    // Repeated slashes collapse into the root, which keeps its closing slash even when none was
    // asked for.
    EXPECT_EQ(plain.url(QStringLiteral("///"), false), QStringLiteral("ftp://h:21/%2F/"));
    EXPECT_EQ(plain.url(QStringLiteral("/pub/x"), true), QStringLiteral("ftp://h:21/%2Fpub/x/"));
    // Each part of the path is encoded by itself: the space becomes %20, while the slashes between
    // parts stay and a doubled one is merged.
    EXPECT_EQ(plain.url(QStringLiteral("/pub//x/a b.txt"), false),
              QStringLiteral("ftp://h:21/%2Fpub/x/a%20b.txt"));
    // The address gets brackets in the URL, and implicit TLS selects both the ftps scheme and port
    // 990.
    const FTPConnection v6(
        {QStringLiteral("::1"), std::nullopt, std::nullopt, FTPSecurity::implicitTLS, std::nullopt},
        std::nullopt);
    EXPECT_EQ(v6.baseURL(), QStringLiteral("ftps://[::1]:990"));
    // A host already in brackets isn't bracketed again. Explicit TLS keeps the ftp scheme, because
    // such a session starts unencrypted and is upgraded afterwards, and the port that was set
    // replaces the default.
    const FTPConnection bracketed(
        {QStringLiteral("[::1]"), 2121, std::nullopt, FTPSecurity::explicitTLS, std::nullopt}, std::nullopt);
    EXPECT_EQ(bracketed.baseURL(), QStringLiteral("ftp://[::1]:2121"));
}

} // namespace Pallesk
