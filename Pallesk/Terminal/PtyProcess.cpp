#include "PtyProcess.h"

#include "CancellationToken.h"
#include "Jobs.h"
#include "LocalPath.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <vector>

namespace Pallesk {

namespace {

// Output read in one turn of the event loop at most, so that painting and input keep their turns.
constexpr int readLimitPerTurn = 1 << 20;
// Output still read after the program ended.
constexpr int drainLimit = 4 << 20;
// How long a terminated program may take to end before it is killed.
constexpr int terminateGraceMilliseconds = 3000;

// NUL-terminated byte strings that outlive fork(), and the pointer vector execve() takes.
class ByteStrings {
public:
    explicit ByteStrings(const QList<QByteArray>& strings) : m_strings(strings)
    {
        for (QByteArray& string : m_strings)
            m_pointers.push_back(string.data());
        m_pointers.push_back(nullptr);
    }
    [[nodiscard]] char* const* data() const { return m_pointers.data(); }

private:
    QList<QByteArray> m_strings;
    std::vector<char*> m_pointers;
};

QList<QByteArray> toBytes(const QStringList& strings)
{
    QList<QByteArray> bytes;
    bytes.reserve(strings.size());
    for (const QString& string : strings)
        bytes.append(LocalPath::toBytes(string));
    return bytes;
}

int openProcessDescriptor(pid_t pid)
{
#ifdef SYS_pidfd_open
    return int(syscall(SYS_pidfd_open, pid, 0));
#else
    Q_UNUSED(pid);
    return -1;
#endif
}

void closeDescriptorsFrom(int first)
{
#ifdef SYS_close_range
    if (syscall(SYS_close_range, first, ~0U, 0) == 0)
        return;
#endif
    const long limit = sysconf(_SC_OPEN_MAX);
    for (long descriptor = first; descriptor < (limit > 0 ? limit : 1024); ++descriptor)
        close(int(descriptor));
}

// In the child between fork() and exec: async-signal-safe calls only.
[[noreturn]] void runChild(int slave, const char* program, char* const* arguments, char* const* environment,
                           const char* directory, const char* home)
{
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal)
        sigaction(signal, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    closeDescriptorsFrom(3);

    if (chdir(directory) != 0 && (home[0] == '\0' || chdir(home) != 0))
        (void)chdir("/");
    execve(program, arguments, environment);
    static const char message[] = "The shell could not be started.\r\n";
    (void)!write(STDERR_FILENO, message, sizeof message - 1);
    _exit(127);
}

int exitStatusOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// Waits for a terminated program on a thread of its own, killing it when it outlives the grace period.
void reapInBackground(pid_t pid, int processFd)
{
    Jobs::startThread(CancellationToken(), [pid, processFd] {
        bool ended = false;
        if (processFd >= 0) {
            pollfd entry{processFd, POLLIN, 0};
            ended = poll(&entry, 1, terminateGraceMilliseconds) > 0;
        } else {
            for (int waited = 0; waited < terminateGraceMilliseconds && !ended; waited += 50) {
                ended = waitpid(pid, nullptr, WNOHANG) == pid;
                if (!ended)
                    usleep(50 * 1000);
            }
        }
        if (!ended)
            kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        if (processFd >= 0)
            close(processFd);
    });
}

} // namespace

PtyProcess::PtyProcess(QObject* parent) : QObject(parent) {}

PtyProcess::~PtyProcess()
{
    terminate();
}

bool PtyProcess::start(const Launch& launch)
{
    if (isRunning())
        return false;

    // Everything the child needs is prepared before fork(): after it, the child may not allocate.
    const QByteArray program = LocalPath::toBytes(launch.program);
    QList<QByteArray> argumentBytes{program};
    argumentBytes.append(toBytes(launch.arguments));
    const ByteStrings arguments(argumentBytes);
    const ByteStrings environment(toBytes(launch.environment));
    const QByteArray directory = LocalPath::toBytes(launch.workingDirectory);
    const QByteArray home = qgetenv("HOME");

    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return false;
    char slaveName[256];
    if (grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, slaveName, sizeof slaveName) != 0) {
        close(master);
        return false;
    }
    const int slave = open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        close(master);
        return false;
    }
    termios settings{};
    if (tcgetattr(slave, &settings) == 0) {
        settings.c_iflag |= IUTF8;
        settings.c_cc[VERASE] = 0x7F;
        tcsetattr(slave, TCSANOW, &settings);
    }
    winsize size{};
    size.ws_row = static_cast<unsigned short>(std::max(1, launch.rows));
    size.ws_col = static_cast<unsigned short>(std::max(1, launch.columns));
    ioctl(slave, TIOCSWINSZ, &size);

    const pid_t pid = fork();
    if (pid == 0)
        runChild(slave, program.constData(), arguments.data(), environment.data(), directory.constData(),
                 home.constData());
    close(slave);
    if (pid < 0) {
        close(master);
        return false;
    }

    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    m_master = master;
    m_processId = pid;
    m_readNotifier = new QSocketNotifier(master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, [this] { readAvailable(readLimitPerTurn); });
    m_writeNotifier = new QSocketNotifier(master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyProcess::writePending);

    m_processFd = openProcessDescriptor(pid);
    if (m_processFd >= 0) {
        fcntl(m_processFd, F_SETFD, FD_CLOEXEC);
        m_exitNotifier = new QSocketNotifier(m_processFd, QSocketNotifier::Read, this);
        connect(m_exitNotifier, &QSocketNotifier::activated, this, &PtyProcess::processDidExit);
    } else {
        // Kernels without process descriptors: look for the end a few times a second.
        m_exitPoll = new QTimer(this);
        m_exitPoll->setInterval(100);
        connect(m_exitPoll, &QTimer::timeout, this, &PtyProcess::processDidExit);
        m_exitPoll->start();
    }
    return true;
}

