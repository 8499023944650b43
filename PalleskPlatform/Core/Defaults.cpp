/*
 * Keeps a domain's settings as one JSON object in memory and writes it to its file after a short
 * delay. The typed getters go through value(), which copies an entry out under m_mutex, and then
 * check its type. The setters go through setValue(), which marks the values dirty and calls
 * announce() to start the timer and emit the signal on the store's thread. The timer ends in
 * flush(), which holds m_fileMutex for the whole write but m_mutex only while it makes the text,
 * so readers don't wait for the disk.
 */
#include "Defaults.h"

#include "Jobs.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QThread>

#include <cmath>

namespace Pallesk {

namespace {
const QString dataKey = QStringLiteral("$data");
constexpr int coalescingMilliseconds = 200;

QString configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

// Asks for exactly one key, so an object that has "$data" beside other keys still reads as a
// dictionary.
bool isData(const QJsonValue& value)
{
    if (!value.isObject())
        return false;
    const auto object = value.toObject();
    return object.size() == 1 && object.value(dataKey).isString();
}
} // namespace

Defaults& Defaults::standard()
{
    // The first use may come from any thread. The store moves to the application's thread before
    // setParent, because Qt wants parent and child in one thread; the write timer, being a child,
    // moves along.
    static Defaults* shared = [] {
        auto* created = new Defaults(QString::fromLatin1(standardDomain));
        if (auto* app = QCoreApplication::instance()) {
            created->moveToThread(app->thread());
            created->setParent(app);
            QObject::connect(app, &QCoreApplication::aboutToQuit, created, &Defaults::flush);
        }
        return created;
    }();
    return *shared;
}

Defaults::Defaults(const QString& domain, const QString& folder, QObject* parent)
    : QObject(parent),
      m_path(QDir(folder.isEmpty() ? configFolder() : folder).filePath(domain + QStringLiteral(".json"))),
      m_file(m_path, fileSizeLimit)
{
    m_writeTimer = new QTimer(this);
    m_writeTimer->setSingleShot(true);
    m_writeTimer->setInterval(coalescingMilliseconds);
    connect(m_writeTimer, &QTimer::timeout, this, &Defaults::flush);
    load();
}

Defaults::~Defaults()
{
    flush();
}

QString Defaults::filePath() const
{
    return m_path;
}

// Takes the file lock first and the value lock second, the same order as flush(), so the two can't
// deadlock. Parsing is done before m_mutex is taken, and readers wait only for the swap. When
// read() gives nothing, the domain becomes empty.
void Defaults::load()
{
    QMutexLocker fileLock(&m_fileMutex);
    QJsonObject values;
    if (const auto data = m_file.read()) {
        const auto document = QJsonDocument::fromJson(*data);
        // An unreadable file falls back to an empty domain (and is kept aside at the next write).
        if (document.isObject())
            values = document.object();
        else
            m_file.markUnreadable();
    }
    QMutexLocker lock(&m_mutex);
    m_values = values;
    m_dirty = false;
}

void Defaults::reload()
{
    load();
}

std::optional<QJsonValue> Defaults::value(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd())
        return std::nullopt;
    return found.value();
}

std::optional<QString> Defaults::string(const QString& key) const
{
    const auto stored = value(key);
    if (!stored || !stored->isString())
        return std::nullopt;
    return stored->toString();
}

std::optional<bool> Defaults::boolean(const QString& key) const
{
    const auto stored = value(key);
    if (!stored || !stored->isBool())
        return std::nullopt;
    return stored->toBool();
}

std::optional<qint64> Defaults::integer(const QString& key) const
{
    const auto stored = value(key);
    if (!stored || !stored->isDouble())
        return std::nullopt;
    const double number = stored->toDouble();
    // Numbers are held as doubles, which stand for every whole number only up to 2^53
    // (9007199254740992). That value still passes; larger ones and those with a fraction read as
    // absent.
    if (std::floor(number) != number || std::abs(number) > 9.007199254740992e15)
        return std::nullopt;
    return static_cast<qint64>(number);
}

std::optional<double> Defaults::real(const QString& key) const
{
    const auto stored = value(key);
    if (!stored || !stored->isDouble())
        return std::nullopt;
    return stored->toDouble();
}

