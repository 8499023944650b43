#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <memory>
#include <optional>

class QSocketNotifier;
class QTimer;

namespace Pallesk {

namespace Detail {
struct PtyInbox;
} // namespace Detail

// A program under a pseudo-terminal of its own: it is the leader of a new session whose controlling
// terminal is the pty's slave side. A reader thread drains the pty as fast as the program writes (up to a
// bounded backlog), so the program never waits for the screen; output arrives on the owner's thread as
// `received`, in slices that leave the event loop its turns, and the program's end as `finished`, after
// the last output. Used on one thread, which must run an event loop; nothing there blocks.
class PtyProcess : public QObject {
    Q_OBJECT
public:
    struct Launch {
        QString program;
        // The argument vector after the program's own path (which is argv[0]).
        QStringList arguments;
        // NAME=value strings.
        QStringList environment;
        // Where the program starts; its home folder, then "/", when that cannot be entered.
        QString workingDirectory;
        int rows = 24;
        int columns = 80;
    };

    explicit PtyProcess(QObject* parent = nullptr);
    // Ends a running program as terminate() does.
    ~PtyProcess() override;

    // Starts the program unless one runs. Answers false when the pty or the process could not be made.
    bool start(const Launch& launch);
    [[nodiscard]] bool isRunning() const { return m_processId > 0; }
    // The pty's master side, -1 without a running program.
    [[nodiscard]] int masterDescriptor() const { return m_master; }
    [[nodiscard]] pid_t processId() const { return m_processId; }
    // The pty's foreground process group (tcgetpgrp), absent without a program or when it cannot be read.
    [[nodiscard]] std::optional<pid_t> foregroundProcessGroup() const;
    // True while the program waits for input at its prompt: the pty's foreground process group is the
    // program's own (the session leader's process id).
    [[nodiscard]] bool isIdle() const;

    // Queues bytes for the program's input.
    void send(const QByteArray& bytes);
    void setWindowSize(int rows, int columns, int pixelWidth = 0, int pixelHeight = 0);
    // Closes the pty (a hang-up for everything on it) and sends SIGTERM to the program, which is reaped in
    // the background (killed when it outlives a few seconds). No `finished` follows.
    void terminate();

Q_SIGNALS:
    void received(const QByteArray& bytes);
    // The program ended; exitStatus is its exit code, or 128 + the signal that ended it.
    void finished(int exitStatus);

private:
    void deliverOutput();
    void writePending();
    void processDidExit();
    void finishIfDone();
    void closeMaster();
    void stopReader(bool drainsFirst);

    int m_master = -1;
    int m_processFd = -1;
    pid_t m_processId = -1;
    std::optional<int> m_exitStatus;
    QByteArray m_pending;
    std::shared_ptr<Detail::PtyInbox> m_inbox;
    bool m_readerEnded = false;
    QSocketNotifier* m_outputNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QSocketNotifier* m_exitNotifier = nullptr;
    QTimer* m_exitPoll = nullptr;
};

} // namespace Pallesk
