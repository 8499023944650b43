#pragma once

#include "FileSystemProvider.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

namespace Pallesk {

// The application's server connections, one per provider identity for every window and transfer job. A
// connection counts while anything (a pane, a tab, a job) still holds its provider and its transport has not
// ended: one that ended (its server restarted, say) is never handed out again, so connecting anew makes a
// new one, which then replaces it here. Main thread only.
class ServerConnections : public QObject {
    Q_OBJECT
public:
    static ServerConnections& shared();

    // The connected provider with that id, or null (also when its connection ended).
    [[nodiscard]] FileSystemProviderPtr provider(const QString& providerID) const;
    // Keeps a new connection for the windows that open its server later, in place of an ended one.
    void add(const FileSystemProviderPtr& provider);
    // Ends a connection: every window first moves its panes off the provider (willDisconnect), then the
    // provider disconnects off the main thread.
    void disconnect(const FileSystemProviderPtr& provider);

signals:
    // Sent before a connection ends; panes showing the provider leave it at once.
    void willDisconnect(const QString& providerID);

private:
    using QObject::QObject;

    QHash<QString, std::weak_ptr<FileSystemProvider>> m_providers;
};

} // namespace Pallesk
