/*
 * Describes where keys come from as a value with four forms: fixed keys, a command, a role assumed
 * on another source, or single sign-on. Each factory wraps its form in a constant shared payload.
 * The accessors return a pointer into that payload, or null when the source has another form, so
 * kind() tells which one may be dereferenced.
 */
#include "AWSCredentialSource.h"

#include <variant>

namespace Pallesk {

struct AWSCredentialSource::Payload {
    struct Process {
        QString command;
        bool operator==(const Process&) const = default;
    };
    struct AssumedRole {
        AWSRoleSettings settings;
        // A source can contain another one because AWSCredentialSource holds its payload through a
        // pointer; holding it directly would make the type contain itself.
        AWSCredentialSource base;
        bool operator==(const AssumedRole& other) const
        {
            // Comparing the bases calls the source's own operator==, so a chain of roles is
            // compared link by link.
            return settings == other.settings && base == other.base;
        }
    };
    // The order must match the values of Kind, since kind() converts the index directly: a Process
    // has index 1, an AssumedRole index 2. Reordering one side alone would make the provider
    // dereference a null accessor.
    std::variant<AWSCredentials, Process, AssumedRole, AWSSSOSettings> value;
};

AWSCredentialSource::AWSCredentialSource(std::shared_ptr<const Payload> payload)
    : m_payload(std::move(payload))
{}

AWSCredentialSource AWSCredentialSource::fromKeys(AWSCredentials credentials)
{
    return AWSCredentialSource(std::make_shared<const Payload>(Payload{std::move(credentials)}));
}

AWSCredentialSource AWSCredentialSource::fromProcess(QString command)
{
    return AWSCredentialSource(
        std::make_shared<const Payload>(Payload{Payload::Process{std::move(command)}}));
}

AWSCredentialSource AWSCredentialSource::fromAssumedRole(AWSRoleSettings settings, AWSCredentialSource base)
{
    return AWSCredentialSource(
        std::make_shared<const Payload>(Payload{Payload::AssumedRole{std::move(settings), std::move(base)}}));
}

AWSCredentialSource AWSCredentialSource::fromSSO(AWSSSOSettings settings)
{
    return AWSCredentialSource(std::make_shared<const Payload>(Payload{std::move(settings)}));
}

AWSCredentialSource::Kind AWSCredentialSource::kind() const
{
    return Kind(m_payload->value.index());
}

const AWSCredentials* AWSCredentialSource::keys() const
{
    // The pointer stays valid only while some source still holds this payload, so don't keep it
    // beyond the source.
    return std::get_if<AWSCredentials>(&m_payload->value);
}

const QString* AWSCredentialSource::command() const
{
    const auto* process = std::get_if<Payload::Process>(&m_payload->value);
    return process ? &process->command : nullptr;
}

const AWSRoleSettings* AWSCredentialSource::roleSettings() const
{
    const auto* role = std::get_if<Payload::AssumedRole>(&m_payload->value);
    return role ? &role->settings : nullptr;
}

const AWSCredentialSource* AWSCredentialSource::baseSource() const
{
    const auto* role = std::get_if<Payload::AssumedRole>(&m_payload->value);
    return role ? &role->base : nullptr;
}

const AWSSSOSettings* AWSCredentialSource::ssoSettings() const
{
    return std::get_if<AWSSSOSettings>(&m_payload->value);
}

bool operator==(const AWSCredentialSource& a, const AWSCredentialSource& b)
{
    // Sources sharing a payload are equal without looking inside. Otherwise the variants compare
    // their form first and then the contents.
    return a.m_payload == b.m_payload || a.m_payload->value == b.m_payload->value;
}

} // namespace Pallesk
