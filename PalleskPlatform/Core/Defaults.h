#pragma once

#include "StoredFile.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

namespace Pallesk {

// A typed settings store for one domain, kept as one JSON file in the XDG config folder
// ("<domain>.json"). Values keep their types: a value of another type reads as absent. Byte data is a type of
// its own (stored as {"$data": base64}) and never reads as a string. Writes are atomic (temporary file and
// rename) and coalesced: changes are written shortly after they are made, and at the latest on flush() or
// destruction. The file is a StoredFile: one that cannot be read (or is no JSON object) gives an empty domain
// and is kept aside at the first write; a pipe, device or folder in its place is never opened nor written
// over (the domain then lives in memory only). Safe to use from any thread.
class Defaults : public QObject {
    Q_OBJECT
public:
    // The program's own domain, "com.wexfold.Pallesk", and the older one it migrates from.
    static constexpr const char* standardDomain = "com.wexfold.Pallesk";
    static constexpr const char* legacyDomain = "com.quenlib.Pallesk";
    // A settings file larger than this is not read.
    static constexpr qint64 fileSizeLimit = qint64(64) << 20;

    // The shared store of the standard domain, created on first use.
    static Defaults& standard();

    // A store of domain in folder (the XDG config folder when empty).
    explicit Defaults(const QString& domain, const QString& folder = {}, QObject* parent = nullptr);
    ~Defaults() override;

    [[nodiscard]] QString filePath() const;

    [[nodiscard]] std::optional<QString> string(const QString& key) const;
    [[nodiscard]] std::optional<bool> boolean(const QString& key) const;
    // Whole numbers only; 1.5 reads as absent.
    [[nodiscard]] std::optional<qint64> integer(const QString& key) const;
    [[nodiscard]] std::optional<double> real(const QString& key) const;
    [[nodiscard]] std::optional<QByteArray> data(const QString& key) const;
    // An array whose every element is a string.
    [[nodiscard]] std::optional<QStringList> stringList(const QString& key) const;
    [[nodiscard]] std::optional<QJsonArray> array(const QString& key) const;
    [[nodiscard]] std::optional<QJsonObject> dictionary(const QString& key) const;
    [[nodiscard]] bool contains(const QString& key) const;

    void setString(const QString& key, const QString& value);
    void setBoolean(const QString& key, bool value);
    void setInteger(const QString& key, qint64 value);
    void setReal(const QString& key, double value);
    void setData(const QString& key, const QByteArray& value);
    void setStringList(const QString& key, const QStringList& value);
    void setArray(const QString& key, const QJsonArray& value);
    void setDictionary(const QString& key, const QJsonObject& value);
    void remove(const QString& key);

    [[nodiscard]] bool isEmpty() const;
    [[nodiscard]] QStringList keys() const;
    // The whole domain as stored (for copying one domain into another).
    [[nodiscard]] QJsonObject snapshot() const;
    void replaceAll(const QJsonObject& contents);

    // Writes pending changes now.
    void flush();
    // Reads the file again, dropping unsaved changes (used by tests and after another process wrote).
    void reload();

Q_SIGNALS:
    // Emitted on the store's thread after a key was set or removed.
    void valueChanged(const QString& key);

private:
    void setValue(const QString& key, const QJsonValue& value);
    [[nodiscard]] std::optional<QJsonValue> value(const QString& key) const;
    // Starts the coalescing write and tells of the changed keys, on the store's thread.
    void announce(const QStringList& keys);
    void load();

    QString m_path;
    // Guards the file and its reading and writing; taken before m_mutex.
    mutable QMutex m_fileMutex;
    StoredFile m_file;
    QString m_lastWarning;
    mutable QMutex m_mutex;
    QJsonObject m_values;
    bool m_dirty = false;
    QTimer* m_writeTimer = nullptr;
};

} // namespace Pallesk
