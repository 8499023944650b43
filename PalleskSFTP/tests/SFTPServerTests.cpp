// The SFTP provider, host keys, prompts and remote scripts against the test sshd, through /usr/bin/ssh.
#include "FileSystemProviderError.h"
#include "FolderWalkStep.h"
#include "HostKeys.h"
#include "LocalFileSystemProvider.h"
#include "PartialCopyError.h"
#include "RemoteArchiveExtraction.h"
#include "SFTPConnectionError.h"
#include "SSHTestSupport.h"

#include "CancellationToken.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include "Eventually.h"
#include "ExpectThrown.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace Pallesk::Testing {

namespace {

// Returns an empty array when the file can't be opened, which looks the same as an empty file. The
// test server runs on this machine, so its files can be read directly too.
QByteArray readLocal(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Ends every sshd session of this process's server, as a dropped network connection would: the processes
// below the server named "sshd: USER..." (the listening sshd keeps its command line).
void killSshSessions()
{
    // A snapshot of each process's parent, taken first so that ancestry can be followed without
    // reading /proc again.
    QHash<int, int> parents;
    for (const auto& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isNumber = false;
        const int pid = entry.toInt(&isNumber);
        if (!isNumber)
            continue;
        const QByteArray stat = readLocal(QStringLiteral("/proc/%1/stat").arg(pid));
        // The command name stands in parentheses and may itself hold spaces or brackets, so the
        // split starts after the last ")". "12 (a b) S 7 ..." leaves "S 7 ...", whose second field
        // is the parent 7. A process that ended meanwhile gives one empty field and is passed
        // over.
        const auto fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.insert(pid, fields[1].toInt());
    }
    const int server = int(sshServer().pid());
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        int ancestor = it.value();
        // Climbs until it meets the server or runs out: a parent not in the snapshot counts as 0,
        // which ends the loop. Sessions of other sshd processes on the machine are left alone.
        while (ancestor > 1 && ancestor != server)
            ancestor = parents.value(ancestor, 0);
        if (ancestor != server)
            continue;
        // SIGKILL leaves the session no chance to say goodbye, so the client just sees its
        // connection end.
        if (readLocal(QStringLiteral("/proc/%1/cmdline").arg(it.key())).startsWith("sshd: "))
            ::kill(it.key(), SIGKILL);
    }
}

// Records the prompts it gets and answers each from a list, the last answer repeating.
struct PromptLog {
    // Held while a prompt is recorded and answered. The tests look at the prompts once connect()
    // has returned or thrown.
    std::mutex mutex;
    QList<SSHPrompt> prompts;
    // Must hold at least one answer before the first prompt, because last() is evaluated on every
    // call. With {"wrong", password} the first prompt gets "wrong" and the second and later ones
    // the password.
    QStringList answers;

    SSHAnswerFunction answer()
    {
        // Captures this, so the log has to outlive whatever uses the function. The prompt is
        // appended first, which makes size() - 1 the index of its own answer.
        return [this](const SSHPrompt& prompt) -> std::optional<QString> {
            std::lock_guard lock(mutex);
            prompts.append(prompt);
            return answers.value(prompts.size() - 1, answers.last());
        };
    }
};

// Notes the prompt sockets the prompt program is sent to, for checking that they are gone.
class AskpassRecord {
public:
    // The path travels in the environment, which child processes inherit, so the record must exist
    // before ssh is started. The variable belongs to the whole process, so two records can't be
    // used at once.
    AskpassRecord() : m_path(m_folder.filePath(QStringLiteral("sockets")))
    {
        qputenv("PALLESK_TEST_ASKPASS_RECORD", QFile::encodeName(m_path));
    }
    // Unset again so that prompts of later tests aren't recorded under this path.
    ~AskpassRecord() { qunsetenv("PALLESK_TEST_ASKPASS_RECORD"); }
    [[nodiscard]] QStringList sockets() const
    {
        return QString::fromLocal8Bit(readLocal(m_path)).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    // Declared before m_path, whose initial value is computed from it.
    TemporaryFolder m_folder;
    QString m_path;
};

// The list must not be empty, or the loop would check nothing and pass. Each socket lives in a
// folder of its own making, and that folder must be gone, not just the socket.
void expectFoldersGone(const AskpassRecord& record)
{
    ASSERT_FALSE(record.sockets().isEmpty()) << "ssh asked through the bridge";
    for (const auto& socket : record.sockets())
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(socket).path())) << socket.toStdString();
}

// Lets ssh-keygen work out the fingerprint, as an independent value to hold ours against. Output
// of another shape gives an empty string, which then fails the comparison.
QString fingerprintOf(const QString& publicKeyFile)
{
    // "256 SHA256:... comment (ED25519)"
    return QString::fromLatin1(
               runProgram(QStringLiteral("ssh-keygen"), {QStringLiteral("-lf"), publicKeyFile}))
        .split(u' ')
        .value(1);
}