std::optional<QByteArray> Defaults::data(const QString& key) const
{
    const auto stored = value(key);
    if (!stored || !isData(*stored))
        return std::nullopt;
    // Broken base64 makes the entry absent instead of giving partly decoded bytes.
    auto decoded = QByteArray::fromBase64Encoding(stored->toObject().value(dataKey).toString().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

std::optional<QStringList> Defaults::stringList(const QString& key) const
{
    const auto stored = array(key);
    if (!stored)
        return std::nullopt;
    QStringList list;
    for (const auto& element : *stored) {
        // One element of another type makes the whole list absent; an empty array gives an empty
        // list.
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

std::optional<QJsonArray> Defaults::array(const QString& key) const
{
    const auto stored = value(key);
    if (!stored || !stored->isArray())
        return std::nullopt;
    return stored->toArray();
}

std::optional<QJsonObject> Defaults::dictionary(const QString& key) const
{
    const auto stored = value(key);
    if (!stored || !stored->isObject() || isData(*stored))
        return std::nullopt;
    return stored->toObject();
}

bool Defaults::contains(const QString& key) const
{
    return value(key).has_value();
}

void Defaults::setString(const QString& key, const QString& value)
{
    setValue(key, value);
}

void Defaults::setBoolean(const QString& key, bool value)
{
    setValue(key, value);
}

void Defaults::setInteger(const QString& key, qint64 value)
{
    setValue(key, static_cast<double>(value));
}

void Defaults::setReal(const QString& key, double value)
{
    setValue(key, value);
}

void Defaults::setData(const QString& key, const QByteArray& value)
{
    setValue(key, QJsonObject{{dataKey, QString::fromLatin1(value.toBase64())}});
}

void Defaults::setStringList(const QString& key, const QStringList& value)
{
    setValue(key, QJsonArray::fromStringList(value));
}

void Defaults::setArray(const QString& key, const QJsonArray& value)
{
    setValue(key, value);
}

void Defaults::setDictionary(const QString& key, const QJsonObject& value)
{
    setValue(key, value);
}

void Defaults::remove(const QString& key)
{
    {
        QMutexLocker lock(&m_mutex);
        // Removing an absent key causes neither a write nor a signal.
        if (!m_values.contains(key))
            return;
        m_values.remove(key);
        m_dirty = true;
    }
    announce({key});
}

void Defaults::setValue(const QString& key, const QJsonValue& value)
{
    {
        QMutexLocker lock(&m_mutex);
        m_values.insert(key, value);
        m_dirty = true;
    }
    // Called after the lock is released: m_mutex isn't recursive, and a slot on this thread that
    // reads the store would otherwise deadlock.
    announce({key});
}

bool Defaults::isEmpty() const
{
    QMutexLocker lock(&m_mutex);
    return m_values.isEmpty();
}

QStringList Defaults::keys() const
{
    QMutexLocker lock(&m_mutex);
    return m_values.keys();
}

QJsonObject Defaults::snapshot() const
{
    QMutexLocker lock(&m_mutex);
    return m_values;
}

void Defaults::replaceAll(const QJsonObject& contents)
{
    QStringList changed;
    {
        QMutexLocker lock(&m_mutex);
        // Collects the old keys and then the new ones not yet listed: replacing {a, b} with {b, c}
        // announces a, b and c, even if b keeps its value.
        changed = m_values.keys();
        for (auto it = contents.begin(); it != contents.end(); ++it) {
            if (!changed.contains(it.key()))
                changed.append(it.key());
        }
        m_values = contents;
        m_dirty = true;
    }
    announce(changed);
}

void Defaults::announce(const QStringList& keys)
{
    // The write timer and the signal belong to the store's thread: from another, both are handed over to it
    // (a store destroyed meanwhile has written its changes).
    if (QThread::currentThread() != thread()) {
        Jobs::deliver(this, [this, keys] { announce(keys); });
        return;
    }
    // Restarts a timer that is already running: changes at 0 ms and 150 ms lead to one write at
    // about 350 ms.
    m_writeTimer->start();
    for (const auto& key : keys)
        Q_EMIT valueChanged(key);
}

void Defaults::flush()
{
    // One write at a time, so an older snapshot never lands after a newer one.
    QMutexLocker fileLock(&m_fileMutex);
    QByteArray contents;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_dirty)
            return;
        contents = QJsonDocument(m_values).toJson(QJsonDocument::Indented);
        // Cleared under the same lock that took the snapshot, so a change made during the write
        // sets it again and gets a write of its own.
        m_dirty = false;
    }
    try {
        m_file.write(contents);
        m_lastWarning.clear();
    } catch (const StoredFileError& error) {
        {
            QMutexLocker lock(&m_mutex);
            // The values still wait to be saved. The timer isn't started here, so the next try
            // comes with a later change, an explicit flush or the destructor.
            m_dirty = true;
        }
        // The store told of a file left alone itself; any other failure is told once until a write succeeds.
        const QString warning = error.description() + u' ' + error.reason();
        if (error.kind() == StoredFileError::Kind::failed && warning != m_lastWarning)
            qWarning("%s", qPrintable(warning));
        m_lastWarning = warning;
    }
}

} // namespace Pallesk
