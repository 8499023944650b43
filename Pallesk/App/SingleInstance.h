#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QLocalServer;
class QLocalSocket;

namespace Pallesk {

// One running application per user. The first process takes a lock in a private runtime folder (0700,
// owned by the user) and listens on a local socket there; a later launch finds the lock taken, hands its
// URLs to the running process over the socket and exits. Both ends check that the peer runs as the same user.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // $XDG_RUNTIME_DIR/pallesk, or /tmp/pallesk-<uid> when there is no runtime folder.
    [[nodiscard]] static QString defaultFolder();

    explicit SingleInstance(QString folder = defaultFolder(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Prepares the folder (created 0700, refused when it is not a private folder of this user) and takes the
    // lock. True: this process is the running instance. False: another one is; see error() when the folder
    // could not be used at all.
    [[nodiscard]] bool acquire();
    [[nodiscard]] const QString& error() const { return m_error; }
    [[nodiscard]] bool folderUsable() const { return m_folderUsable; }

    // The running instance: listens for later launches. False when the socket cannot be opened.
    bool listen();

    // A later launch: gives the URLs (an empty list asks the running instance to show a window) and waits
    // for the running instance to take them, up to timeoutMilliseconds. Uses no event loop.
    bool handOver(const QStringList& urls, int timeoutMilliseconds = 5000);

    [[nodiscard]] QString socketPath() const;

    // The wire form of one hand-over, and its reading; nothing for a malformed message.
    [[nodiscard]] static QByteArray encodeMessage(const QStringList& urls);
    [[nodiscard]] static std::optional<QStringList> decodeMessage(const QByteArray& message);

Q_SIGNALS:
    // A later launch handed these URLs over (empty: it was started without any).
    void urlsReceived(const QStringList& urls);

private:
    bool prepareFolder();
    void acceptConnection();
    void readMessage(QLocalSocket* socket);

    QString m_folder;
    QString m_error;
    bool m_folderUsable = false;
    int m_lockDescriptor = -1;
    QLocalServer* m_server = nullptr;
};

} // namespace Pallesk
