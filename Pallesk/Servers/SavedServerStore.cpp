#include "SavedServerStore.h"

#include "Jobs.h"
#include "KeychainPasswords.h"
#include "NotificationCenter.h"
#include "SavedServerKinds.h"
#include "StoredRecords.h"

#include <QCoreApplication>

namespace Pallesk {

SavedServerStore& SavedServerStore::shared()
{
    static SavedServerStore* store = new SavedServerStore(Defaults::standard(), QCoreApplication::instance());
    return *store;
}

SavedServerStore::SavedServerStore(Defaults& defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults)
{
    load();
}

std::optional<SavedServer> SavedServerStore::server(const QUuid& id) const
{
    for (const auto& server : m_servers) {
        if (server.id == id)
            return server;
    }
    return std::nullopt;
}

void SavedServerStore::load()
{
    auto loaded =
        StoredRecords::loadKeepingUnreadable<SavedServer>(m_defaults, defaultsKey, &SavedServer::fromJson);
    m_servers = std::move(loaded.records);
    m_unreadable = std::move(loaded.unreadable);
}

void SavedServerStore::save()
{
    StoredRecords::save<SavedServer>(m_defaults, defaultsKey, m_servers, &SavedServer::toJson,
                                     Notifications::savedServersDidChange, this, m_unreadable);
}

bool SavedServerStore::add(const SavedServer& server, const QUuid& afterID)
{
    qsizetype index = m_servers.size();
    for (qsizetype i = 0; i < m_servers.size(); ++i) {
        if (m_servers[i].destination == server.destination)
            return false;
        if (index == m_servers.size() && m_servers[i].id == afterID)
            index = i + 1;
    }
    m_servers.insert(index, server);
    save();
    return true;
}

void SavedServerStore::addIfNew(const SavedServer& server)
{
    for (const auto& saved : m_servers) {
        if (saved.destination == server.destination)
            return;
    }
    m_servers.append(server);
    save();
}

void SavedServerStore::update(const SavedServer& server)
{
    for (auto& saved : m_servers) {
        if (saved.id != server.id)
            continue;
        const ServerDestination old = saved.destination;
        saved = server;
        save();
        cleanUpAfter(old);
        return;
    }
}

void SavedServerStore::remove(const SavedServer& server)
{
    m_servers.removeIf([&](const SavedServer& saved) { return saved.id == server.id; });
    save();
    cleanUpAfter(server.destination);
}

void SavedServerStore::cleanUpAfter(const ServerDestination& destination)
{
    const auto kind = SavedServerKinds::find(destination.kind());
    if (!kind)
        return;
    QList<ServerDestination> remaining;
    for (const auto& saved : m_servers)
        remaining.append(saved.destination);
    if (auto items = kind->secretsToForget(destination, remaining); !items.isEmpty())
        deleteKeyringItems(std::move(items));
}

void SavedServerStore::deleteKeyringItems(QList<std::pair<QString, QString>> servicesAndAccounts)
{
    // The keyring answers over D-Bus: off the main thread, outcome ignored.
    Jobs::run(
        this,
        [items = std::move(servicesAndAccounts)] {
            for (const auto& [service, account] : items)
                KeychainPasswords::remove(account, service);
        },
        [](JobResult<void>&) {});
}

std::optional<SavedServer> SavedServerStore::serverForProviderID(const QString& providerID) const
{
    for (const auto& server : m_servers) {
        if (server.providerID() == providerID)
            return server;
    }
    return std::nullopt;
}

} // namespace Pallesk
