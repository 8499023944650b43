#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

namespace Pallesk {

// The one record of push credentials that every service reads its fields from, so that a token typed for
// one service is still there after switching to another. Kept in the keyring as its JSON text (service
// "com.wexfold.Pallesk.push", account "credentials"), never in the settings, a log or a command line.
struct PushCredentials {
    static inline const QString keyringService = QStringLiteral("com.wexfold.Pallesk.push");
    static inline const QString keyringAccount = QStringLiteral("credentials");
    static inline const QString keyringLabel = QStringLiteral("Pallesk Push Notifications credentials");

    // Pushover's application token, ntfy's optional access token, Vozz's app token.
    QString token;
    // Pushover's user key.
    QString userKey;
    // ntfy's server address; empty for the public server.
    QString server;
    // ntfy's topic.
    QString topic;
    // The webhook's address.
    QString webhookURL;

    friend bool operator==(const PushCredentials&, const PushCredentials&) = default;

    // One JSON object with exactly the five string fields.
    [[nodiscard]] QByteArray toJson() const;
    // The record of such an object; none for anything else (not JSON, a key missing or not a string).
    [[nodiscard]] static std::optional<PushCredentials> fromJson(const QByteArray& json);

    // The stored record; empty when there is none or it cannot be read (no keyring, unreadable data). Blocks
    // on the keyring: never on the main thread.
    [[nodiscard]] static PushCredentials load();
    // Stores the record, replacing the item's secret or making the item with its label; keyring failures are
    // dropped. Blocks like load().
    void save() const;
};

// Saves the credentials the settings page edits off the main thread, one save at a time: a record handed
// over while a save runs waits, and only the newest waiting one is saved next. Main thread only.
class PushCredentialsWriter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void save(const PushCredentials& credentials);
    [[nodiscard]] bool isSaving() const { return m_saving; }

signals:
    // Every record handed over has been saved (or superseded).
    void idle();

private:
    void startSaving(PushCredentials credentials);

    bool m_saving = false;
    std::optional<PushCredentials> m_waiting;
};

} // namespace Pallesk
