/*
 * Turns the credentials record into JSON and back and keeps that text in the keyring. load and
 * save swallow keyring failures, so a caller gets an empty record or no sign of the failure.
 * PushCredentialsWriter runs save through Jobs and holds at most one waiting record, so saves
 * follow one another and the newest record is written last.
 */
#include "PushCredentials.h"

#include "Jobs.h"
#include "Keyring.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Pallesk {

namespace {

struct Field {
    const char* key;
    QString PushCredentials::*member;
};

// toJson and fromJson both walk this table. A field added to the struct but not here would be lost
// on saving; once it is added here, records stored without it no longer parse and load as empty.
constexpr Field fields[] = {
    {"token", &PushCredentials::token},           {"userKey", &PushCredentials::userKey},
    {"server", &PushCredentials::server},         {"topic", &PushCredentials::topic},
    {"webhookURL", &PushCredentials::webhookURL},
};

} // namespace

QByteArray PushCredentials::toJson() const
{
    QJsonObject object;
    for (const auto& field : fields)
        object.insert(QLatin1String(field.key), this->*field.member);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<PushCredentials> PushCredentials::fromJson(const QByteArray& json)
{
    const auto document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const auto object = document.object();
    PushCredentials credentials;
    for (const auto& field : fields) {
        const auto value = object.value(QLatin1String(field.key));
        if (!value.isString())
            return std::nullopt;
        credentials.*field.member = value.toString();
    }
    return credentials;
}

PushCredentials PushCredentials::load()
{
    try {
        if (const auto text = Keyring::find(keyringService, keyringAccount)) {
            if (auto credentials = fromJson(text->toUtf8()))
                return *credentials;
        }
    } catch (const KeyringError&) {
        // No keyring, or it refused: the record reads as empty.
    }
    return {};
}

void PushCredentials::save() const
{
    try {
        Keyring::store(keyringService, keyringAccount, QString::fromUtf8(toJson()), keyringLabel);
    } catch (const KeyringError&) {
        // Not reported: the settings keep what the user typed, and the next change saves again.
    }
}

void PushCredentialsWriter::save(const PushCredentials& credentials)
{
    if (m_saving) {
        // A record already waiting is replaced: while A is being saved, handing over B and then C
        // saves only A and C.
        m_waiting = credentials;
        return;
    }
    startSaving(credentials);
}

void PushCredentialsWriter::startSaving(PushCredentials credentials)
{
    m_saving = true;
    Jobs::run(
        this, [credentials] { credentials.save(); },
        [this](JobResult<void>&) {
            m_saving = false;
            // The exchange empties the slot, so a waiting record is not saved twice, and idle is
            // held back until nothing is left.
            if (auto next = std::exchange(m_waiting, std::nullopt)) {
                startSaving(std::move(*next));
                return;
            }
            emit idle();
        });
}

} // namespace Pallesk
