/*
 * Computes digests by pulling a file's chunks once and handing each one to every requested hasher.
 * A single algorithm is hashed on the calling thread; several get one HashWorker each, whose
 * bounded queues hold the reader back to the pace of the slowest. Local files pass a type test
 * before and after opening, and a refusal travels as NotAFileError. The remaining functions map
 * algorithms to names and lengths and shape checksum text.
 */
#include "FileChecksums.h"

#include "CancellationToken.h"
#include "Error.h"
#include "FileSystemProvider.h"
#include "LocalPath.h"
#include "LocalReadStream.h"
#include "ProviderPath.h"

#include <openssl/evp.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace Pallesk::FileChecksum {

namespace {

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

const EVP_MD* digestOf(Algorithm algorithm)
{
    switch (algorithm) {
    case Algorithm::md5:
        return EVP_md5();
    case Algorithm::sha1:
        return EVP_sha1();
    case Algorithm::sha256:
        return EVP_sha256();
    }
    return EVP_sha256();
}

// The running state of one algorithm.
class Hasher {
public:
    explicit Hasher(Algorithm algorithm) : m_algorithm(algorithm), m_context(EVP_MD_CTX_new())
    {
        if (!m_context || EVP_DigestInit_ex(m_context.get(), digestOf(algorithm), nullptr) != 1)
            throw std::runtime_error("The hash function could not be started.");
    }

    [[nodiscard]] Algorithm algorithm() const { return m_algorithm; }

    void update(const QByteArray& chunk)
    {
        EVP_DigestUpdate(m_context.get(), chunk.constData(), chunk.size());
    }

    // Ends the digest, so call it once and feed nothing afterwards. Each byte gives two
    // hexadecimal digits: the 16 bytes of MD5 become 32 characters.
    QString finish()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(m_context.get(), digest, &length);
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
    }

private:
    Algorithm m_algorithm;
    DigestContext m_context;
};

// One hasher fed on a thread of its own from a short queue of shared chunks, so that several algorithms
// take the time of the slowest one rather than of all together, with a bounded number of chunks in memory.
class HashWorker {
public:
    explicit HashWorker(Algorithm algorithm) : m_hasher(algorithm), m_thread([this] { work(); }) {}

    // Also runs when reading failed or was cancelled, without finish(). Setting m_closed lets the
    // thread work off the at most four queued chunks and leave; without it the join would wait
    // forever.
    ~HashWorker()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    void feed(const QByteArray& chunk)
    {
        std::unique_lock lock(m_mutex);
        // Holds the reader while four chunks are waiting. Feeder, thread and finish() share one
        // condition variable with different predicates, which is why changes are announced with
        // notify_all.
        m_changed.wait(lock, [this] { return m_queue.size() < queueLimit; });
        m_queue.push_back(chunk);
        m_changed.notify_all();
    }

    // Call it after the last feed(). Once m_done is set the thread no longer touches m_hasher, so
    // the calling thread can end the digest without a race.
    QString finish()
    {
        std::unique_lock lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_done; });
        return m_hasher.finish();
    }

    [[nodiscard]] Algorithm algorithm() const { return m_hasher.algorithm(); }

private:
    static constexpr size_t queueLimit = 4;

    void work()
    {
        for (;;) {
            QByteArray chunk;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_queue.empty() || m_closed; });
                // Closing drops nothing: the thread leaves only when the queue is empty as well.
                if (m_queue.empty()) {
                    m_done = true;
                    m_changed.notify_all();
                    return;
                }
                chunk = std::move(m_queue.front());
                m_queue.pop_front();
                m_changed.notify_all();
            }
            // Hashing happens outside the lock, so the reader can queue further chunks meanwhile.
            m_hasher.update(chunk);
        }
    }

    Hasher m_hasher;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_queue;
    bool m_closed = false;
    bool m_done = false;
    // Declared last so that the thread starts only after the members work() uses have been built.
    std::thread m_thread;
};

void refuseUnlessRegular(const QString& path, mode_t mode)
{
    const auto kind = nonFileKind(mode);
    if (!kind)
        return;
    // Only for the wording: whether the name is a link, as it is now.
    struct stat own {};
    // A failed lstat counts as no link, which changes the message but not the refusal.
    const bool isLink = ::lstat(LocalPath::toBytes(path).constData(), &own) == 0 && S_ISLNK(own.st_mode);
    throw NotAFileError(ProviderPath::lastComponent(path), isLink, *kind);
}

// A path of this computer: looked at first, so that a device or a pipe is not even opened, then judged again
// on the opened descriptor, so that a link changed in between cannot make a device be read.
FileChunkStream openLocalFile(const QString& path)
{
    struct stat status {};
    // A failed stat is not reported here; the open below is left to deal with the path.
    if (::stat(LocalPath::toBytes(path).constData(), &status) == 0)
        refuseUnlessRegular(path, status.st_mode);
    return LocalReadStream::open(path, [&path](mode_t mode) { refuseUnlessRegular(path, mode); });
}

// Passes chunks on in file order. Cancellation is checked after a chunk arrives and before it is
// fed, so that chunk is dropped. The total counts bytes handed to feed, which a worker may not
// have hashed yet.
template <class Feed>
qint64 readAll(FileSystemProvider& provider, const QString& path, const Progress& progress, Feed feed)
{
    auto stream = provider.isLocal() ? openLocalFile(path) : provider.readContents(path);
    qint64 total = 0;
    while (auto chunk = stream->next()) {
        checkCancelled();
        feed(*chunk);
        total += chunk->size();
        if (progress)
            progress(total);
    }
    return total;
}

} // namespace

