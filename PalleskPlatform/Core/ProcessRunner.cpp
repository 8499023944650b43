/*
 * Starts a program with posix_spawn, gathers its output and waits for its end under an optional
 * time limit and cancellation. run sets up pipes, an eventfd and the spawn settings, then hands
 * the process to a Child, whose destructor kills and reaps it if that has not happened yet. A
 * single poll loop serves both streams, the process descriptor and the wake descriptor. A failed
 * launch and a cancellation are thrown; a timeout and a non-zero exit come back in the Result.
 */
#include "ProcessRunner.h"

#include "CancellationToken.h"
#include "UniqueFd.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Pallesk {

namespace {

constexpr qsizetype readSize = 64 * 1024;

// CLOCK_BOOTTIME goes on counting while the machine is suspended and ignores changes of the wall
// clock, so a time limit includes time asleep.
std::chrono::nanoseconds bootClockNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

struct Pipe {
    UniqueFd readEnd;
    UniqueFd writeEnd;
};

// O_CLOEXEC is set as the pipe is made, so a process started by another thread at that moment does
// not keep a write end and hold back the end of file.
Pipe makePipe(const QByteArray& executable)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw ProcessLaunchError(executable, errno);
    return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// Null-terminated vectors of C strings over byte arrays that outlive them.
class CStrings {
public:
    explicit CStrings(const QList<QByteArray>& values) : m_values(values)
    {
        for (const auto& value : m_values)
            m_pointers.push_back(const_cast<char*>(value.constData()));
        m_pointers.push_back(nullptr);
    }
    char** data() { return m_pointers.data(); }

private:
    QList<QByteArray> m_values;
    std::vector<char*> m_pointers;
};

class SpawnSettings {
public:
    SpawnSettings()
    {
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawnattr_init(&attributes);
    }
    ~SpawnSettings()
    {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attributes);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// The started child: killed with its process group and reaped on every way out, so none is left behind.
class Child {
public:
    explicit Child(pid_t pid) : m_pid(pid)
    {
        // Without pidfd_open the descriptor stays invalid, and the waits fall back to short sleeps
        // or timeouts.
        const long fd = ::syscall(SYS_pidfd_open, pid, 0);
        if (fd >= 0)
            m_pidFd = UniqueFd(int(fd));
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child()
    {
        if (!m_reaped) {
            // The kill comes first, since a wait with flags 0 would block until the program ended
            // by itself.
            killGroup();
            waitForExit(0);
        }
    }

    [[nodiscard]] int pidFd() const { return m_pidFd.get(); }
    [[nodiscard]] bool hasExited() const { return m_reaped; }
    [[nodiscard]] int status() const { return m_status; }

    void signalGroup(int signal) const
    {
        if (m_reaped)
            return;
        ::kill(-m_pid, signal);
        ::kill(m_pid, signal);
    }

    [[nodiscard]] pid_t pid() const { return m_pid; }

    void killGroup() const
    {
        // The child leads its own group; its own children (a shell's commands) go with it.
        ::kill(-m_pid, SIGKILL);
        ::kill(m_pid, SIGKILL);
    }

    // Reaps the child when it has ended (flags WNOHANG) or once it ends (flags 0).
    bool waitForExit(int flags)
    {
        if (m_reaped)
            return true;
        int status = 0;
        pid_t done;
        do {
            done = ::waitpid(m_pid, &status, flags);
        } while (done < 0 && errno == EINTR);
        // With WNOHANG a running child gives 0, which leaves m_reaped false. ECHILD means there is
        // nothing left to wait for; counting it as ended keeps run's loop from waiting for ever.
        if (done == m_pid || (done < 0 && errno == ECHILD)) {
            m_reaped = true;
            m_status = status;
        }
        return m_reaped;
    }

private:
    pid_t m_pid;
    UniqueFd m_pidFd;
    bool m_reaped = false;
    int m_status = 0;
};

struct Stream {
    UniqueFd fd;
    QByteArray* bytes;
    bool* truncated;
};

// Reads what the pipe holds; answers false at its end.
bool drain(Stream& stream, qsizetype maximum)
{
    char buffer[readSize];
    const ssize_t count = ::read(stream.fd.get(), buffer, sizeof buffer);
    if (count < 0)
        return errno == EINTR || errno == EAGAIN;
    if (count == 0)
        return false;
    // With a maximum of 100, 90 bytes held and 30 read, room is 10: ten bytes are kept and the
    // stream is marked truncated. Reading goes on past the maximum, as a full pipe would block the
    // program.
    const qsizetype room = std::max<qsizetype>(0, maximum - stream.bytes->size());
    stream.bytes->append(buffer, std::min<qsizetype>(room, count));
    if (count > room)
        *stream.truncated = true;
    return true;
}

// SIGTERM to the child's group, then up to grace for it to end.
void endGracefully(Child& child, std::chrono::milliseconds grace)
{
    child.signalGroup(SIGTERM);
    const auto deadline = bootClockNow() + grace;
    while (!child.waitForExit(WNOHANG)) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - bootClockNow()).count();
        // Returns with the child still running; the caller follows with SIGKILL.
        if (left <= 0)
            return;
        if (child.pidFd() >= 0) {
            pollfd exited{child.pidFd(), POLLIN, 0};
            ::poll(&exited, 1, int(left));
        } else {
            ::usleep(10000);
        }
    }
}

// exitStatus holds a signal number or an exit code, and endedBySignal tells which: an end by
// SIGKILL gives true and 9, a plain exit(1) gives false and 1.
void fillResult(ProcessRunner::Result& result, int status)
{
    if (WIFSIGNALED(status)) {
        result.endedBySignal = true;
        result.exitStatus = WTERMSIG(status);
    } else {
        result.exitStatus = WEXITSTATUS(status);
    }
}

} // namespace

