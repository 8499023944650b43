/*
 * Turns an SMB destination into a local folder path. mount() first looks for an existing mount
 * with mountedPath(), which searches GVfs's FUSE folder and then the mount table; if there is
 * none, a MountRequest asks GVfs for one, and the folder is taken from its report or searched for.
 * MountRequest makes GIO's asynchronous call blocking by running a private main loop on the
 * calling thread, with the object passed to its static callbacks as their data pointer. Failed
 * mounts come out as SMBMountError, cancelled ones as CancellationError.
 */
#include "SMBShareMounter.h"

#include "CancellationToken.h"
#include "ConnectionQuestions.h"
#include "LocalPath.h"
#include "MountTable.h"
#include "ServerPasswordStore.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>

// GIO names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace Pallesk {

// subject is the host text for invalidAddress but the server's name for failed; detail is filled
// for failed alone.
SMBMountError::SMBMountError(Kind kind, QString subject, QString detail)
    : m_kind(kind), m_subject(std::move(subject)), m_detail(std::move(detail))
{}

SMBMountError SMBMountError::invalidAddress(const QString& host)
{
    return SMBMountError(Kind::invalidAddress, host, {});
}

SMBMountError SMBMountError::failed(const QString& serverName, const QString& detail)
{
    return SMBMountError(Kind::failed, serverName, detail);
}

QString SMBMountError::description() const
{
    if (m_kind == Kind::invalidAddress)
        return QStringLiteral("“%1” isn’t a server address Pallesk can connect to.").arg(m_subject);
    return QStringLiteral("Couldn’t connect to “%1”.").arg(m_subject);
}

std::optional<QString> SMBMountError::recoverySuggestion() const
{
    if (m_kind == Kind::invalidAddress)
        return QStringLiteral("Enter a name such as nas.local, an IP address, or an smb:// address.");
    if (m_detail.isEmpty())
        return std::nullopt;
    return m_detail;
}

