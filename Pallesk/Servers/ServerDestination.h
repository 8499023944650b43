#pragma once

#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>
#include <typeinfo>

namespace Pallesk {

// Where a saved server is and how to reach it: one kind of server with that kind's settings. The settings
// are a value of the kind's own destination type (SSHDestination, FTPDestination, ...), which declares its
// stored key as `static const QString kindKey` and has toJson, providerID and a name: title(), else
// serverName(), else displayName(). Only the kind's own code (Pallesk/ServerKinds/<Kind>) names the type;
// everything else reads the kind key and the common fields. A default-made destination has no kind.
class ServerDestination {
public:
    ServerDestination() = default;
    template <class T>
    requires requires { T::kindKey; }
    ServerDestination(T destination) : m_payload(std::make_shared<const Payload<T>>(std::move(destination)))
    {}

    // The stored key of the kind: "sftp", "s3", "smb", "webdav", "ftp", ...; empty without a kind.
    [[nodiscard]] QString kind() const { return m_payload ? m_payload->kind() : QString(); }
    // The settings of kind T, or null.
    template <class T> [[nodiscard]] const T* as() const
    {
        if (!m_payload || m_payload->type() != typeid(T))
            return nullptr;
        return &static_cast<const Payload<T>&>(*m_payload).value;
    }

    // {"<kind key>": payload}.
    [[nodiscard]] QJsonObject toJson() const;
    // The kind is the first registered kind whose key is present with a non-null value, read in the reverse
    // of the kinds' order (SavedServerKind::order), and its payload must be readable; an object without any
    // of them is read by the kind that reads the bare older form (SSH). None when the payload cannot be read
    // or no kind present in this build reads it.
    [[nodiscard]] static std::optional<ServerDestination> fromJson(const QJsonObject& object);

    // The address shown for a server without a name.
    [[nodiscard]] QString displayName() const { return m_payload ? m_payload->displayName() : QString(); }
    // The id of the provider connected to this destination.
    [[nodiscard]] QString providerID() const { return m_payload ? m_payload->providerID() : QString(); }

    // Same kind and every field equal (texts exactly, absent only equal to absent).
    friend bool operator==(const ServerDestination& a, const ServerDestination& b)
    {
        if (!a.m_payload || !b.m_payload)
            return !a.m_payload && !b.m_payload;
        return a.m_payload->equals(*b.m_payload);
    }

private:
    struct Concept {
        virtual ~Concept() = default;
        [[nodiscard]] virtual const std::type_info& type() const = 0;
        [[nodiscard]] virtual QString kind() const = 0;
        [[nodiscard]] virtual QJsonObject toJson() const = 0;
        [[nodiscard]] virtual QString displayName() const = 0;
        [[nodiscard]] virtual QString providerID() const = 0;
        [[nodiscard]] virtual bool equals(const Concept& other) const = 0;
    };
    template <class T> struct Payload final : Concept {
        explicit Payload(T destination) : value(std::move(destination)) {}
        T value;
        [[nodiscard]] const std::type_info& type() const override { return typeid(T); }
        [[nodiscard]] QString kind() const override { return T::kindKey; }
        [[nodiscard]] QJsonObject toJson() const override { return value.toJson(); }
        [[nodiscard]] QString displayName() const override
        {
            if constexpr (requires { value.title(); })
                return value.title();
            else if constexpr (requires { value.serverName(); })
                return value.serverName();
            else
                return value.displayName();
        }
        [[nodiscard]] QString providerID() const override { return value.providerID(); }
        [[nodiscard]] bool equals(const Concept& other) const override
        {
            return other.type() == typeid(T) && static_cast<const Payload&>(other).value == value;
        }
    };

    // Shared and never changed: copies are cheap and safe on any thread.
    std::shared_ptr<const Concept> m_payload;
};

} // namespace Pallesk
