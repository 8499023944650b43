/*
 * Runs a program on a pseudo-terminal and passes bytes both ways. A reader thread moves output
 * into a shared inbox, and the owner's event loop takes it from there in slices; input is written
 * directly, with a queue for what the pty does not accept yet. The end has two halves that may
 * come in either order, the exit status and the reader's end, and finished is emitted once both
 * are there. terminate() cuts this short: it drops unread output, emits nothing and leaves the
 * program to a background thread.
 */
#include "PtyProcess.h"

#include "CancellationToken.h"
#include "Jobs.h"
#include "LocalPath.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <vector>

namespace Pallesk {

namespace {

// Output held for the owner before the reader waits (the program then waits in its turn).
constexpr qsizetype backlogLimit = 8 << 20;
// Output handed to the owner in one turn of its event loop at most, so that painting and input keep theirs.
constexpr qsizetype sliceLimit = 256 << 10;
// Output still read after the program ended (background jobs may go on writing).
constexpr qsizetype drainLimit = 4 << 20;
// How long a terminated program may take to end before it is killed.
constexpr int terminateGraceMilliseconds = 3000;

// An event descriptor is a counter: several signals before the next read add up and are cleared by
// one read, so a signal means "look again", not "one more item".
void signalEvent(int descriptor)
{
    const std::uint64_t one = 1;
    (void)!::write(descriptor, &one, sizeof one);
}

void clearEvent(int descriptor)
{
    std::uint64_t count = 0;
    (void)!::read(descriptor, &count, sizeof count);
}

} // namespace

namespace Detail {

// What the reader thread and the owner share: the output not yet delivered and the requests to end.
struct PtyInbox {
    // Guards the chunks, their size and the three flags.
    std::mutex mutex;
    // The reader waits here while the backlog is full; taking output or a request to end wakes it.
    std::condition_variable hasRoom;
    std::deque<QByteArray> chunks;
    // The bytes in all chunks together, changed along with them under the lock.
    qsizetype size = 0;
    bool readerEnded = false;
    bool stopRequested = false;  // end now; unread output is dropped
    bool drainRequested = false; // read what is there, then end
    int master = -1;             // the reader's own descriptor of the pty
    int wake = -1;               // event: owner to reader
    int ready = -1;              // event: reader to owner

    // Runs when the last of owner and reader lets go, so neither can signal an event descriptor
    // the other has closed.
    ~PtyInbox()
    {
        for (const int descriptor : {master, wake, ready}) {
            if (descriptor >= 0)
                close(descriptor);
        }
    }

    // Runs on the reader thread until the pty has no slave side left or the owner asks it to end.
    static void read(const std::shared_ptr<PtyInbox>& inbox)
    {
        std::vector<char> buffer(64 * 1024);
        bool draining = false;
        bool ended = false;
        qsizetype drained = 0;
        while (!ended) {
            pollfd descriptors[2] = {{inbox->master, POLLIN, 0}, {inbox->wake, POLLIN, 0}};
            // While draining, the poll does not wait: the read below then takes what is left or
            // finds nothing and ends.
            if (poll(descriptors, 2, draining ? 0 : -1) < 0 && errno == EINTR)
                continue;
            if (descriptors[1].revents & POLLIN) {
                clearEvent(inbox->wake);
                std::lock_guard lock(inbox->mutex);
                if (inbox->stopRequested)
                    break;
                // Remembered locally, because the event that announced the request has just been
                // cleared.
                draining = draining || inbox->drainRequested;
            }
            while (true) {
                const ssize_t count = ::read(inbox->master, buffer.data(), buffer.size());
                if (count > 0) {
                    std::unique_lock lock(inbox->mutex);
                    // The limit is tested before a chunk is added, so the backlog may exceed 8 MiB
                    // by up to one buffer of 64 KiB. A drain request lifts the limit, so that a
                    // full backlog cannot hold up the end of a program that has exited.
                    inbox->hasRoom.wait(lock, [&] {
                        return inbox->size < backlogLimit || inbox->stopRequested || inbox->drainRequested;
                    });
                    if (inbox->stopRequested) {
                        ended = true;
                        break;
                    }
                    // Only the step from empty to filled is signalled; while chunks remain,
                    // deliverOutput() signals itself. Both sides decide this under the lock, so no
                    // chunk is left without a wake-up.
                    const bool wasEmpty = inbox->chunks.empty();
                    inbox->chunks.emplace_back(buffer.data(), qsizetype(count));
                    inbox->size += qsizetype(count);
                    lock.unlock();
                    if (wasEmpty)
                        signalEvent(inbox->ready);
                    drained += draining ? qsizetype(count) : 0;
                    // Ends the drain even if background jobs keep writing; the chunk that crosses
                    // the limit is still delivered.
                    if (drained > drainLimit) {
                        ended = true;
                        break;
                    }
                    continue;
                }
                if (count < 0 && errno == EINTR)
                    continue;
                if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    // Nothing more to read for now: the end when draining, otherwise back to the
                    // poll.
                    ended = draining;
                    break;
                }
                ended = true; // EIO: no slave side is open any more
                break;
            }
        }
        close(std::exchange(inbox->master, -1));
        {
            // Set after the last chunk is queued. The signal that follows is unconditional, since
            // the owner has to learn of the end even when the queue is empty.
            std::lock_guard lock(inbox->mutex);
            inbox->readerEnded = true;
        }
        signalEvent(inbox->ready);
    }
};

} // namespace Detail