std::optional<NonFileKind> nonFileKind(mode_t mode)
{
    if (S_ISREG(mode))
        return std::nullopt;
    if (S_ISDIR(mode))
        return NonFileKind::folder;
    if (S_ISFIFO(mode))
        return NonFileKind::pipe;
    if (S_ISSOCK(mode))
        return NonFileKind::socket;
    // What is left after the tests above, such as character and block devices, counts as a device.
    return NonFileKind::device;
}

QString refusalText(const QString& name, bool isLink, NonFileKind kind)
{
    QString what;
    switch (kind) {
    case NonFileKind::device:
        what = QStringLiteral("a device");
        break;
    case NonFileKind::pipe:
        what = QStringLiteral("a pipe");
        break;
    case NonFileKind::socket:
        what = QStringLiteral("a socket");
        break;
    case NonFileKind::folder:
        what = QStringLiteral("a folder");
        break;
    }
    return u'\u201c' + LocalPath::displayText(name) + u'\u201d' +
           (isLink ? QStringLiteral(" leads to ") : QStringLiteral(" is ")) + what +
           QStringLiteral(", not a file, so it has no checksum.");
}

NotAFileError::NotAFileError(QString name, bool isLink, NonFileKind kind)
    : m_name(std::move(name)), m_isLink(isLink), m_kind(kind)
{}

QString NotAFileError::description() const
{
    return refusalText(m_name, m_isLink, m_kind);
}

const QList<Algorithm>& allCases()
{
    static const QList<Algorithm> cases{Algorithm::md5, Algorithm::sha1, Algorithm::sha256};
    return cases;
}

QString rawValue(Algorithm algorithm)
{
    switch (algorithm) {
    case Algorithm::md5:
        return QStringLiteral("md5");
    case Algorithm::sha1:
        return QStringLiteral("sha1");
    case Algorithm::sha256:
        return QStringLiteral("sha256");
    }
    return {};
}

std::optional<Algorithm> fromRawValue(const QString& text)
{
    for (const auto algorithm : allCases()) {
        if (rawValue(algorithm) == text)
            return algorithm;
    }
    return std::nullopt;
}

QString title(Algorithm algorithm)
{
    switch (algorithm) {
    case Algorithm::md5:
        return QStringLiteral("MD5");
    case Algorithm::sha1:
        return QStringLiteral("SHA-1");
    case Algorithm::sha256:
        return QStringLiteral("SHA-256");
    }
    return {};
}

// Two characters per digest byte: 16, 20 and 32 bytes. normalizedChecksum() relies on these values
// to tell the algorithms apart.
int hexLength(Algorithm algorithm)
{
    switch (algorithm) {
    case Algorithm::md5:
        return 32;
    case Algorithm::sha1:
        return 40;
    case Algorithm::sha256:
        return 64;
    }
    return 0;
}

QMap<Algorithm, QString> checksums(const QList<Algorithm>& algorithms, const QString& path,
                                   FileSystemProvider& provider, const Progress& progress)
{
    QMap<Algorithm, QString> result;
    // An empty list also comes this way: the file is still read to its end, with progress, and the
    // result is an empty map.
    if (algorithms.size() <= 1) {
        std::vector<Hasher> hashers;
        for (const auto algorithm : algorithms)
            hashers.emplace_back(algorithm);
        readAll(provider, path, progress, [&](const QByteArray& chunk) {
            for (auto& hasher : hashers)
                hasher.update(chunk);
        });
        for (auto& hasher : hashers)
            result.insert(hasher.algorithm(), hasher.finish());
        return result;
    }
    // A HashWorker holds a mutex and cannot be moved, hence the pointers. If reading throws,
    // destroying this vector joins the threads before the exception leaves.
    std::vector<std::unique_ptr<HashWorker>> workers;
    for (const auto algorithm : algorithms)
        workers.push_back(std::make_unique<HashWorker>(algorithm));
    readAll(provider, path, progress, [&](const QByteArray& chunk) {
        for (auto& worker : workers)
            worker->feed(chunk);
    });
    // Each call waits for one worker, while the others go on with their queued chunks. An
    // algorithm listed twice is hashed twice but fills one map entry.
    for (auto& worker : workers)
        result.insert(worker->algorithm(), worker->finish());
    return result;
}

QString checksum(Algorithm algorithm, const QString& path, FileSystemProvider& provider,
                 const Progress& progress)
{
    return checksums({algorithm}, path, provider, progress).value(algorithm);
}

// Lowercasing comes first, so the digit test needs only "a" to "f". A 40-character SHA-1 text
// offered for MD5 is already refused by its length.
std::optional<QString> normalizedChecksum(const QString& text, Algorithm algorithm)
{
    const auto candidate = text.trimmed().toLower();
    if (candidate.size() != hexLength(algorithm))
        return std::nullopt;
    for (const QChar character : candidate) {
        const bool isHexDigit = (character >= QLatin1Char('0') && character <= QLatin1Char('9')) ||
                                (character >= QLatin1Char('a') && character <= QLatin1Char('f'));
        if (!isHexDigit)
            return std::nullopt;
    }
    return candidate;
}

// Each pair holds the name first and the checksum second, and the lines reverse that order. A lone
// entry loses its name; with two or more, a pair ("a.txt", "0f") becomes "0f  a.txt".
QString listText(const QList<QPair<QString, QString>>& entries)
{
    if (entries.isEmpty())
        return {};
    if (entries.size() == 1)
        return entries.first().second;
    QStringList lines;
    for (const auto& [name, sum] : entries)
        lines.append(sum + QStringLiteral("  ") + name);
    return lines.join(QLatin1Char('\n'));
}

} // namespace Pallesk::FileChecksum
