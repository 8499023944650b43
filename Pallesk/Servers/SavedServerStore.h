#pragma once

#include "Defaults.h"
#include "SavedServer.h"

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <optional>
#include <utility>

namespace Pallesk {

// The one ordered list of saved servers, kept in the defaults under "SavedServers". Every change is saved at
// once and announced with "Pallesk.SavedServersDidChange" (object: the store); keyring items that no saved
// server needs any more are deleted off the main thread. A stored entry that cannot be read is not listed
// and is written back unchanged by every save, so no saved server is lost to a newer version's format.
// Main thread only.
class SavedServerStore : public QObject {
    Q_OBJECT
public:
    static inline const QString defaultsKey = QStringLiteral("SavedServers");

    // The store of the standard defaults, loaded on first use.
    static SavedServerStore& shared();
    // A store of defaults, loaded at once.
    explicit SavedServerStore(Defaults& defaults, QObject* parent = nullptr);

    [[nodiscard]] const QList<SavedServer>& servers() const { return m_servers; }
    [[nodiscard]] std::optional<SavedServer> server(const QUuid& id) const;

    void load();
    void save();

    // Inserts server just after the one with id afterID (at the end when there is none); false, changing
    // nothing, when a saved server has an equal destination.
    bool add(const SavedServer& server, const QUuid& afterID);
    // Appends server unless a saved server has an equal destination.
    void addIfNew(const SavedServer& server);
    // Replaces the saved server with the same id (nothing when there is none), then deletes the keyring item
    // of the old destination unless a saved server still uses it.
    void update(const SavedServer& server);
    // Removes every saved server with that id (saving even when there was none), then deletes the keyring
    // items of its destination unless a saved server still uses them.
    void remove(const SavedServer& server);

    // The first saved server whose providerID equals providerID exactly.
    [[nodiscard]] std::optional<SavedServer> serverForProviderID(const QString& providerID) const;

    // Schemes that name a server address: those of the kinds present (sftp, ssh, ftp, ftps, ftpes, s3).
    [[nodiscard]] static const QSet<QString>& serverURLSchemes();
    // How well a destination fits a server URL: none (it can't be meant), 0 (it fits, but a user name or
    // bucket is missing on one side) or 1 (user names, or bucket and host, agree too).
    [[nodiscard]] static std::optional<int> matchScore(const ServerDestination& destination, const QUrl& url);
    // The best-scoring saved server for a server URL with its score; the earliest wins among equals.
    [[nodiscard]] std::optional<std::pair<SavedServer, int>> bestMatch(const QUrl& url) const;
    // The path inside the matched server that a server URL names, normalised, as the kind of its scheme
    // says (SavedServerKind::providerPath): for "s3" "/" then the bucket (the host) and the decoded path;
    // otherwise an empty path, "/" and "/~" are the home path, "/~/rest" is rest inside the home path, and
    // any other path is the URL's decoded path.
    [[nodiscard]] static QString providerPath(const QUrl& url, const QString& homePath);

private:
    void cleanUpAfter(const ServerDestination& destination);
    void deleteKeyringItems(QList<std::pair<QString, QString>> servicesAndAccounts);

    Defaults& m_defaults;
    QList<SavedServer> m_servers;
    QJsonArray m_unreadable;
};

} // namespace Pallesk