std::optional<pid_t> PtyProcess::foregroundProcessGroup() const
{
    if (m_master < 0)
        return std::nullopt;
    const pid_t group = tcgetpgrp(m_master);
    if (group < 0)
        return std::nullopt;
    return group;
}

bool PtyProcess::isIdle() const
{
    const auto group = foregroundProcessGroup();
    return isRunning() && group && *group == m_processId;
}

void PtyProcess::send(const QByteArray& bytes)
{
    if (m_master < 0 || bytes.isEmpty())
        return;
    m_pending.append(bytes);
    writePending();
}

void PtyProcess::writePending()
{
    while (m_master >= 0 && !m_pending.isEmpty()) {
        const ssize_t written = ::write(m_master, m_pending.constData(), size_t(m_pending.size()));
        if (written > 0) {
            m_pending.remove(0, qsizetype(written));
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            m_writeNotifier->setEnabled(true);
            return;
        }
        m_pending.clear(); // the pty is gone
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
}

void PtyProcess::readAvailable(int limit)
{
    char buffer[64 * 1024];
    int total = 0;
    while (m_master >= 0 && total < limit) {
        const ssize_t count = ::read(m_master, buffer, sizeof buffer);
        if (count > 0) {
            total += int(count);
            Q_EMIT received(QByteArray(buffer, qsizetype(count)));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // No slave side is open any more (EIO); the program's end comes through the exit watch.
        if (m_readNotifier)
            m_readNotifier->setEnabled(false);
        return;
    }
}

void PtyProcess::setWindowSize(int rows, int columns, int pixelWidth, int pixelHeight)
{
    if (m_master < 0)
        return;
    winsize size{};
    size.ws_row = static_cast<unsigned short>(std::clamp(rows, 1, int(USHRT_MAX)));
    size.ws_col = static_cast<unsigned short>(std::clamp(columns, 1, int(USHRT_MAX)));
    size.ws_xpixel = static_cast<unsigned short>(std::clamp(pixelWidth, 0, int(USHRT_MAX)));
    size.ws_ypixel = static_cast<unsigned short>(std::clamp(pixelHeight, 0, int(USHRT_MAX)));
    ioctl(m_master, TIOCSWINSZ, &size);
}

void PtyProcess::processDidExit()
{
    int status = 0;
    const pid_t reaped = waitpid(m_processId, &status, WNOHANG);
    if (reaped != m_processId)
        return;
    readAvailable(drainLimit);
    closeMaster();
    m_processId = -1;
    Q_EMIT finished(exitStatusOf(status));
}

void PtyProcess::closeMaster()
{
    // Called from the notifiers' own signals: they are switched off now and deleted later.
    for (QSocketNotifier** notifier : {&m_readNotifier, &m_writeNotifier, &m_exitNotifier}) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            (*notifier)->deleteLater();
            *notifier = nullptr;
        }
    }
    if (m_exitPoll) {
        m_exitPoll->stop();
        m_exitPoll->deleteLater();
        m_exitPoll = nullptr;
    }
    m_pending.clear();
    if (m_master >= 0)
        close(m_master);
    m_master = -1;
    if (m_processFd >= 0)
        close(m_processFd);
    m_processFd = -1;
}

void PtyProcess::terminate()
{
    if (!isRunning())
        return;
    const pid_t pid = m_processId;
    // The process descriptor goes to the reaper, which closes it.
    const int processFd = std::exchange(m_processFd, -1);
    closeMaster();
    m_processId = -1;
    kill(pid, SIGTERM);
    reapInBackground(pid, processFd);
}

} // namespace Pallesk