namespace SMBShareMounter {

namespace {

// Drops one reference, so a GObjectPtr may hold only a pointer whose reference is owned, such as
// the result of g_file_new_for_uri or g_mount_get_root. A borrowed pointer would be released once
// too often.
template <class T> struct GObjectDeleter {
    void operator()(T* object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <class T> using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

struct GErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

// Takes ownership of a string allocated by GLib: converts it from UTF-8, then frees it. Null gives
// a null QString.
QString takeString(char* text)
{
    const QString result = text ? QString::fromUtf8(text) : QString();
    g_free(text);
    return result;
}

// The address of one entry of GVfs's FUSE folder: "smb-share:server=host,share=name,port=…,user=…".
std::optional<QUrl> fuseEntryURL(const QString& name)
{
    // Two kinds of entry count: smb-share for one share and smb-server for a server's list of
    // shares. Other GVfs mounts in the folder give no address.
    QString prefix = QStringLiteral("smb-share:");
    if (!name.startsWith(prefix))
        prefix = QStringLiteral("smb-server:");
    if (!name.startsWith(prefix))
        return std::nullopt;
    QString server;
    QString share;
    int port = -1;
    // For example, "smb-share:server=nas,share=My%20Files,port=4450" gives host nas, port 4450 and
    // path "/My Files". The user field is passed over, so a mount matches whoever logged in.
    for (const QString& field : name.mid(prefix.size()).split(u',')) {
        const qsizetype equals = field.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = field.left(equals);
        // Decoded only after the split, so an escaped comma (%2C) inside a share name does not end
        // the field.
        const QString value = QUrl::fromPercentEncoding(field.mid(equals + 1).toUtf8());
        if (key == u"server")
            server = value;
        else if (key == u"share")
            share = value;
        else if (key == u"port")
            port = value.toInt();
    }
    QUrl url;
    url.setScheme(QStringLiteral("smb"));
    url.setHost(server);
    url.setPort(port);
    // A server entry keeps an empty path, which is how mountPointsOfURL tells it from a share.
    // DecodedMode takes a percent sign literally, since the value is already decoded.
    if (!share.isEmpty())
        url.setPath(u'/' + share, QUrl::DecodedMode);
    return url;
}

// The destination's host text may carry a port ("nas:4450"); hosts compare without it.
std::pair<QString, int> hostAndPort(const QString& host)
{
    // "nas:4450" gives {"nas", 4450} and "nas" gives {"nas", -1}. Text that does not parse as a
    // host is returned whole with -1, which the callers take as any port.
    const QUrl url(QStringLiteral("smb://") + host);
    if (url.isValid() && !url.host().isEmpty())
        return {url.host(), url.port()};
    return {host, -1};
}

// The local folders of what a mount request mounted: the share's, or for a server without a share the
// folder of the server's list of shares.
QStringList mountPointsOfURL(const QString& host, const std::optional<QString>& share)
{
    QStringList points;
    if (const auto path = mountedPath(host, share))
        points.append(*path);
    if (share)
        return points;
    const QString runtime = QProcessEnvironment::systemEnvironment().value(QStringLiteral("XDG_RUNTIME_DIR"));
    const QDir fuse(runtime + QStringLiteral("/gvfs"));
    const auto [destinationHost, destinationPort] = hostAndPort(host);
    for (const QString& name : fuse.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const auto url = fuseEntryURL(name);
        if (runtime.isEmpty() || !url || !url->path().isEmpty())
            continue;
        // An entry that names no port counts as 445, so the destination "nas:445" matches
        // "smb-server:server=nas" but "nas:4450" does not.
        if (url->host().toLower() == destinationHost.toLower() &&
            (destinationPort < 0 || url->port(445) == destinationPort))
            points.append(fuse.filePath(name));
    }
    return points;
}

// One GVfs mount request, run in a main context of the calling thread's own until it ends.
class MountRequest {
public:
    MountRequest(const SMBDestination& destination, std::shared_ptr<ServerQuestionPresenter> questions,
                 QPointer<QWidget> window)
        : m_destination(destination), m_questions(std::move(questions)), m_window(std::move(window))
    {}

    // Throws SMBMountError or CancellationError.
    void run(const QUrl& url, const QString& serverName)
    {
        // GIO delivers an asynchronous call's callbacks to the context that is the thread's
        // default when the call starts. Pushing a private one first makes them run here, inside
        // g_main_loop_run, and not in the application's main loop.
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        m_loop = g_main_loop_new(context, FALSE);
        GObjectPtr<GCancellable> cancellable(g_cancellable_new());
        // Cancelling the job ends the mount with G_IO_ERROR_CANCELLED, which quits the loop
        // through finished(). The callback holds a bare pointer, so the registration is declared
        // after cancellable and destroyed before it.
        const auto registration = CurrentCancellation::token().onCancel(
            [cancellable = cancellable.get()] { g_cancellable_cancel(cancellable); });
        GObjectPtr<GFile> file(g_file_new_for_uri(url.toString(QUrl::FullyEncoded).toUtf8().constData()));
        GObjectPtr<GMountOperation> operation(g_mount_operation_new());
        g_signal_connect(operation.get(), "ask-password", G_CALLBACK(&MountRequest::askPassword), this);
        g_signal_connect(operation.get(), "ask-question", G_CALLBACK(&MountRequest::askQuestion), this);
        g_file_mount_enclosing_volume(file.get(), G_MOUNT_MOUNT_NONE, operation.get(), cancellable.get(),
                                      &MountRequest::finished, this);
        // Blocks until finished() quits the loop. That cannot happen too early, as the private
        // context dispatches callbacks only while the loop runs.
        g_main_loop_run(m_loop);
        g_main_loop_unref(m_loop);
        if (!m_error)
            m_localPath = localPathOf(file.get());
        // Undone before the throws below, so that an error does not leave the thread with this
        // context as its default.
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
        if (!m_error)
            return;
        // Cancelled, or the password question declined: the user's cancellation.
        if (g_error_matches(m_error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
            g_error_matches(m_error.get(), G_IO_ERROR, G_IO_ERROR_FAILED_HANDLED) || m_declined)
            throw CancellationError();
        // Mounted by someone else meanwhile: the share is there.
        if (g_error_matches(m_error.get(), G_IO_ERROR, G_IO_ERROR_ALREADY_MOUNTED))
            return;
        throw SMBMountError::failed(serverName, QString::fromUtf8(m_error->message));
    }

    // The mount's local folder as GVfs reports it (its FUSE path), when it has one.
    [[nodiscard]] const QString& localPath() const { return m_localPath; }

private:
    static QString localPathOf(GFile* file)
    {
        GObjectPtr<GMount> mount(g_file_find_enclosing_mount(file, nullptr, nullptr));
        if (!mount)
            return {};
        GObjectPtr<GFile> root(g_mount_get_root(mount.get()));
        return root ? takeString(g_file_get_path(root.get())) : QString();
    }

    static void finished(GObject* source, GAsyncResult* result, gpointer data)
    {
        auto* self = static_cast<MountRequest*>(data);
        GError* error = nullptr;
        // error is set only on failure, so a null m_error after the loop means success.
        if (!g_file_mount_enclosing_volume_finish(G_FILE(source), result, &error))
            self->m_error.reset(error);
        g_main_loop_quit(self->m_loop);
    }

    // Answers GVfs's request for a login. It runs on the thread that called run(), inside the
    // loop, and blocks there while the question is shown on the main thread. Each outcome needs
    // one reply, or the mount would stay pending.
    static void askPassword(GMountOperation* operation, const char*, const char* defaultUser, const char*,
                            GAskPasswordFlags flags, gpointer data)
    {
        auto* self = static_cast<MountRequest*>(data);
        std::optional<PasswordAnswer> answer;
        // GLib's C code calls this handler, so a cancellation must not unwind through it. It
        // leaves answer empty and is then treated like a declined question.
        try {
            answer = ConnectionQuestions::askPassword(
                self->m_questions,
                ServerPasswordStore::passwordQuestion(self->m_destination.serverName(),
                                                      self->m_destination.host, QStringLiteral("SMB"),
                                                      self->m_asked > 0),
                self->m_window);
        } catch (const CancellationError&) {
        }
        // Raised after the question is built: the first call passes false for m_asked > 0, and a
        // repeated request passes true.
        ++self->m_asked;
        if (!answer) {
            // Makes run() throw CancellationError whatever error comes back for the aborted
            // operation.
            self->m_declined = true;
            g_mount_operation_reply(operation, G_MOUNT_OPERATION_ABORTED);
            return;
        }
        if (flags & G_ASK_PASSWORD_NEED_USERNAME) {
            const QString user =
                self->m_destination.username.value_or(QString::fromUtf8(defaultUser ? defaultUser : ""));
            g_mount_operation_set_username(operation, user.toUtf8().constData());
        }
        if (flags & G_ASK_PASSWORD_NEED_DOMAIN)
            g_mount_operation_set_domain(operation, "");
        g_mount_operation_set_password(operation, answer->password.toUtf8().constData());
        // Keeping the password is the mount service's business, in the desktop's keyring.
        g_mount_operation_set_password_save(operation,
                                            answer->remember && (flags & G_ASK_PASSWORD_SAVING_SUPPORTED)
                                                ? G_PASSWORD_SAVE_PERMANENTLY
                                                : G_PASSWORD_SAVE_NEVER);
        // Sent last, since the reply is what tells the mount to go on with the values set above.
        g_mount_operation_reply(operation, G_MOUNT_OPERATION_HANDLED);
    }

    // Questions with choices (such as which of several shares) are not asked here.
    static void askQuestion(GMountOperation* operation, const char*, const char**, gpointer)
    {
        g_mount_operation_reply(operation, G_MOUNT_OPERATION_ABORTED);
    }

    SMBDestination m_destination;
    std::shared_ptr<ServerQuestionPresenter> m_questions;
    QPointer<QWidget> m_window;
    GMainLoop* m_loop = nullptr;
    GErrorPtr m_error;
    QString m_localPath;
    int m_asked = 0;
    bool m_declined = false;
};

} // namespace

bool isSameShare(const QUrl& remountURL, const QString& host, const std::optional<QString>& share)
{
    if (remountURL.scheme().toLower() != u"smb" || remountURL.host().isEmpty())
        return false;
    const auto [destinationHost, destinationPort] = hostAndPort(host);
    if (remountURL.host(QUrl::FullyEncoded).toLower() != destinationHost.toLower())
        return false;
    if (destinationPort >= 0 && remountURL.port(445) != destinationPort)
        return false;
    if (!share)
        return false;
    // The first component is the share and folders below it are ignored. Decoding makes
    // "My%20Files" equal to "My Files".
    const QStringList components = remountURL.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    return !components.isEmpty() && components.first().toLower() == share->toLower();
}

std::optional<QString> mountedPath(const QString& host, const std::optional<QString>& share)
{
    if (!share)
        return std::nullopt;
    // GVfs's mounts, in its FUSE folder.
    const QString runtime = QProcessEnvironment::systemEnvironment().value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty()) {
        const QDir fuse(runtime + QStringLiteral("/gvfs"));
        // Entries come in name order, so if the share is mounted for several users, the first by
        // name is taken.
        for (const QString& name : fuse.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const auto url = fuseEntryURL(name);
            if (url && isSameShare(*url, host, share))
                return fuse.filePath(name);
        }
    }
    // Kernel mounts of SMB shares ("//host/share").
    for (const auto& entry : MountTable::current()) {
        if (entry.type != "cifs" && entry.type != "smb3")
            continue;
        const QUrl url(QStringLiteral("smb:") + QString::fromUtf8(entry.source));
        if (isSameShare(url, host, share))
            return LocalPath::fromBytes(entry.mountPoint);
    }
    return std::nullopt;
}

QString mount(const SMBDestination& destination, const std::shared_ptr<ServerQuestionPresenter>& questions,
              const QPointer<QWidget>& window)
{
    // An existing mount is used without any request or question. A destination without a share
    // finds nothing here, so GVfs is asked each time.
    if (const auto path = mountedPath(destination.host, destination.share))
        return *path;
    const auto url = destination.url();
    if (!url)
        throw SMBMountError::invalidAddress(destination.host);
    const QString serverName = destination.serverName();
    MountRequest request(destination, questions, window);
    request.run(*url, serverName);
    if (!request.localPath().isEmpty() && QFileInfo(request.localPath()).isDir())
        return request.localPath();
    // GVfs's FUSE view may show a fresh mount a moment later.
    QStringList points;
    // Up to 100 tries 50 ms apart, about five seconds, with cancellation checked in between. This
    // also finds the folder of a share that turned out to be already mounted, for which run()
    // leaves localPath() empty.
    for (int attempt = 0; attempt < 100 && points.isEmpty(); ++attempt) {
        points = mountPointsOfURL(destination.host, destination.share);
        if (points.isEmpty()) {
            checkCancelled();
            QThread::msleep(50);
        }
    }
    if (points.isEmpty())
        throw SMBMountError::failed(serverName,
                                    QStringLiteral("The share is mounted, but it has no local folder "
                                                   "(gvfs-fuse isn’t running)."));
    return points.first();
}

} // namespace SMBShareMounter

} // namespace Pallesk
