/*
 * Checks how a host key is picked from scan output, described to the user and written to a
 * known-hosts file, and where the folder for probes is made. The tests that write do so in
 * temporary folders or a private home, then compare the whole file, so a stray or missing byte
 * fails. The probe folder test changes an environment variable of the whole process and removes it
 * again at its end.
 */
#include "Error.h"
#include "HostKeys.h"

#include "PipeWatchdog.h"
#include "PrivateHome.h"
#include "TemporaryFolder.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

const QString ed25519Blob =
    QStringLiteral("AAAAC3NzaC1lZDI1NTE5AAAAIOMqqnkVzrm0SdG6UOoqKLsabgH5C9okWi0dh2l9GKJl");

// A file that can't be opened reads as empty, so it fails a comparison with expected text.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(HostKeys, TheBestCandidateFollowsTheKeyPreference)
{
    const QString scan = QStringLiteral("# srv:22 SSH-2.0-OpenSSH\n"
                                        "srv ssh-rsa AAAArsa\n"
                                        "srv ecdsa-sha2-nistp256 AAAAecdsa\n"
                                        "too short\n"
                                        "srv ssh-ed25519 AAAAfirst extra pieces\n"
                                        "srv ssh-ed25519 AAAAsecond\n");
    // Ed25519 wins although RSA and ECDSA come earlier, and the first of its two lines is taken
    // without the extra pieces. The given name replaces the "srv" of the scan.
    EXPECT_EQ(HostKeys::bestCandidate(scan, QStringLiteral("[srv]:2222")),
              (HostKeyCandidate{"ssh-ed25519", "AAAAfirst", "[srv]:2222"}));
    // With no preferred type present the first usable line wins, and without a given name the
    // line's own is kept.
    EXPECT_EQ(
        HostKeys::bestCandidate(QStringLiteral("host1 weird-type AAAA\nhost2 other AAAB"), std::nullopt),
        (HostKeyCandidate{"weird-type", "AAAA", "host1"}));
    EXPECT_FALSE(HostKeys::bestCandidate(QStringLiteral("# a b c\nx y\n"), std::nullopt));
}

TEST(HostKeys, FingerprintAndTypeNameAreTheSheetsTexts)
{
    // The digest of the blob, as ssh-keygen -lf prints it for the same key.
    const HostKeyCandidate key{"ssh-ed25519", ed25519Blob, "h"};
    EXPECT_TRUE(key.fingerprint().startsWith(QStringLiteral("SHA256:")));
    // A SHA-256 digest has 32 bytes, which make 43 base64 characters without padding; "SHA256:"
    // adds 7.
    EXPECT_EQ(key.fingerprint().size(), 7 + 43);
    EXPECT_EQ((HostKeyCandidate{"ssh-rsa", "not*base64", "h"}).fingerprint(), QStringLiteral("unknown"));

    // The last two rows cover types without a short name, which are shown in full and upper-cased.
    const struct {
        const char* type;
        const char* name;
    } names[] = {
        {"ssh-ed25519", "ED25519"},
        {"ecdsa-sha2-nistp256", "ECDSA"},
        {"ssh-rsa", "RSA"},
        {"rsa-sha2-512", "RSA-SHA2-512"},
        {"ecdsa-sha2-nistp384", "ECDSA-SHA2-NISTP384"},
    };
    for (const auto& entry : names)
        EXPECT_EQ((HostKeyCandidate{entry.type, "", ""}).keyTypeName(), QString::fromLatin1(entry.name));
    EXPECT_TRUE(HostKeys::usesProxy({{"proxyjump", "jump"}}));
    // "none" is ssh's way to switch a proxy off, so it must not count as one.
    EXPECT_FALSE(HostKeys::usesProxy({{"proxyjump", "none"}, {"proxycommand", "none"}}));
    EXPECT_FALSE(HostKeys::usesProxy({}));
}

TEST(HostKeys, TrustCreatesThenAppends)
{
    // Must exist before trust() is called, since the default path has to lie inside it.
    Testing::PrivateHome home;
    const HostKeyCandidate key{"ssh-ed25519", ed25519Blob, "[127.0.0.1]:2222"};
    key.trust();
    const QString path = SSHDestination::knownHostsPath();
    ASSERT_TRUE(path.startsWith(home.path()));
    const QByteArray line = "[127.0.0.1]:2222 ssh-ed25519 " + ed25519Blob.toLatin1() + "\n";
    EXPECT_EQ(contents(path), line);
    key.trust();
    // An entry that is already there is written again, not merged.
    EXPECT_EQ(contents(path), line + line);
}

