/*
 * Spawns a child with pipes on its three standard streams and looks after it until it is reaped.
 * start() keeps the parent's ends in the object and lets the child's ends close when it returns,
 * so reading the output can reach an end once the child's side is closed. closeInput(),
 * terminate() and wait() share the reaped, closed and status fields under one mutex, which wait()
 * does not hold while it blocks, so another thread can still signal the child. The destructor uses
 * all three in turn.
 */
#include "SSHChildProcess.h"

#include "LocalPath.h"
#include "ProcessRunner.h"

#include <QtGlobal>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Pallesk {

namespace {

// Owns the bytes behind a null-terminated argv or envp.
struct CStringList {
    std::vector<QByteArray> storage;
    std::vector<char*> pointers;

    void append(QByteArray bytes) { storage.push_back(std::move(bytes)); }
    // Rebuilds the pointers on each call and adds the null that ends an argv or envp. They point
    // into storage, so the list must stay alive and unchanged while they are in use.
    char** data()
    {
        pointers.clear();
        for (auto& bytes : storage)
            pointers.push_back(bytes.data());
        pointers.push_back(nullptr);
        return pointers.data();
    }
};

} // namespace

std::unique_ptr<SSHChildProcess>
SSHChildProcess::start(const QString& executable, const QStringList& arguments,
                       const std::optional<QHash<QString, QString>>& environment)
{
    ProcessRunner::ignoreBrokenPipeSignal();
    int input[2], output[2], error[2];
    // Close-on-exec matters on every end: a child that inherited inputWrite would hold its own
    // standard input open and never see it end.
    if (::pipe2(input, O_CLOEXEC) != 0)
        throw ProcessLaunchError(LocalPath::toBytes(executable), errno);
    UniqueFd inputRead(input[0]), inputWrite(input[1]);
    if (::pipe2(output, O_CLOEXEC) != 0)
        throw ProcessLaunchError(LocalPath::toBytes(executable), errno);
    UniqueFd outputRead(output[0]), outputWrite(output[1]);
    if (::pipe2(error, O_CLOEXEC) != 0)
        throw ProcessLaunchError(LocalPath::toBytes(executable), errno);
    UniqueFd errorRead(error[0]), errorWrite(error[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 do not carry close-on-exec, so the three standard streams survive
    // the exec while the original pipe ends close.
    posix_spawn_file_actions_adddup2(&actions, inputRead.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outputWrite.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errorWrite.get(), STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child starts with the default SIGPIPE disposition, not our ignored one.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    // Without an empty mask the child would inherit the calling thread's blocked signals, and a
    // blocked SIGTERM would make terminate() ineffective.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    const QByteArray path = LocalPath::toBytes(executable);
    CStringList argv;
    argv.append(path);
    for (const auto& argument : arguments)
        argv.append(LocalPath::toBytes(argument));
    CStringList envp;
    // An absent environment passes on this process's own, but an empty dictionary gives the child
    // no variables at all.
    if (environment) {
        for (auto it = environment->cbegin(); it != environment->cend(); ++it)
            envp.append(LocalPath::toBytes(it.key()) + '=' + LocalPath::toBytes(it.value()));
    }
    pid_t pid = -1;
    const int result = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(),
                                     environment ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number itself, so result is passed on and not errno.
    if (result != 0)
        throw ProcessLaunchError(LocalPath::toBytes(executable), result);

    std::unique_ptr<SSHChildProcess> child(new SSHChildProcess);
    child->m_pid = pid;
    child->m_input = std::move(inputWrite);
    child->m_output = std::move(outputRead);
    child->m_error = std::move(errorRead);
    return child;
}

SSHChildProcess::~SSHChildProcess()
{
    // Signalling and closing the input come first because wait() has no time limit and would
    // otherwise block on a child that is still running.
    terminate();
    closeInput();
    wait();
}

void SSHChildProcess::closeInput()
{
    std::lock_guard lock(m_mutex);
    if (!m_inputClosed) {
        m_inputClosed = true;
        m_input.reset();
    }
}

void SSHChildProcess::terminate(int signal)
{
    std::lock_guard lock(m_mutex);
    // The pid check matters because kill with -1 would signal every process this user may signal.
    if (!m_reaped && m_pid > 0)
        ::kill(m_pid, signal);
}

int SSHChildProcess::wait()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_reaped)
            return m_status;
    }
    // Wait for the exit without reaping: the zombie keeps the pid taken, so terminate() can never signal
    // another process that got the same number. The child is reaped under the lock.
    siginfo_t info{};
    int waited;
    do
        waited = ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOWAIT);
    while (waited < 0 && errno == EINTR);
    std::lock_guard lock(m_mutex);
    // Two threads may both have waited above; the first to get the lock reaps, and the second
    // takes the stored status, since another waitpid would fail.
    if (m_reaped)
        return m_status;
    int status = 0;
    const pid_t result = ::waitpid(m_pid, &status, 0);
    m_reaped = true;
    // An exit with 3 gives 3, an end by SIGTERM (15) gives 143, and a failed waitpid gives 255.
    if (result < 0)
        m_status = 255;
    else if (WIFEXITED(status))
        m_status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        m_status = 128 + WTERMSIG(status);
    return m_status;
}

void appendBounded(QByteArray& buffer, const char* bytes, qsizetype count, qsizetype limit)
{
    buffer.append(bytes, count);
    // With a limit of 5, "abcd" followed by "efg" leaves "cdefg"; a single chunk longer than the
    // limit is cut the same way.
    if (buffer.size() > limit)
        buffer.remove(0, buffer.size() - limit);
}

} // namespace Pallesk