namespace {

// NUL-terminated byte strings that outlive fork(), and the pointer vector execve() takes.
class ByteStrings {
public:
    explicit ByteStrings(const QList<QByteArray>& strings) : m_strings(strings)
    {
        // data() on a non-const array gives each string a buffer of its own, so the pointers stay
        // valid as long as this object lives and its list is not changed.
        for (QByteArray& string : m_strings)
            m_pointers.push_back(string.data());
        // execve() finds the end of the vector by this null.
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

// The descriptor becomes readable when the process ends. A result of -1, where the call is missing
// or fails, makes start() fall back to a timer.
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
    // Reached when the range call is missing or refused: closes one by one, up to 1024 if the
    // system names no limit.
    const long limit = sysconf(_SC_OPEN_MAX);
    for (long descriptor = first; descriptor < (limit > 0 ? limit : 1024); ++descriptor)
        close(int(descriptor));
}

// In the child between fork() and exec: async-signal-safe calls only.
[[noreturn]] void runChild(int slave, const char* program, char* const* arguments, char* const* environment,
                           const char* directory, const char* home)
{
    // Ignored signals and the signal mask survive exec, so without these resets the program would
    // inherit the application's. The signals that cannot be changed just refuse the call.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal)
        sigaction(signal, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    // A new session comes first: only a session leader without a terminal can take the pty as its
    // controlling one. It also makes the child's id its process group, which isIdle() relies on.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    // The copies do not carry the close-on-exec flag of the slave, so they stay open in the
    // program.
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    closeDescriptorsFrom(3);

    // Tries the wanted folder, then the home folder if one is set, then the root, so a deleted
    // folder does not keep the program from starting.
    if (chdir(directory) != 0 && (home[0] == '\0' || chdir(home) != 0))
        (void)!chdir("/");
    // Returns only on failure. The message then goes to the pty and reaches the owner as ordinary
    // output.
    execve(program, arguments, environment);
    static const char message[] = "The shell could not be started.\r\n";
    (void)!::write(STDERR_FILENO, message, sizeof message - 1);
    // Leaves without running exit handlers or flushing buffers copied from the parent.
    _exit(127);
}

// Follows the shells' convention for signals: a program ended by SIGTERM, number 15, gives 143.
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
            // Waiting on the descriptor does not reap the program, so its id stays reserved and
            // the kill below cannot hit another process.
            ended = poll(&entry, 1, terminateGraceMilliseconds) > 0;
        } else {
            // Without a descriptor, asks every 50 ms, 60 times at most. A program reaped here
            // makes the last waitpid() fail, which ends that loop too.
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
    // By convention the first argument is the program itself.
    QList<QByteArray> argumentBytes{program};
    argumentBytes.append(toBytes(launch.arguments));
    const ByteStrings arguments(argumentBytes);
    const ByteStrings environment(toBytes(launch.environment));
    const QByteArray directory = LocalPath::toBytes(launch.workingDirectory);
    const QByteArray home = qgetenv("HOME");

    auto inbox = std::make_shared<Detail::PtyInbox>();
    inbox->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    inbox->ready = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // On each early return the inbox closes its own event descriptors, so only the pty's are
    // closed by hand.
    if (inbox->wake < 0 || inbox->ready < 0 || master < 0) {
        if (master >= 0)
            close(master);
        return false;
    }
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
    // The terminal settings and the size are in place before fork(), so the program sees them from
    // its first moment. IUTF8 lets the kernel's line editing erase a whole multi-byte character,
    // and 0x7F is the byte it takes as erase.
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
    // As long as the parent held the slave side open, the reader would never see the pty end.
    close(slave);
    if (pid < 0) {
        close(master);
        return false;
    }

    // The flag belongs to the open pty, which the duplicate shares, so this makes the reader's
    // side non-blocking too. The reader needs its own descriptor because the owner may close
    // m_master while a read is under way.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    inbox->master = fcntl(master, F_DUPFD_CLOEXEC, 3);
    m_master = master;
    m_processId = pid;
    m_exitStatus.reset();
    m_readerEnded = false;
    m_inbox = inbox;

    m_outputNotifier = new QSocketNotifier(inbox->ready, QSocketNotifier::Read, this);
    connect(m_outputNotifier, &QSocketNotifier::activated, this, &PtyProcess::deliverOutput);
    m_writeNotifier = new QSocketNotifier(master, QSocketNotifier::Write, this);
    // A pty is writable most of the time, so the notifier is on only while input is waiting.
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

    if (inbox->master < 0) {
        // Without a descriptor there is no reader thread; its end is reported in its place, so
        // that finished can still follow the exit.
        inbox->readerEnded = true;
        signalEvent(inbox->ready);
    } else {
        Jobs::startThread(CancellationToken(), [inbox] { Detail::PtyInbox::read(inbox); });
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

// The program leads its own process group, and a shell with job control puts each foreground job
// in another. With a shell of id 500, group 500 in front means it is at its prompt, and group 510
// means a job is running.
bool PtyProcess::isIdle() const
{
    const auto group = foregroundProcessGroup();
    return isRunning() && group && *group == m_processId;
}

void PtyProcess::send(const QByteArray& bytes)
{
    if (m_master < 0 || bytes.isEmpty())
        return;
    // Appended behind what is still waiting, so input keeps its order.
    m_pending.append(bytes);
    writePending();
}

void PtyProcess::writePending()
{
    while (m_master >= 0 && !m_pending.isEmpty()) {
        const ssize_t written = ::write(m_master, m_pending.constData(), size_t(m_pending.size()));
        if (written > 0) {
            // The pty may take only part of the bytes; the rest stays at the front for the next
            // round.
            m_pending.remove(0, qsizetype(written));
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            m_writeNotifier->setEnabled(true);
            return;
        }
        // Any other failure drops the input, which also ends the loop.
        m_pending.clear(); // the pty is gone
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
}

void PtyProcess::deliverOutput()
{
    // A copy of its own keeps the inbox alive if a receiver terminates the process during the
    // signals below.
    const std::shared_ptr<Detail::PtyInbox> inbox = m_inbox;
    if (!inbox)
        return;
    // Cleared before the chunks are taken: a signal sent after this point brings another turn,
    // whereas clearing later could swallow it.
    clearEvent(inbox->ready);
    std::vector<QByteArray> slice;
    bool hasMore = false;
    bool readerEnded = false;
    {
        std::lock_guard lock(inbox->mutex);
        qsizetype taken = 0;
        // The limit is tested before each chunk, so the last one may go past it. Of full 64 KiB
        // chunks, four are taken, exactly 256 KiB.
        while (!inbox->chunks.empty() && taken < sliceLimit) {
            taken += inbox->chunks.front().size();
            slice.push_back(std::move(inbox->chunks.front()));
            inbox->chunks.pop_front();
        }
        inbox->size -= taken;
        hasMore = !inbox->chunks.empty();
        readerEnded = inbox->readerEnded;
    }
    inbox->hasRoom.notify_one();
    if (hasMore)
        signalEvent(inbox->ready); // the rest in the next turn
    // Emitted without the lock, so the reader can go on and a receiver may call back into this
    // object.
    for (const QByteArray& chunk : slice) {
        Q_EMIT received(chunk);
        if (m_inbox != inbox)
            return; // terminated meanwhile
    }
    // The reader's end counts only once the queue is empty, so finished comes after the last
    // output.
    if (readerEnded && !hasMore) {
        m_readerEnded = true;
        finishIfDone();
    }
}

void PtyProcess::setWindowSize(int rows, int columns, int pixelWidth, int pixelHeight)
{
    if (m_master < 0)
        return;
    winsize size{};
    // Clamped to what the kernel's fields hold: 0 rows become 1, and 70000 columns become 65535.
    // When the size changes, the kernel tells the foreground programs with SIGWINCH.
    size.ws_row = static_cast<unsigned short>(std::clamp(rows, 1, int(USHRT_MAX)));
    size.ws_col = static_cast<unsigned short>(std::clamp(columns, 1, int(USHRT_MAX)));
    size.ws_xpixel = static_cast<unsigned short>(std::clamp(pixelWidth, 0, int(USHRT_MAX)));
    size.ws_ypixel = static_cast<unsigned short>(std::clamp(pixelHeight, 0, int(USHRT_MAX)));
    ioctl(m_master, TIOCSWINSZ, &size);
}

void PtyProcess::processDidExit()
{
    int status = 0;
    // The timer also calls this while the program still runs; waitpid() then returns 0 and nothing
    // happens. Once a status is stored, the id has been reaped and must not be waited for again.
    if (m_exitStatus || waitpid(m_processId, &status, WNOHANG) != m_processId)
        return;
    m_exitStatus = exitStatusOf(status);
    // The descriptor of an ended process stays readable, so the notifier would fire again and
    // again.
    if (m_exitNotifier)
        m_exitNotifier->setEnabled(false);
    if (m_exitPoll)
        m_exitPoll->stop();
    // The last output is still to be read: the reader takes what is there, then ends.
    stopReader(true);
    finishIfDone();
}

void PtyProcess::finishIfDone()
{
    if (!m_exitStatus || !m_readerEnded)
        return;
    // Everything is released before the signal, so a receiver finds the object already done with
    // this program.
    const int status = *m_exitStatus;
    closeMaster();
    m_processId = -1;
    Q_EMIT finished(status);
}

void PtyProcess::stopReader(bool drainsFirst)
{
    if (!m_inbox)
        return;
    {
        // Changed under the lock, so the reader cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard lock(m_inbox->mutex);
        if (drainsFirst)
            m_inbox->drainRequested = true;
        else
            m_inbox->stopRequested = true;
    }
    // The reader may be waiting for room or in its poll, so both are woken.
    m_inbox->hasRoom.notify_all();
    signalEvent(m_inbox->wake);
}

void PtyProcess::closeMaster()
{
    // Called from the notifiers' own signals: they are switched off now and deleted later.
    for (QSocketNotifier** notifier : {&m_outputNotifier, &m_writeNotifier, &m_exitNotifier}) {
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
    // Gives up only the owner's share; a reader still at work keeps the inbox until it ends.
    m_inbox.reset();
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
    // With the status known, the program is already reaped and its id may belong to another
    // process, so it gets no signal.
    const bool hasExited = m_exitStatus.has_value();
    // Before closeMaster(), which lets go of the inbox this request travels through.
    stopReader(false);
    // The process descriptor goes to the reaper, which closes it.
    const int processFd = hasExited ? -1 : std::exchange(m_processFd, -1);
    closeMaster();
    m_processId = -1;
    if (hasExited)
        return;
    kill(pid, SIGTERM);
    reapInBackground(pid, processFd);
}

} // namespace Pallesk