TEST(HostKeys, TrustAfterAHandEditedLastLineKeepsBothHostsKnown)
{
    Testing::TemporaryFolder folder;
    const QByteArray earlier = "earlier.example ssh-ed25519 " + ed25519Blob.toLatin1();
    const QString path = folder.write(QStringLiteral("known_hosts"), earlier); // no line feed at its end
    const HostKeyCandidate key{"ssh-ed25519", ed25519Blob, "[127.0.0.1]:2222"};
    key.trust(path);
    // Without the added line feed the new entry would run on from the earlier key and spoil both.
    EXPECT_EQ(contents(path), earlier + "\n[127.0.0.1]:2222 ssh-ed25519 " + ed25519Blob.toLatin1() + "\n");
    // ssh's own reading of the file finds both hosts.
    for (const char* host : {"earlier.example", "[127.0.0.1]:2222"}) {
        int status = -1;
        const QByteArray found = Testing::runProgram(
            QStringLiteral("ssh-keygen"),
            {QStringLiteral("-F"), QString::fromLatin1(host), QStringLiteral("-f"), path}, &status);
        EXPECT_EQ(status, 0) << host;
        EXPECT_TRUE(found.contains(ed25519Blob.toLatin1())) << host;
    }

    // A pipe in the file's place is refused at once, and stays.
    const QString pipe = folder.filePath(QStringLiteral("piped_known_hosts"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Set up before trust() is called, because opening a pipe that has no other end can block.
    const Testing::PipeWatchdog watchdog({pipe});
    EXPECT_THROW(key.trust(pipe), Error);
    EXPECT_FALSE(watchdog.fired()) << "trust waited on the pipe";
    struct stat status {};
    EXPECT_TRUE(::lstat(QFile::encodeName(pipe).constData(), &status) == 0 && S_ISFIFO(status.st_mode));
}

TEST(HostKeys, TrustRefusesLinesThatAreNotOnePlainEntry)
{
    Testing::TemporaryFolder folder;
    const QString path = folder.write(QStringLiteral("known_hosts"), "existing line\n");
    // Each row spoils one part of the entry. A line feed would add a second entry, a space would
    // shift the fields, and the "@", "|", "!", "*" and "," names have a special meaning in
    // known-hosts files. The last three rows have a bad type or blob.
    const HostKeyCandidate hostile[] = {
        {"ssh-ed25519", ed25519Blob, "evil\nother ssh-ed25519 AAAA"},
        {"ssh-ed25519", ed25519Blob, "two words"},
        {"ssh-ed25519", ed25519Blob, "@cert-authority"},
        {"ssh-ed25519", ed25519Blob, "|1|hashed"},
        {"ssh-ed25519", ed25519Blob, "!negated"},
        {"ssh-ed25519", ed25519Blob, "*"},
        {"ssh-ed25519", ed25519Blob, "a,b"},
        {"ssh-ed25519", ed25519Blob, ""},
        {"made-up", ed25519Blob, "h"},
        {"ssh-ed25519", "not base64!", "h"},
        {"ssh-ed25519", ed25519Blob + " trailing", "h"},
    };
    for (const auto& candidate : hostile) {
        EXPECT_THROW(candidate.trust(path), Error) << candidate.knownHostsName.toStdString();
        // Checked after each refusal, so that a partly written line is noticed as well.
        EXPECT_EQ(contents(path), "existing line\n");
    }
}

TEST(HostKeys, TheProbeFolderIsPrivate)
{
    Testing::TemporaryFolder runtime;
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Set only after the folder is closed to others, since its permissions decide whether it is
    // used.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString folder = HostKeys::makeProbeFolder();
    EXPECT_TRUE(folder.startsWith(runtime.path() + QStringLiteral("/Pallesk Host Keys/")));
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    // A runtime folder open to others is not used.
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther | QFileDevice::WriteOther);
    // Another place is chosen here; the call is not expected to fail.
    EXPECT_FALSE(HostKeys::makeProbeFolder().startsWith(runtime.path()));
    qunsetenv("XDG_RUNTIME_DIR");
}
