#include "Keyring.h"

#include "CancellationToken.h"
#include "PlatformWords.h"

// GLib names a structure member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <memory>

namespace Pallesk {

namespace {

// Items carry the two attributes of a generic password; the schema's name is not matched, so items that
// another program (secret-tool) made with the same attributes are found too.
const SecretSchema* passwordSchema()
{
    static const SecretSchema schema = {
        "com.wexfold.Pallesk.GenericPassword",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

template <class T, void (*Free)(T*)> struct GDeleter {
    void operator()(T* value) const
    {
        if (value)
            Free(value);
    }
};

using Attributes = std::unique_ptr<GHashTable, GDeleter<GHashTable, g_hash_table_unref>>;

Attributes attributesOf(const QByteArray& service, const QByteArray& account)
{
    Attributes attributes(g_hash_table_new(g_str_hash, g_str_equal));
    // The table borrows the strings, which the caller keeps alive.
    g_hash_table_insert(attributes.get(), const_cast<char*>("service"),
                        const_cast<char*>(service.constData()));
    g_hash_table_insert(attributes.get(), const_cast<char*>("account"),
                        const_cast<char*>(account.constData()));
    return attributes;
}

// A GCancellable that the current job's cancellation trips, for the length of one call.
class Cancellable {
public:
    Cancellable() : m_cancellable(g_cancellable_new())
    {
        checkCancelled();
        m_registration = CurrentCancellation::token().onCancel(
            [cancellable = m_cancellable] { g_cancellable_cancel(cancellable); });
    }
    ~Cancellable()
    {
        m_registration.reset();
        g_object_unref(m_cancellable);
    }
    Cancellable(const Cancellable&) = delete;
    Cancellable& operator=(const Cancellable&) = delete;

    [[nodiscard]] GCancellable* get() const { return m_cancellable; }

    // Throws for a failed call: the job's cancellation, or what the Secret Service said.
    void check(GError* error) const
    {
        if (!error)
            return;
        const QString message = QString::fromUtf8(error->message);
        const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        g_error_free(error);
        if (cancelled || g_cancellable_is_cancelled(m_cancellable))
            throw CancellationError();
        throw KeyringError(message);
    }

private:
    GCancellable* m_cancellable;
    CancellationRegistration m_registration;
};

// GDBus hands part of its clean-up (freeing what a proxy's signal subscriptions hold) to the thread-default
// main context of the thread that made the proxy. Qt gives each of its threads a context that a job's thread
// never runs, and drops it with whatever still waits there, unfreed. Each call here runs under a context of
// its own instead, run until nothing waits before it goes.
class CallContext {
public:
    CallContext() : m_context(g_main_context_new()) { g_main_context_push_thread_default(m_context); }
    ~CallContext()
    {
        while (g_main_context_iteration(m_context, FALSE)) {
        }
        g_main_context_pop_thread_default(m_context);
        g_main_context_unref(m_context);
    }
    CallContext(const CallContext&) = delete;
    CallContext& operator=(const CallContext&) = delete;

private:
    GMainContext* m_context;
};

SecretService* connectService(const Cancellable& cancellable)
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable.get(), &error);
    cancellable.check(error);
    return service;
}

} // namespace

std::optional<QString> Keyring::find(const QString& service, const QString& account)
{
    const auto serviceBytes = service.toUtf8();
    const auto accountBytes = account.toUtf8();
    const auto attributes = attributesOf(serviceBytes, accountBytes);
    const CallContext context;
    const Cancellable cancellable;
    GError* error = nullptr;
    gchar* secret =
        secret_password_lookupv_sync(passwordSchema(), attributes.get(), cancellable.get(), &error);
    cancellable.check(error);
    if (!secret)
        return std::nullopt;
    QString text = QString::fromUtf8(secret);
    secret_password_free(secret);
    return text;
}

void Keyring::store(const QString& service, const QString& account, const QString& secret,
                    const QString& label)
{
    const auto serviceBytes = service.toUtf8();
    const auto accountBytes = account.toUtf8();
    const auto secretBytes = secret.toUtf8();
    const auto attributes = attributesOf(serviceBytes, accountBytes);
    const CallContext context;
    const Cancellable cancellable;
    GError* error = nullptr;
    SecretService* connection = connectService(cancellable);

    // An existing item only gets its new secret, so the label it was made with stays.
    GList* items = secret_service_search_sync(connection, passwordSchema(), attributes.get(),
                                              SECRET_SEARCH_UNLOCK, cancellable.get(), &error);
    if (error)
        g_object_unref(connection);
    cancellable.check(error);
    SecretValue* value = secret_value_new(secretBytes.constData(), secretBytes.size(), "text/plain");
    if (items) {
        secret_item_set_secret_sync(SECRET_ITEM(items->data), value, cancellable.get(), &error);
        g_list_free_full(items, g_object_unref);
    } else {
        const auto labelBytes = label.toUtf8();
        secret_service_store_sync(connection, passwordSchema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                  labelBytes.constData(), value, cancellable.get(), &error);
    }
    secret_value_unref(value);
    g_object_unref(connection);
    cancellable.check(error);
}

bool Keyring::remove(const QString& service, const QString& account)
{
    const auto serviceBytes = service.toUtf8();
    const auto accountBytes = account.toUtf8();
    const auto attributes = attributesOf(serviceBytes, accountBytes);
    const CallContext context;
    const Cancellable cancellable;
    GError* error = nullptr;
    const gboolean removed =
        secret_password_clearv_sync(passwordSchema(), attributes.get(), cancellable.get(), &error);
    cancellable.check(error);
    return removed;
}

KeyringError::KeyringError(QString detail) : m_detail(std::move(detail)) {}

QString KeyringError::description() const
{
    return QStringLiteral("The %1 couldn’t be reached.").arg(PlatformWords::keyring());
}

std::optional<QString> KeyringError::recoverySuggestion() const
{
    return QStringLiteral(
               "Check that a keyring service (such as GNOME Keyring) is running and unlocked. (%1)")
        .arg(m_detail);
}

} // namespace Pallesk