// Sends the file in pieces of 1 MiB; an empty file writes nothing and still becomes a file through
// finish(). A failed ASSERT leaves just this helper, and the calling test runs on.
void uploadLocalFile(FileSystemProvider& provider, const QString& localPath, const QString& serverPath)
{
    QFile file(localPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto writer = provider.makeWriter(serverPath);
    while (!file.atEnd())
        writer->write(file.read(1024 * 1024));
    writer->finish();
}

// Copies the stream chunk by chunk into a local writer. largestChunk is only ever raised, so the
// caller has to set it to a start value.
void downloadToLocalFile(FileSystemProvider& provider, const QString& serverPath, const QString& localPath,
                         qsizetype* largestChunk = nullptr)
{
    auto local = LocalFileSystemProvider::create();
    auto writer = local->makeWriter(localPath);
    auto stream = provider.readContents(serverPath);
    try {
        while (auto chunk = stream->next()) {
            if (largestChunk)
                *largestChunk = std::max(*largestChunk, chunk->size());
            writer->write(*chunk);
        }
        writer->finish();
    } catch (...) {
        // Whatever went wrong, the local writer is cancelled before the error goes on, so that no
        // partial file stays behind.
        writer->cancel();
        throw;
    }
}

} // namespace

TEST(SFTPHostKeys, AnUnknownKeyIsScannedTrustedAndThenHonoured)
{
    // With no prompting given there is nobody to ask about the key, so the connection must be
    // refused rather than accepted quietly.
    const auto unknown = expectThrown<SFTPConnectionError>(
        [] { (void)SFTPFileSystemProvider::connect(keyDestination(), nullptr); });
    EXPECT_EQ(unknown.kind(), SFTPConnectionError::Kind::unknownHostKey);
    EXPECT_EQ(unknown.description(), QStringLiteral("Pallesk can’t verify the identity of “127.0.0.1” yet."));

    const auto candidate = HostKeys::scan(keyDestination(), nullptr);
    EXPECT_EQ(candidate.keyTypeName(), QStringLiteral("ED25519"));
    // Compared with what ssh-keygen says about the server's own key file, so the scan can't vouch
    // for itself.
    EXPECT_EQ(candidate.fingerprint(),
              fingerprintOf(sshServer().filePath(QStringLiteral("host_ed25519.pub"))));
    // known_hosts writes a host on a port other than 22 as "[host]:port". Under the bare host ssh
    // would not find the entry.
    EXPECT_EQ(candidate.knownHostsName, QStringLiteral("[127.0.0.1]:%1").arg(sshServer().port()));
    // After this the same connect() call that was refused above must succeed.
    candidate.trust();
    const auto provider = SFTPFileSystemProvider::connect(keyDestination(), nullptr);
    EXPECT_EQ(provider->homePath(), QStringLiteral("/home/palleskkey"));
    EXPECT_EQ(provider->id(), QStringLiteral("sftp://palleskkey@127.0.0.1:%1").arg(sshServer().port()));
}

TEST(SFTPHostKeys, TheFirstContactProbeRecordsTheKey)
{
    // The probe that serves hosts behind a jump host or proxy command, here made directly.
    const auto candidate = HostKeys::probeThroughProxy(keyDestination(), nullptr);
    // The raw OpenSSH key type, as it is written in known_hosts; keyTypeName() gives the short
    // "ED25519" for display.
    EXPECT_EQ(candidate.keyType, QStringLiteral("ssh-ed25519"));
    EXPECT_EQ(candidate.fingerprint(),
              fingerprintOf(sshServer().filePath(QStringLiteral("host_ed25519.pub"))));
    EXPECT_EQ(candidate.knownHostsName, QStringLiteral("[127.0.0.1]:%1").arg(sshServer().port()));

    // The .invalid domain is reserved and never resolves, so this fails at the name lookup without
    // reaching any host.
    const SSHDestination nowhere{QStringLiteral("no-such-host.invalid"), {}, {}, {}};
    EXPECT_EQ(expectThrown<SFTPConnectionError>([&] {
                  (void)HostKeys::probeThroughProxy(nowhere, nullptr);
              }).kind(),
              SFTPConnectionError::Kind::hostNotFound);
}

TEST(SFTPHostKeys, AChangedKeyIsRefusedWithItsTexts)
{
    TemporaryFolder folder;
    runShell(QStringLiteral("ssh-keygen -q -t ed25519 -N '' -f '%1/other'").arg(folder.path()));
    const QStringList publicKey = QString::fromLatin1(readLocal(folder.filePath("other.pub"))).split(u' ');
    // A public key line is "type key comment"; the first two fields are needed for the candidate.
    ASSERT_GE(publicKey.size(), 2);
    // A different key is recorded under the test server's name. The server still shows its real
    // one, which now looks like a change.
    const HostKeyCandidate other{publicKey[0], publicKey[1],
                                 QStringLiteral("[127.0.0.1]:%1").arg(sshServer().port())};
    other.trust();
    const auto changed = expectThrown<SFTPConnectionError>(
        [] { (void)SFTPFileSystemProvider::connect(keyDestination(), nullptr); });
    EXPECT_EQ(changed.kind(), SFTPConnectionError::Kind::hostKeyChanged);
    EXPECT_EQ(changed.description(),
              QStringLiteral("The identity of “127.0.0.1” has changed. Pallesk refused to connect."));
    EXPECT_TRUE(changed.recoverySuggestion()->contains(QStringLiteral("“ssh-keygen -R 127.0.0.1”")));
}

