#include "ServerConnections.h"

#include "Jobs.h"

#include <QCoreApplication>

namespace Pallesk {

ServerConnections& ServerConnections::shared()
{
    static ServerConnections* connections = new ServerConnections(QCoreApplication::instance());
    return *connections;
}

FileSystemProviderPtr ServerConnections::provider(const QString& providerID) const
{
    auto provider = m_providers.value(providerID).lock();
    if (provider && provider->hasEndedConnection())
        return nullptr;
    return provider;
}

void ServerConnections::add(const FileSystemProviderPtr& provider)
{
    if (provider)
        m_providers.insert(provider->id(), provider);
}

void ServerConnections::disconnect(const FileSystemProviderPtr& provider)
{
    if (!provider)
        return;
    const QString id = provider->id();
    if (m_providers.value(id).lock() == provider)
        m_providers.remove(id);
    emit willDisconnect(id);
    // The panes have left the server before its connection ends.
    Jobs::run(
        this, [provider] { provider->disconnect(); }, [](JobResult<void>&) {});
}

} // namespace Pallesk
