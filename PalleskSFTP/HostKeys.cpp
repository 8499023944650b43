#include "HostKeys.h"

#include "Error.h"
#include "SFTPConnectionError.h"
#include "SSHAskpassServer.h"
#include "SSHCommand.h"
#include "SSHConfig.h"
#include "SSHLines.h"
#include "StoredFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <array>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk {

namespace {

constexpr std::array keyPreference{"ssh-ed25519", "ecdsa-sha2-nistp256", "rsa-sha2-512", "ssh-rsa"};

// The public-key types a known-hosts line may name.
constexpr std::array knownKeyTypes{
    "ssh-ed25519",
    "ecdsa-sha2-nistp256",
    "ecdsa-sha2-nistp384",
    "ecdsa-sha2-nistp521",
    "rsa-sha2-512",
    "rsa-sha2-256",
    "ssh-rsa",
    "ssh-dss",
    "sk-ssh-ed25519@openssh.com",
    "sk-ecdsa-sha2-nistp256@openssh.com",
};

int preferenceRank(const QString& keyType)
{
    for (size_t i = 0; i < keyPreference.size(); ++i) {
        if (keyType == QLatin1String(keyPreference[i]))
            return int(i);
    }
    return int(keyPreference.size());
}

class HostKeyFileError : public Error {
public:
    HostKeyFileError(QString path, QString reason) : m_path(std::move(path)), m_reason(std::move(reason)) {}
    [[nodiscard]] QString description() const override
    {
        return QStringLiteral("Pallesk couldn’t save the server’s key in “%1”.").arg(m_path);
    }
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};

// Why the line would not be one plain entry for one host, or nothing when it is.
std::optional<QString> lineProblem(const HostKeyCandidate& candidate)
{
    const QString& host = candidate.knownHostsName;
    if (host.isEmpty())
        return QStringLiteral("The server has no name to save its key under.");
    if (host.startsWith(u'@') || host.startsWith(u'|') || host.startsWith(u'!'))
        return QStringLiteral("The server’s name “%1” can’t be saved as a known host.").arg(host);
    for (const QChar c : host) {
        // Blanks and control characters would end the host field; patterns and lists would widen the
        // key to other hosts.
        if (c.isSpace() || c.category() == QChar::Other_Control || c == u'*' || c == u'?' || c == u',')
            return QStringLiteral("The server’s name “%1” can’t be saved as a known host.").arg(host);
    }
    bool knownType = false;
    for (const char* type : knownKeyTypes)
        knownType = knownType || candidate.keyType == QLatin1String(type);
    if (!knownType)
        return QStringLiteral("The key type “%1” isn’t known.").arg(candidate.keyType);
    const auto decoded = QByteArray::fromBase64Encoding(candidate.base64Key.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (candidate.base64Key.isEmpty() || !decoded || decoded.decoded.isEmpty() ||
        candidate.base64Key.contains(QRegularExpression(QStringLiteral("[^A-Za-z0-9+/=]"))))
        return QStringLiteral("The server’s key isn’t valid.");
    return std::nullopt;
}

} // namespace

QString HostKeyCandidate::fingerprint() const
{
    const auto decoded =
        QByteArray::fromBase64Encoding(base64Key.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return QStringLiteral("unknown");
    QByteArray digest = QCryptographicHash::hash(decoded.decoded, QCryptographicHash::Sha256).toBase64();
    while (digest.endsWith('='))
        digest.chop(1);
    return QStringLiteral("SHA256:") + QString::fromLatin1(digest);
}

QString HostKeyCandidate::keyTypeName() const
{
    return QString(keyType).remove(QStringLiteral("ssh-")).remove(QStringLiteral("-sha2-nistp256")).toUpper();
}

void HostKeyCandidate::trust() const
{
    trust(SSHDestination::knownHostsPath());
}

void HostKeyCandidate::trust(const QString& knownHostsFile) const
{
    if (const auto problem = lineProblem(*this))
        throw HostKeyFileError(knownHostsFile, *problem);
    const QFileInfo info(knownHostsFile);
    if (!QDir().mkpath(info.absolutePath()))
        throw HostKeyFileError(knownHostsFile, QStringLiteral("Its folder couldn’t be created."));
    const QByteArray line = (knownHostsName + u' ' + keyType + u' ' + base64Key + u'\n').toUtf8();
    // The file may have been edited by hand: a last line without its line feed stays whole, and a pipe in
    // its place is refused rather than waited on.
    try {
        StoredFile::appendLines(knownHostsFile, line);
    } catch (const StoredFileError& error) {
        throw HostKeyFileError(knownHostsFile, error.reason());
    }
}

namespace HostKeys {

bool usesProxy(const QHash<QString, QString>& options)
{
    for (const auto* key : {"proxyjump", "proxycommand"}) {
        const auto value = options.constFind(QLatin1String(key));
        if (value != options.constEnd() && *value != QStringLiteral("none"))
            return true;
    }
    return false;
}

std::optional<HostKeyCandidate> bestCandidate(const QString& text, const std::optional<QString>& name)
{
    std::optional<HostKeyCandidate> best;
    int bestRank = 0;
    for (const auto& line : splitLines(text)) {
        if (line.startsWith(u'#'))
            continue;
        const QStringList pieces = line.split(u' ', Qt::SkipEmptyParts);
        if (pieces.size() < 3)
            continue;
        HostKeyCandidate candidate{pieces[1], pieces[2], name.value_or(pieces[0])};
        const int rank = preferenceRank(candidate.keyType);
        if (!best || rank < bestRank) {
            best = std::move(candidate);
            bestRank = rank;
        }
    }
    return best;
}

QString makeProbeFolder()
{
    QString base;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat status {};
    if (!runtime.isEmpty() && ::lstat(runtime.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
        status.st_uid == ::getuid() && (status.st_mode & 077) == 0) {
        base = QString::fromLocal8Bit(runtime);
    } else {
        base = QStringLiteral("/tmp/pallesk-%1").arg(::getuid());
        const QByteArray path = base.toLocal8Bit();
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
            throw HostKeyFileError(base, QString::fromLocal8Bit(std::strerror(errno)));
        if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
            status.st_uid != ::getuid() || (status.st_mode & 077) != 0)
            throw HostKeyFileError(
                base, QStringLiteral("The folder belongs to another user or is open to others."));
    }
    const QString folder = base + QStringLiteral("/Pallesk Host Keys/") +
                           QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QByteArray parent = (base + QStringLiteral("/Pallesk Host Keys")).toLocal8Bit();
    if (::mkdir(parent.constData(), 0700) != 0 && errno != EEXIST)
        throw HostKeyFileError(folder, QString::fromLocal8Bit(std::strerror(errno)));
    if (::mkdir(folder.toLocal8Bit().constData(), 0700) != 0)
        throw HostKeyFileError(folder, QString::fromLocal8Bit(std::strerror(errno)));
    return folder;
}

HostKeyCandidate probeThroughProxy(const SSHDestination& destination, const SSHPrompting* prompting)
{
    const QString folder = makeProbeFolder();
    struct FolderRemoval {
        QString path;
        ~FolderRemoval() { QDir(path).removeRecursively(); }
    } removal{folder};
    const QString probeFile = folder + QStringLiteral("/known_hosts");
    std::unique_ptr<SSHAskpassServer> askpass;
    if (prompting)
        askpass = std::make_unique<SSHAskpassServer>(prompting->answer);
    const auto result =
        SSHCommand::run(SSHDestination::sshExecutablePath(), destination.hostKeyProbeArguments(probeFile),
                        SSHPrompting::environment(prompting, askpass.get()));
    QFile file(probeFile);
    const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    // The probe never logs in; only the key it recorded counts.
    if (auto candidate = bestCandidate(text, std::nullopt))
        return *candidate;
    throw SFTPConnectionError::classify(result.errorOutputText(), destination);
}

HostKeyCandidate scan(const SSHDestination& destination, const SSHPrompting* prompting)
{
    const auto options = SSHConfig::effectiveOptions(destination);
    if (usesProxy(options))
        return probeThroughProxy(destination, prompting);
    const QString host = options.value(QStringLiteral("hostname"), destination.host);
    bool isNumber = false;
    int port = options.value(QStringLiteral("port")).toInt(&isNumber);
    if (!isNumber)
        port = 22;
    const QString output = SSHCommand::output(
        QStringLiteral("/usr/bin/ssh-keyscan"),
        {QStringLiteral("-T"), QStringLiteral("10"), QStringLiteral("-p"), QString::number(port),
         QStringLiteral("-t"), QStringLiteral("ed25519,ecdsa,rsa"), QStringLiteral("--"), host});
    QString name = host;
    const auto alias = options.constFind(QStringLiteral("hostkeyalias"));
    if (alias != options.constEnd() && *alias != QStringLiteral("none"))
        name = *alias;
    if (port != 22)
        name = QStringLiteral("[%1]:%2").arg(name).arg(port);
    if (auto candidate = bestCandidate(output, name))
        return *candidate;
    throw SFTPConnectionError::connectionFailed(
        destination.host, QStringLiteral("Pallesk couldn’t read the server’s host key."));
}

} // namespace HostKeys

} // namespace Pallesk
