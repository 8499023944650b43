// PalleskTestReaper COMMAND [ARGUMENTS...]: runs a test so that nothing it starts outlives it.
//
// CTest ends a test that outruns its time-out by killing the one process it started, and nothing else: the
// servers, X displays, D-Bus sessions and programs that the test started would live on, reparented to init.
// So the process CTest starts (the first) only forks a keeper and waits for it. The keeper is a child
// subreaper: every process below it whose parent ends becomes its child, also one that left the session or
// daemonised. It runs the command and, when the command ends, when the first process ends (killed by the
// time-out: the keeper's parent-death signal) or when a signal asks it to stop, ends every process below it:
// SIGTERM (with SIGCONT, for processes a test stopped), up to ten seconds for them to go, then SIGKILL. Both
// processes end as the command did: with its exit status, or killed by its signal.
//
// The keeper is single-threaded and forks before anything else runs in it, so it may do anything after fork.

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int gracePeriodMilliseconds = 10000;
constexpr int lookIntervalMilliseconds = 20;

void sleepMilliseconds(int milliseconds)
{
    timespec pause{milliseconds / 1000, long(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

long monotonicMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

struct ProcessEntry {
    pid_t parent = 0;
    char state = '?';
};

// Every process's parent and state, from /proc.
std::map<pid_t, ProcessEntry> processTable()
{
    std::map<pid_t, ProcessEntry> table;
    DIR* folder = ::opendir("/proc");
    if (!folder)
        return table;
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        const std::string path = "/proc/" + std::to_string(pid) + "/stat";
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        char buffer[1024];
        const ssize_t count = ::read(fd, buffer, sizeof buffer - 1);
        ::close(fd);
        if (count <= 0)
            continue;
        buffer[count] = '\0';
        // "pid (name) state ppid …": the name may hold spaces and parentheses, so read after the last ')'.
        const char* close = std::strrchr(buffer, ')');
        if (!close || close[1] != ' ')
            continue;
        char state = '?';
        int parent = 0;
        if (std::sscanf(close + 2, "%c %d", &state, &parent) == 2)
            table[pid_t(pid)] = {pid_t(parent), state};
    }
    ::closedir(folder);
    return table;
}

// The live processes whose chain of parents reaches the root (the root left out). Zombies are dead
// already: whoever is their parent, or this keeper once it is, reaps them.
std::vector<pid_t> liveDescendants(pid_t root)
{
    const auto table = processTable();
    std::vector<pid_t> family{root};
    for (size_t index = 0; index < family.size(); ++index) {
        for (const auto& [pid, entry] : table) {
            if (entry.parent == family[index] && pid != root)
                family.push_back(pid);
        }
    }
    std::vector<pid_t> live;
    for (size_t index = 1; index < family.size(); ++index) {
        if (table.at(family[index]).state != 'Z')
            live.push_back(family[index]);
    }
    return live;
}

// Reaps every ended child; answers whether the command was among them, with its status.
bool reapChildren(pid_t command, int* commandStatus)
{
    bool commandEnded = false;
    for (;;) {
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid <= 0)
            return commandEnded;
        if (pid == command) {
            *commandStatus = status;
            commandEnded = true;
        }
    }
}

// The process's name, for the report of what a test left running.
std::string processName(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/comm";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "?";
    char buffer[64];
    const ssize_t count = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    std::string name(buffer, size_t(count > 0 ? count : 0));
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

void reportLeftProcesses(pid_t keeper)
{
    const auto left = liveDescendants(keeper);
    if (left.empty())
        return;
    std::string names;
    for (const pid_t pid : left)
        names += " " + std::to_string(pid) + " (" + processName(pid) + ")";
    std::fprintf(stderr, "PalleskTestReaper: the test left %zu process(es) running, now ended:%s\n",
                 left.size(), names.c_str());
}

// Signals everything below the keeper until nothing is left or the period ends; answers what is left.
std::vector<pid_t> signalUntilGone(pid_t keeper, int signal, int periodMilliseconds)
{
    int ignored = 0;
    const long deadline = monotonicMilliseconds() + periodMilliseconds;
    std::vector<pid_t> signalled;
    for (auto remaining = liveDescendants(keeper);; remaining = liveDescendants(keeper)) {
        // Processes forked meanwhile get the signal too; a stopped one is woken to take it.
        for (const pid_t pid : remaining) {
            if (std::find(signalled.begin(), signalled.end(), pid) != signalled.end())
                continue;
            ::kill(pid, signal);
            ::kill(pid, SIGCONT);
            signalled.push_back(pid);
        }
        if (remaining.empty() || monotonicMilliseconds() >= deadline)
            return remaining;
        sleepMilliseconds(lookIntervalMilliseconds);
        (void)reapChildren(-1, &ignored);
    }
}

// SIGTERM to everything below the keeper, a grace period, then SIGKILL. A process stuck in the kernel (a
// hung mount) may outlive even that; it is named, and left.
void endDescendants(pid_t keeper)
{
    if (signalUntilGone(keeper, SIGTERM, gracePeriodMilliseconds).empty())
        return;
    std::fprintf(stderr, "PalleskTestReaper: processes outlived SIGTERM for %d s: SIGKILL\n",
                 gracePeriodMilliseconds / 1000);
    const auto stuck = signalUntilGone(keeper, SIGKILL, gracePeriodMilliseconds);
    for (const pid_t pid : stuck)
        std::fprintf(stderr, "PalleskTestReaper: process %d (%s) outlived SIGKILL\n", int(pid),
                     processName(pid).c_str());
}

// Ends this process by the signal (without a core file: the command's own crash wrote what there is).
int endBySignal(int signal)
{
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::kill(::getpid(), signal);
    return 128 + signal;
}

// Ends this process as the status says its child ended: with the same exit status, or by the same signal.
int endLike(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return endBySignal(WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL);
}

int keep(pid_t first, char** command)
{
    sigset_t awaited;
    sigemptyset(&awaited);
    for (const int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        sigaddset(&awaited, signal);
    sigset_t original;
    ::sigprocmask(SIG_BLOCK, &awaited, &original);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != first)
        return 1;
    // Its reports go where the first process's went; whoever read them may have closed them with it.
    std::signal(SIGPIPE, SIG_IGN);

    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("PalleskTestReaper: fork");
        return 1;
    }
    if (child == 0) {
        std::signal(SIGPIPE, SIG_DFL);
        ::sigprocmask(SIG_SETMASK, &original, nullptr);
        ::execvp(command[0], command);
        std::fprintf(stderr, "PalleskTestReaper: cannot run %s: %s\n", command[0], std::strerror(errno));
        ::_exit(127);
    }

    const pid_t keeper = ::getpid();
    int commandStatus = 0;
    for (;;) {
        const int signal = ::sigwaitinfo(&awaited, nullptr);
        if (signal == SIGCHLD) {
            if (!reapChildren(child, &commandStatus))
                continue;
            reportLeftProcesses(keeper);
            endDescendants(keeper);
            return endLike(commandStatus);
        }
        if (signal > 0) {
            // The first process ended (CTest's time-out kills it) or someone asked the test to stop.
            std::fprintf(stderr,
                         "PalleskTestReaper: stopped by signal %d; ending everything the test started\n",
                         signal);
            endDescendants(keeper);
            return endBySignal(signal);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: PalleskTestReaper COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    const pid_t first = ::getpid();
    const pid_t keeper = ::fork();
    if (keeper < 0) {
        std::perror("PalleskTestReaper: fork");
        return 1;
    }
    if (keeper == 0)
        return keep(first, argv + 1);
    int status = 0;
    while (::waitpid(keeper, &status, 0) < 0) {
        if (errno != EINTR)
            return 1;
    }
    return endLike(status);
}