TEST(SFTPPrompts, APassphraseKeyIsAnsweredThroughTheBridge)
{
    // The host key is trusted first, so that the only question left for ssh to ask is the one
    // under test.
    trustTestServer();
    AskpassRecord record;
    PromptLog log;
    log.answers = {QString::fromLatin1(testKeyPassphrase)};
    const auto prompting = testPrompting(log.answer());
    auto destination = keyDestination();
    // Same account, but with a key file that is locked by a passphrase.
    destination.identityFile = sshServer().filePath(QStringLiteral("client_key_passphrase"));
    const auto provider = SFTPFileSystemProvider::connect(destination, &prompting);
    // Must stop the test when it fails, since the lines below index the first prompt.
    ASSERT_EQ(log.prompts.size(), 1);
    EXPECT_TRUE(log.prompts[0].text.contains(QStringLiteral("passphrase")))
        << log.prompts[0].text.toStdString();
    EXPECT_FALSE(log.prompts[0].isRepeated);
    expectFoldersGone(record);
    EXPECT_EQ(provider->homePath(), QStringLiteral("/home/palleskkey"));
}

// Files in flight at once beyond the first go to sessions of their own where ssh logs in without asking
// (a key), up to the stream count; a login that needs a password keeps every stream on the one session.
// Either way each file arrives whole.
TEST(SFTPSessions, StreamsAtOnceGetSessionsOfTheirOwnWhereTheLoginAsksNothing)
{
    trustTestServer();
    PromptLog log;
    log.answers = {QString::fromLatin1(passwordAccount.password)};
    const auto prompting = testPrompting(log.answer());
    // The provider for "password" is connected with prompting, the one for "key" without. Five
    // writers under a limit of 3 give 3 sessions in the first case and 1 in the second.
    const struct {
        const char* name;
        std::shared_ptr<SFTPFileSystemProvider> provider;
        size_t sessions;
    } cases[] = {{"key", SFTPFileSystemProvider::connect(keyDestination(), nullptr), 3},
                 {"password", SFTPFileSystemProvider::connect(passwordDestination(), &prompting), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the first writer is made, because sessions are counted right after the
        // writers open.
        c.provider->setStreamLimit(3);
        const auto folder =
            c.provider->homePath() + QStringLiteral("/sessions-") + QString::fromLatin1(c.name);
        c.provider->createFolder(folder);
        std::vector<FileWriterPtr> writers;
        // All five are opened before any is written or finished, which is what puts them in flight
        // at once.
        for (int i = 0; i < 5; ++i)
            writers.push_back(c.provider->makeWriter(folder + QStringLiteral("/f%1").arg(i)));
        EXPECT_EQ(c.provider->sessionCount(), c.sessions);
        for (int i = 0; i < 5; ++i) {
            // Every file has its own length and letter, 70000 times "a" up to 70004 times "e", so
            // mixed-up or cut files show in the comparison below.
            writers[size_t(i)]->write(QByteArray(70000 + i, char('a' + i)));
            writers[size_t(i)]->finish();
        }
        writers.clear();
        for (int i = 0; i < 5; ++i) {
            QByteArray read;
            auto stream = c.provider->readContents(folder + QStringLiteral("/f%1").arg(i));
            while (auto chunk = stream->next())
                read += *chunk;
            EXPECT_EQ(read, QByteArray(70000 + i, char('a' + i))) << i;
        }
        // The folder was made in the account's home and is removed here so that it doesn't outlast
        // the test.
        c.provider->deleteItem(folder);
        c.provider->disconnect();
    }
}

TEST(SFTPPrompts, AWrongFirstPasswordComesBackRepeated)
{
    trustTestServer();
    AskpassRecord record;
    PromptLog log;
    // The first prompt gets "wrong", the second the real password, so exactly two prompts are
    // expected.
    log.answers = {QStringLiteral("wrong"), QString::fromLatin1(passwordAccount.password)};
    const auto prompting = testPrompting(log.answer());
    const auto provider = SFTPFileSystemProvider::connect(passwordDestination(), &prompting);
    ASSERT_EQ(log.prompts.size(), 2);
    EXPECT_FALSE(log.prompts[0].isRepeated);
    EXPECT_TRUE(log.prompts[1].isRepeated);
    // ssh words both prompts the same, so isRepeated is what tells a second try from a first.
    EXPECT_EQ(log.prompts[0].text, log.prompts[1].text);
    EXPECT_EQ(provider->homePath(), QStringLiteral("/home/palleskpw"));
    expectFoldersGone(record);
}

TEST(SFTPPrompts, AWrongPasswordEndsInTheLoginError)
{
    trustTestServer();
    AskpassRecord record;
    PromptLog log;
    // A single answer repeats for as many tries as ssh makes, so the login ends in failure without
    // the test knowing their number.
    log.answers = {QStringLiteral("wrong")};
    const auto prompting = testPrompting(log.answer());
    const auto error = expectThrown<SFTPConnectionError>(
        [&] { (void)SFTPFileSystemProvider::connect(passwordDestination(), &prompting); });
    EXPECT_EQ(error.description(), QStringLiteral("Couldn’t log in to “127.0.0.1”."));
    // The bridge must be cleaned up after a failed login just as after a good one.
    expectFoldersGone(record);
}

TEST(SFTPStreams, FilesGoUpAndDownByteIdentical)
{
    const auto provider = connectAsKeyAccount();
    const QString folder = makeServerFolder(*provider);
    TemporaryFolder local;
    // An empty file, then three full READ replies of 261,120 bytes plus 5 (783,365 in all) for a
    // short last piece, then 256 MiB for a long run of requests.
    for (const qint64 size : {qint64(0), qint64(261120) * 3 + 5, qint64(256) * 1024 * 1024}) {
        const QString original = local.filePath(QStringLiteral("original-%1").arg(size));
        ASSERT_EQ(runShell(QStringLiteral("head -c %1 /dev/urandom > '%2'").arg(size).arg(original)), 0);
        const QString server = folder + QStringLiteral("/file-%1").arg(size);
        uploadLocalFile(*provider, original, server);
        // Hashed on the server's disk directly, so a fault in the upload can't be hidden by one in
        // the download.
        EXPECT_EQ(sha256sum(server), sha256sum(original)) << size;
        const QString back = local.filePath(QStringLiteral("back-%1").arg(size));
        downloadToLocalFile(*provider, server, back);
        EXPECT_EQ(sha256sum(back), sha256sum(original)) << size;
    }
}

TEST(SFTPStreams, RepliesShortenedByTheServerStillMakeTheWholeFile)
{
    const auto provider = connectAsKeyAccount();
    const QString folder = makeServerFolder(*provider);
    TemporaryFolder local;
    const QString original = local.filePath(QStringLiteral("original"));
    ASSERT_EQ(runShell(QStringLiteral("head -c 9000000 /dev/urandom > '%1'").arg(original)), 0);
    uploadLocalFile(*provider, original, folder + QStringLiteral("/file"));
    // sftp-server answers at most 261,120 bytes per READ; asking for more makes every reply short.
    provider->setReadLength(300000);
    // Starts at 0 because the download helper only raises it.
    qsizetype largest = 0;
    downloadToLocalFile(*provider, folder + QStringLiteral("/file"), local.filePath(QStringLiteral("back")),
                        &largest);
    // Asking for 300,000 leaves every full reply 38,880 bytes short. This size proves that the
    // server did shorten them; the hash then shows that the gaps were requested again and not
    // taken for the end of the file.
    EXPECT_EQ(largest, 261120);
    EXPECT_EQ(sha256sum(local.filePath(QStringLiteral("back"))), sha256sum(original));
}

TEST(SFTPFaults, ALostSessionFailsTheDownloadAndLeavesNoLocalFile)
{
    const auto provider = connectAsKeyAccount();
    const QString folder = makeServerFolder(*provider);
    const QString server = folder + QStringLiteral("/big");
    // 64 MiB of zeros, written straight to the server's disk, leave plenty to read after the first
    // chunk.
    ASSERT_EQ(runShell(QStringLiteral("head -c 67108864 /dev/zero > '%1'").arg(server)), 0);
    TemporaryFolder local;
    auto localProvider = LocalFileSystemProvider::create();
    const QString target = local.filePath(QStringLiteral("big"));
    auto writer = localProvider->makeWriter(target);
    auto stream = provider->readContents(server);
    // One chunk goes through before the session is ended, so the download has begun and the local
    // writer holds data.
    writer->write(*stream->next());
    killSshSessions();
    try {
        while (auto chunk = stream->next())
            writer->write(*chunk);
        ADD_FAILURE() << "the stream ended normally";
        writer->finish();
    } catch (const SFTPConnectionError& error) {
        // Cancelled before the folder is looked at below, since it is the writer that has to
        // remove its unfinished file.
        writer->cancel();
        // A session that was set up and then ended is a lost connection, named after the item.
        EXPECT_EQ(error.description(),
                  QStringLiteral("The connection to “127.0.0.1” was lost while working on “big”."));
    }
    // Hidden entries are listed too; a leftover temporary would otherwise go unnoticed.
    EXPECT_TRUE(
        QDir(local.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST(SFTPFaults, ALostSessionDuringAnUploadLeavesTheOldFileWhole)
{
    const auto provider = connectAsKeyAccount();
    const QString folder = makeServerFolder(*provider);
    const QString server = folder + QStringLiteral("/kept");
    TemporaryFolder local;
    uploadLocalFile(*provider, local.write(QStringLiteral("old"), "the old contents"), server);
    const QByteArray before = readLocal(server);
    ASSERT_EQ(before, "the old contents");
    auto writer = provider->makeWriter(server);
    // Puts 4 MiB under way before the session ends, so it is cut in the middle of an upload that
    // replaces a file.
    writer->write(QByteArray(4 * 1024 * 1024, 'n'));
    killSshSessions();
    // Replies come back late, so the loss may show in any later write() or in finish(). The
    // expectation covers them all.
    const auto lost = expectThrown<SFTPConnectionError>([&] {
        for (int i = 0; i < 64; ++i)
            writer->write(QByteArray(1024 * 1024, 'n'));
        writer->finish();
    });
    EXPECT_EQ(lost, SFTPConnectionError::connectionLost(QStringLiteral("127.0.0.1")).aboutItem("kept"));
    // Must not throw although the server can no longer be reached.
    writer->cancel();
    // The new bytes went to a hidden temporary that takes the name when it is finished, so the old
    // file was never opened for writing.
    EXPECT_EQ(readLocal(server), before);
}

// Uploads cut by a lost session leave their temporaries, hidden once (a target that has the engine's hidden
// name already is written in place); the next connection removes exactly those and nothing else.
TEST(SFTPFaults, TemporariesOfUploadsCutOffGoOnTheNextConnection)
{
    const auto provider = connectAsKeyAccount();
    const QString folder = makeServerFolder(*provider);
    // This name already has the form of a hidden temporary, so its writer uses it directly instead
    // of making a second one.
    const QString replacing = QStringLiteral(".kept.pallesk-0A1B2C3D");
    auto plain = provider->makeWriter(folder + QStringLiteral("/plain"));
    auto inPlace = provider->makeWriter(folder + QStringLiteral("/") + replacing);
    // Both uploads send data first, so both files exist on the server when the sessions are ended.
    plain->write(QByteArray(3 * 1024 * 1024, 'p'));
    inPlace->write(QByteArray(2 * 1024 * 1024, 'k'));
    killSshSessions();
    for (auto* writer : {plain.get(), inPlace.get()}) {
        EXPECT_THROW(
            {
                for (int i = 0; i < 64; ++i)
                    writer->write(QByteArray(1024 * 1024, 'n'));
                writer->finish();
            },
            SFTPConnectionError);
        writer->cancel();
    }
    // Read from disk, with hidden names and sorted, so that ".kept..." comes before ".plain..." in
    // the checks below.
    const auto entries = [&] {
        auto names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    };
    const auto left = entries();
    ASSERT_EQ(left.size(), 2) << left.join(u' ').toStdString();
    EXPECT_EQ(left[0], replacing);
    EXPECT_TRUE(left[1].startsWith(QStringLiteral(".plain.pallesk-"))) << left[1].toStdString();
    // Hidden names of the same form that no writer of ours left stay.
    const QString stranger = QStringLiteral(".other.pallesk-ABCDEF12");
    runShell(QStringLiteral("echo x > '%1/%2'").arg(folder, stranger));

    (void)connectAsKeyAccount();
    // Waits because the cleaning may still be going on when connect returns. Both cut uploads must
    // go, including the one written in place, while the stranger's file with the same form of name
    // must stay.
    EXPECT_TRUE(eventually([&] { return entries() == QStringList{stranger}; }))
        << entries().join(u' ').toStdString();
}

// WRITEs stay in flight across chunks, so a refusal can come back after write() returned: it must fail a
// later write() or finish(), never pass as a finished file. The target is written in place (it has the
// engine's hidden name) through a link to /dev/full, whose every write the server refuses.
TEST(SFTPFaults, ARefusedWriteFailsTheUploadEvenWhenItsReplyComesLate)
{
    const auto provider = connectAsKeyAccount();
    const QString folder = makeServerFolder(*provider);
    const QString name = QStringLiteral(".full.pallesk-0A1B2C3D");
    // On Linux each write to /dev/full fails as on a full disk, though opening it succeeds, so the
    // upload starts normally.
    runShell(QStringLiteral("ln -s /dev/full '%1/%2'").arg(folder, name));
    auto writer = provider->makeWriter(folder + QStringLiteral("/") + name);
    // The session itself stays alive, so a provider error is expected here and not a connection
    // error.
    EXPECT_THROW(
        {
            for (int i = 0; i < 16; ++i)
                writer->write(QByteArray(1024 * 1024, 'f'));
            writer->finish();
        },
        FileSystemProviderError);
    writer->cancel();
}

TEST(SFTPFaults, ACancelledCopyLeavesNoPartialTarget)
{
    const auto provider = connectAsKeyAccount();
    const QString folder = makeServerFolder(*provider);
    ASSERT_EQ(runShell(QStringLiteral("head -c 33554432 /dev/zero > '%1/source'").arg(folder)), 0);
    CancellationToken token;
    // Makes the token the current one for this thread; copyItem() takes no token as an argument.
    CurrentCancellation::Scope scope(token);
    // Cancels from the first progress report, which comes while the copy is running.
    EXPECT_THROW(provider->copyItem(folder + QStringLiteral("/source"), folder + QStringLiteral("/copy"),
                                    [&](const CopyProgress&) { token.cancel(); }),
                 CancellationError);
    // Hidden names are included, so neither the target nor a temporary for it may be left.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"source"});
}

// A folder copied inside the server and stopped halfway, by a cancel or a lost session, leaves nothing that
// looks like the copy: cancelled, everything it made is gone; lost, only the hidden folder it was building
// stays, the error says so, and the next connection removes it.
TEST(SFTPFaults, AFolderCopyStoppedHalfwayLeavesNoPartialTree)
{
    for (const bool loseTheSession : {false, true}) {
        SCOPED_TRACE(loseTheSession ? "lost session" : "cancelled");
        const auto provider = connectAsKeyAccount();
        const QString folder = makeServerFolder(*provider);
        // Makes 80 files: 40 of 100,000 bytes in source and 40 tiny ones in source/sub.
        ASSERT_EQ(
            runShell(QStringLiteral("cd '%1' && mkdir -p source/sub && for i in $(seq 40); do "
                                    "head -c 100000 /dev/zero > source/f$i; echo $i > source/sub/g$i; done")
                         .arg(folder)),
            0);
        CancellationToken token;
        CurrentCancellation::Scope scope(token);
        // Lets the callback act once. Progress goes on being reported after the stop, and the
        // sessions should not be ended a second time.
        bool stopped = false;
        try {
            provider->copyItem(folder + QStringLiteral("/source"), folder + QStringLiteral("/copy"),
                               [&](const CopyProgress& progress) {
                                   // Does nothing for the first 19 files. From the 20th on,
                                   // exchange() returns false the first time and true after that,
                                   // so one report gets past this line.
                                   if (progress.copiedFiles < 20 || std::exchange(stopped, true))
                                       return;
                                   if (loseTheSession)
                                       killSshSessions();
                                   else
                                       token.cancel();
                               });
            ADD_FAILURE() << "the copy ended normally";
        } catch (const CancellationError&) {
            // Each kind of error belongs to one of the two runs: a cancel must not be told as a
            // partial copy, nor a lost session as a cancel.
            EXPECT_FALSE(loseTheSession);
        } catch (const PartialCopyError& error) {
            EXPECT_TRUE(loseTheSession);
            const auto text = error.description();
            // Only the beginning and the end are fixed. The item named between them depends on
            // which file was being copied when the session ended.
            EXPECT_TRUE(
                text.startsWith(
                    QStringLiteral("The connection to “127.0.0.1” was lost while working on “")) &&
                text.endsWith(QStringLiteral("”. ") + PartialCopyError::leftSentence(QStringLiteral("copy"))))
                << text.toStdString();
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
        const auto entries = [&] {
            auto names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            names.sort();
            return names;
        };
        // Without the hidden flag this is what a user would see: in both runs nothing that looks
        // like the copy.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"source"});
        if (!loseTheSession) {
            EXPECT_EQ(entries(), QStringList{"source"});
            continue;
        }
        const auto left = entries();
        // The source and the hidden folder, nothing else. The server was out of reach, so that
        // folder could not be removed.
        ASSERT_EQ(left.size(), 2);
        EXPECT_TRUE(left[0].startsWith(QStringLiteral(".copy.pallesk-"))) << left[0].toStdString();
        (void)connectAsKeyAccount();
        EXPECT_TRUE(eventually([&] { return entries() == QStringList{"source"}; }))
            << entries().join(u' ').toStdString();
        // The cleaning must not touch the source. Files in source/sub aren't counted here, hence
        // 40 and not 80.
        EXPECT_EQ(QDir(folder + QStringLiteral("/source")).entryList(QDir::Files).size(), 40);
    }
}

// OpenSSH's server answers a write to a full disk with a bare "Failure": the upload says the server's disk is
// full, and nothing of it stays.
TEST(SFTPFullDisk, AnUploadToAFullDiskSaysTheServersDiskIsFull)
{
    // Starts a server of its own from another script, because the shared one has no small disk to
    // fill.
    auto server = TestServer::start(QStringLiteral(PALLESK_SFTP_TEST_SCRIPTS "/sshd-small-disk.sh"));
    QFile knownHosts(server->filePath(QStringLiteral("known_hosts")));
    ASSERT_TRUE(knownHosts.open(QIODevice::ReadOnly));
    // This server has its own host key, so the key is taken from its known_hosts file and trusted
    // before connecting.
    const auto candidate = HostKeys::bestCandidate(QString::fromUtf8(knownHosts.readAll()), std::nullopt);
    ASSERT_TRUE(candidate);
    candidate->trust();
    const SSHDestination destination{TestServer::host(), QString::fromLatin1(keyAccount.name),
                                     int(server->port()), server->filePath(QStringLiteral("client_key"))};
    const auto provider = SFTPFileSystemProvider::connect(destination, nullptr);
    const QString full = server->filePath(QStringLiteral("data/full"));
    // A refusal can come back during a write() or as late as finish(). Two lengths of upload must
    // both end in the same sentence.
    for (const int mebibytes : {3, 16}) {
        SCOPED_TRACE(mebibytes);
        auto writer = provider->makeWriter(full + QStringLiteral("/big.bin"));
        const auto error = expectThrown<FileSystemProviderError>([&] {
            for (int i = 0; i < mebibytes; ++i)
                writer->write(QByteArray(1024 * 1024, 'f'));
            writer->finish();
        });
        EXPECT_EQ(error.description().toStdString(),
                  "“big.bin” couldn’t be accessed. The server’s disk is full.");
        writer->cancel();
        // Checked on the disk itself and with hidden names, since a temporary left behind would
        // keep the disk full.
        EXPECT_TRUE(QDir(full).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
}

// The provider's own walks (copying and deleting on the server) stop past 256 levels.
TEST(SFTPFaults, ProviderWalksStopPastTheDepthLimit)
{
    const auto provider = connectAsKeyAccount();
    const QString folder = makeServerFolder(*provider);
    // Puts 257 folders named "a" below "deep" and a file at the bottom, which goes past the limit
    // of 256.
    ASSERT_EQ(runShell(QStringLiteral("cd '%1' && d=deep && for i in $(seq 257); do d=$d/a; done && "
                                      "mkdir -p $d && echo x > $d/file")
                           .arg(folder)),
              0);
    const QString tooDeep = FolderWalkStep::tooDeepReason();
    const auto copyError = expectThrown<FileSystemProviderError>(
        [&] { provider->copyItem(folder + QStringLiteral("/deep"), folder + QStringLiteral("/copy"), {}); });
    EXPECT_EQ(copyError.reason(), tooDeep);
    // The copy had built many levels before it reached the limit. All of that must be gone, hidden
    // names included.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"deep"});
    // Deleting walks the tree as well and stops for the same reason instead of recursing on.
    const auto deleteError = expectThrown<FileSystemProviderError>(
        [&] { provider->deleteItem(folder + QStringLiteral("/deep")); });
    EXPECT_EQ(deleteError.reason(), tooDeep);
}

TEST(SFTPScripts, ResultsCarryStatusAndOutputs)
{
    const auto provider = connectAsKeyAccount();
    // A script that ends with status 3 is an ordinary result and doesn't throw. The byte \377
    // isn't valid UTF-8 and comes back as a replacement character.
    const auto result = provider->runShellScript(
        QStringLiteral("{\necho out\necho err >&2\nprintf '\\377\\n'\nexit 3\n}\n"), nullptr);
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_EQ(result.output, QStringLiteral("out\n\uFFFD\n"));
    EXPECT_EQ(result.errorOutput, QStringLiteral("err\n"));

    // ssh reports its own failures with 255, so a script that ends with 255 is taken for a failed
    // connection. Its error output, without the line end, becomes the reason.
    const auto failed = expectThrown<SFTPConnectionError>(
        [&] { (void)provider->runShellScript(QStringLiteral("{\necho gone >&2\nexit 255\n}\n"), nullptr); });
    EXPECT_EQ(failed,
              SFTPConnectionError::connectionFailed(QStringLiteral("127.0.0.1"), QStringLiteral("gone")));
}

TEST(SFTPScripts, CancellingClosesTheScriptsInput)
{
    const auto provider = connectAsKeyAccount();
    const QString started = makeServerFolder(*provider) + QStringLiteral("/started");
    CancellationToken token;
    CurrentCancellation::Scope scope(token);
    // Cancelled once the script runs on the server (it leaves a mark first).
    QElapsedTimer sinceCancel;
    // runShellScript() blocks this thread, so the cancel has to come from another one. It waits up
    // to 1500 × 20 ms = 30 seconds for the mark.
    std::thread canceller([&] {
        for (int i = 0; i < 1500 && !QFileInfo::exists(started); ++i)
            QThread::msleep(20);
        EXPECT_TRUE(QFileInfo::exists(started)) << "the script never ran";
        sinceCancel.start();
        // Cancels even when the mark never appeared; the call below would otherwise wait for ever.
        token.cancel();
    });
    // The script waits for the end of its input, which only cancelling brings.
    EXPECT_THROW(
        (void)provider->runShellScript(
            QStringLiteral("{\n: > '%1'\nwhile IFS= read -r _; do :; done\nexit 0\n}\n").arg(started),
            nullptr),
        CancellationError);
    // The timer is started on the other thread, so it must not be read before the join.
    canceller.join();
    EXPECT_LT(sinceCancel.elapsed(), 8000)
        << "the script ended when its input closed, before the termination 10 seconds after the cancel";

    // A token cancelled before the call must make it throw as well, though this script would end
    // by itself at once with status 0.
    CancellationToken cancelled;
    cancelled.cancel();
    CurrentCancellation::Scope early(cancelled);
    EXPECT_THROW((void)provider->runShellScript(QStringLiteral("exit 0\n"), nullptr), CancellationError);
}

TEST(SFTPExtraction, ArchivesUnpackOnTheServer)
{
    const auto provider = connectAsKeyAccount();
    const QString folder = makeServerFolder(*provider);
    // The process id keeps the archives of different runs apart on the same server.
    const QString archives =
        sshServer().filePath(QStringLiteral("data/archives-")) + QString::number(::getpid());
    // Each archive stands for one case: a single folder beside __MACOSX, two loose files, a plain
    // gzip file, a name with a backslash and a RAR file from the fixtures. set -e and the && chain
    // stop at the first command that fails, and chmod lets the login account read the results.
    ASSERT_EQ(
        runShell(QStringLiteral("set -e; mkdir -p '%1/src/top' '%1/src/__MACOSX' && cd '%1/src' && echo a > "
                                "top/a && echo b > top/b"
                                " && touch __MACOSX/junk && python3 -m zipfile -c '%1/top.zip' top __MACOSX"
                                " && echo one > one && echo two > two && tar -cJf '%1/pair.tar.xz' one two"
                                " && 7zz a -bd -y '%1/top.7z' top >/dev/null"
                                " && printf 'text' > notes.txt && gzip -c notes.txt > '%1/notes.txt.gz'"
                                " && printf x > 'a\\b' && tar --no-unquote -cf '%1/slash.tar' 'a\\b'"
                                " && cp '%2/stored.rar' '%1/stored.rar' && chmod -R a+rX '%1'")
                     .arg(archives, QStringLiteral(PALLESK_FIXTURES))),
        0);
    // "Extracted" is the folder name used when an archive has more than one item at its top.
    auto extract = [&](const QString& name) {
        return RemoteArchiveExtraction::extract(archives + u'/' + name, folder, QStringLiteral("Extracted"),
                                                *provider, nullptr);
    };
    // __MACOSX doesn't count as an item, so "top" is the only one and lands in the folder
    // directly.
    EXPECT_EQ(extract(QStringLiteral("top.zip")), folder + QStringLiteral("/top"));
    // The name is taken by now, so a number is added; the 7z archive further down gets "top 3" in
    // the same way.
    EXPECT_EQ(extract(QStringLiteral("top.zip")), folder + QStringLiteral("/top 2"));
    // "one" and "two" have no common folder, so they are put together in "Extracted".
    EXPECT_EQ(extract(QStringLiteral("pair.tar.xz")), folder + QStringLiteral("/Extracted"));
    EXPECT_EQ(extract(QStringLiteral("top.7z")), folder + QStringLiteral("/top 3"));
    EXPECT_EQ(extract(QStringLiteral("stored.rar")), folder + QStringLiteral("/only.txt"));
    EXPECT_EQ(extract(QStringLiteral("notes.txt.gz")), folder + QStringLiteral("/notes.txt"));
    // The backslash is a legal character in a Linux name and must come through as it is, not as a
    // separator or an escape.
    EXPECT_EQ(extract(QStringLiteral("slash.tar")), folder + QStringLiteral("/a\\b"));
    // The full list, hidden names included, also shows that no staging folder and no __MACOSX were
    // left.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"Extracted", "a\\b", "notes.txt", "only.txt", "top", "top 2", "top 3"}));
    EXPECT_EQ(readLocal(folder + QStringLiteral("/only.txt")), "stored in a RAR 4 archive\n");
    EXPECT_EQ(readLocal(folder + QStringLiteral("/top 3/b")), "b\n");
}

TEST(SFTPExtraction, CancellingLeavesNoStagingFolder)
{
    const auto provider = connectAsKeyAccount();
    const QString folder = makeServerFolder(*provider);
    const QString archive = sshServer().filePath(QStringLiteral("data/slow-%1.gz")).arg(::getpid());
    // A large, highly compressible archive keeps gzip busy for a while.
    ASSERT_EQ(
        runShell(
            QStringLiteral("head -c 1000000000 /dev/zero | gzip -1 > '%1' && chmod a+r '%1'").arg(archive)),
        0);
    CancellationToken token;
    CurrentCancellation::Scope scope(token);
    // Waits until something appears in the target folder, which means that the script has started,
    // and then cancels. After 30 seconds it cancels regardless, so the test can't hang.
    std::thread canceller([&] {
        for (int i = 0;
             i < 1500 &&
             QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty();
             ++i)
            QThread::msleep(20);
        token.cancel();
    });
    EXPECT_THROW(
        (void)RemoteArchiveExtraction::extract(archive, folder, QStringLiteral("x"), *provider, nullptr),
        CancellationError);
    canceller.join();
    // The script's exit trap removes the staging folder once its input closed.
    QElapsedTimer timer;
    // The exception can arrive before the server has finished tidying up, so the folder is polled
    // for up to 20 seconds before the final check.
    timer.start();
    while (!QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty() &&
           timer.elapsed() < 20000)
        QThread::msleep(50);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

} // namespace Pallesk::Testing
