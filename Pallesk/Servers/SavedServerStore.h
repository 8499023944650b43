#pragma once

#include "SavedServer.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <optional>
#include <utility>

namespace Pallesk {

// The servers saved in the sidebar, in stored order. Main thread only. Saving, editing and reading the
// "SavedServers" records belong to server connections; until those land the list is empty unless set.
class SavedServerStore : public QObject {
    Q_OBJECT
public:
    static SavedServerStore& shared();

    [[nodiscard]] const QList<SavedServer>& servers() const { return m_servers; }
    void setServers(QList<SavedServer> servers) { m_servers = std::move(servers); }
    [[nodiscard]] std::optional<SavedServer> server(const QUuid& id) const;
    // The first saved server whose providerID equals providerID.
    [[nodiscard]] std::optional<SavedServer> serverForProviderID(const QString& providerID) const;
    // The best-scoring saved server for a server URL, with its score.
    [[nodiscard]] std::optional<std::pair<SavedServer, int>> bestMatch(const QUrl& url) const;

    // The path inside the matched server that a server URL names, normalised: for "s3" (any case) "/"
    // then the bucket (the host) and the decoded path; otherwise an empty path or "/" is the home path, a
    // path starting with "~" or "/~" is the home path followed by the rest, and any other path is the
    // URL's decoded path.
    [[nodiscard]] static QString providerPath(const QUrl& url, const QString& homePath);

private:
    using QObject::QObject;

    QList<SavedServer> m_servers;
};

} // namespace Pallesk