void ProcessRunner::ignoreBrokenPipeSignal()
{
    static std::once_flag once;
    std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

QMap<QByteArray, QByteArray> ProcessRunner::currentEnvironment()
{
    QMap<QByteArray, QByteArray> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        const QByteArray line(*entry);
        const auto equals = line.indexOf('=');
        // "A=b=c" becomes A with the value "b=c"; an entry without a name or without "=" is
        // skipped.
        if (equals > 0)
            environment.insert(line.left(equals), line.mid(equals + 1));
    }
    return environment;
}

ProcessRunner::Result ProcessRunner::run(const QByteArray& executable, const QList<QByteArray>& arguments,
                                         const Options& options)
{
    ignoreBrokenPipeSignal();
    checkCancelled();

    UniqueFd outputFile;
    Pipe outputPipe;
    // With an output path the program writes to the file itself: outputPipe stays empty, its
    // stream counts as closed from the start and result.output stays empty.
    if (!options.standardOutputPath.isEmpty()) {
        outputFile = UniqueFd(
            ::open(options.standardOutputPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        if (!outputFile)
            throw ProcessLaunchError(options.standardOutputPath, errno);
    } else {
        outputPipe = makePipe(executable);
    }
    auto errorPipe = makePipe(executable);
    UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake)
        throw ProcessLaunchError(executable, errno);

    // The file actions run in the order they are added, so the descriptors are duplicated to 1 and
    // 2 before closefrom closes those from 3 up. Standard input is /dev/null, so a program that
    // reads it gets end of file at once.
    SpawnSettings spawn;
    ::posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0);
    const int outputFd = outputFile ? outputFile.get() : outputPipe.writeEnd.get();
    ::posix_spawn_file_actions_adddup2(&spawn.actions, outputFd, 1);
    ::posix_spawn_file_actions_adddup2(&spawn.actions, errorPipe.writeEnd.get(), 2);
    ::posix_spawn_file_actions_addclosefrom_np(&spawn.actions, 3);
    if (!options.workingDirectory.isEmpty())
        ::posix_spawn_file_actions_addchdir_np(&spawn.actions, options.workingDirectory.constData());
    // The child would otherwise inherit this thread's blocked signals and the ignored SIGPIPE. One
    // set serves twice: empty for the mask, then full for the signals put back to their default
    // action.
    sigset_t signalSet;
    sigemptyset(&signalSet);
    ::posix_spawnattr_setsigmask(&spawn.attributes, &signalSet);
    sigfillset(&signalSet);
    ::posix_spawnattr_setsigdefault(&spawn.attributes, &signalSet);
    // A session leader leads its process group too, so the group kill below reaches it either way.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.newSession) {
        flags |= POSIX_SPAWN_SETSID;
    } else {
        ::posix_spawnattr_setpgroup(&spawn.attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    ::posix_spawnattr_setflags(&spawn.attributes, flags);

    QList<QByteArray> argv{executable};
    argv.append(arguments);
    CStrings argumentVector(argv);
    QList<QByteArray> environmentLines;
    // A given environment replaces the inherited one entirely, and an empty map means no
    // variables; without one the child gets environ.
    if (options.environment) {
        for (auto it = options.environment->cbegin(); it != options.environment->cend(); ++it)
            environmentLines.append(it.key() + '=' + it.value());
    }
    CStrings environmentVector(environmentLines);

    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, executable.constData(), &spawn.actions, &spawn.attributes, argumentVector.data(),
                      options.environment ? environmentVector.data() : environ);
    // posix_spawn returns the error number itself, so errno is not consulted here.
    if (spawned != 0)
        throw ProcessLaunchError(executable, spawned);
    Child child(pid);
    // As long as this process held a write end, the reads would not see end of file after the
    // child's exit.
    outputFile.reset();
    outputPipe.writeEnd.reset();
    errorPipe.writeEnd.reset();

    // The callback just writes to the eventfd, which makes poll return. Declared after wake, it is
    // destroyed before that descriptor closes.
    auto cancelled = CurrentCancellation::token().onCancel([fd = wake.get()] {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(fd, &one, sizeof one);
    });

    Result result;
    Stream streams[] = {{std::move(outputPipe.readEnd), &result.output, &result.outputTruncated},
                        {std::move(errorPipe.readEnd), &result.errorOutput, &result.errorOutputTruncated}};
    const bool hasDeadline = options.timeLimit.has_value();
    const auto deadline = bootClockNow() + options.timeLimit.value_or(std::chrono::milliseconds(0));
    auto nextTick = bootClockNow() + options.tickInterval;

    // Runs until both streams have ended and the child is reaped. A grandchild that holds a pipe
    // open therefore keeps the loop going after the child's end.
    while (streams[0].fd || streams[1].fd || !child.hasExited()) {
        // The places are fixed: 0 and 1 are the streams, 2 the child, 3 the wake descriptor. A
        // closed one becomes -1, which poll ignores.
        std::vector<pollfd> polled;
        for (const auto& stream : streams)
            polled.push_back({stream.fd.isValid() ? stream.fd.get() : -1, POLLIN, 0});
        const bool watchesExit = !child.hasExited() && child.pidFd() >= 0;
        polled.push_back({watchesExit ? child.pidFd() : -1, POLLIN, 0});
        polled.push_back({wake.get(), POLLIN, 0});

        // -1 waits without limit, and the cases below can lower it. With 120 ms to the deadline
        // and 40 ms to the tick, poll waits 40 ms. Rounding up avoids a burst of zero timeouts in
        // the last fraction of a millisecond.
        int timeout = -1;
        if (!child.hasExited() && child.pidFd() < 0)
            timeout = 50; // no process descriptor: look for the end now and then
        if (hasDeadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - bootClockNow()).count();
            timeout = timeout < 0 ? int(std::max<qint64>(left, 0))
                                  : std::min<int>(timeout, std::max<qint64>(left, 0));
        }
        if (options.tick && !child.hasExited()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(nextTick - bootClockNow()).count();
            const int untilTick = int(std::max<qint64>(left, 0));
            timeout = timeout < 0 ? untilTick : std::min(timeout, untilTick);
        }
        const int ready = ::poll(polled.data(), polled.size(), timeout);
        if (ready < 0 && errno != EINTR)
            break;

        if (polled[3].revents != 0) {
            if (options.terminationGrace)
                endGracefully(child, *options.terminationGrace);
            child.killGroup();
            child.waitForExit(0);
            throw CancellationError();
        }
        for (int index = 0; index < 2; ++index) {
            if (polled[index].revents != 0 && !drain(streams[index], options.maximumOutputSize))
                streams[index].fd.reset();
        }
        if (!child.hasExited() && (polled[2].revents != 0 || child.pidFd() < 0))
            child.waitForExit(WNOHANG);
        // The child is reaped only here, on this thread, so a tick never signals a reused identifier.
        if (options.tick && !child.hasExited() && bootClockNow() >= nextTick) {
            // Counted from now, so a late pass gives one tick and not several to catch up.
            nextTick = bootClockNow() + options.tickInterval;
            options.tick(child.pid(), result.errorOutput);
        }
        if (hasDeadline && bootClockNow() >= deadline) {
            result.timedOut = true;
            child.killGroup();
            child.waitForExit(0);
            break;
        }
    }
    if (!child.hasExited())
        child.waitForExit(0);
    fillResult(result, child.status());
    return result;
}

ProcessLaunchError::ProcessLaunchError(QByteArray executable, int errorNumber)
    : m_executable(std::move(executable)), m_errorNumber(errorNumber)
{}

QString ProcessLaunchError::description() const
{
    // "/usr/bin/git" gives git; without a slash lastIndexOf is -1 and the whole name stays.
    const auto name = QString::fromUtf8(m_executable.mid(m_executable.lastIndexOf('/') + 1));
    return QStringLiteral("“%1” couldn’t be started.").arg(name);
}

std::optional<QString> ProcessLaunchError::recoverySuggestion() const
{
    return QString::fromLocal8Bit(::strerror(m_errorNumber)) + QLatin1Char('.');
}

} // namespace Pallesk
