#pragma once

#include "PtyProcess.h"
#include "TerminalEmulator.h"

#include <QObject>

namespace Pallesk {

// A terminal with its program: the emulator fed from a PtyProcess, whose input gets the emulator's keys and
// answers. Headless; a TerminalView draws it and forwards the user's input. Used on one thread.
class TerminalSession : public QObject {
    Q_OBJECT
public:
    explicit TerminalSession(int rows = 24, int columns = 80, QObject* parent = nullptr);
    ~TerminalSession() override;

    [[nodiscard]] TerminalEmulator& emulator() { return m_emulator; }
    [[nodiscard]] const TerminalEmulator& emulator() const { return m_emulator; }
    [[nodiscard]] const PtyProcess& process() const { return m_process; }
    // Whether a program runs under the terminal.
    [[nodiscard]] bool hasProcess() const { return m_process.isRunning(); }

    // Starts the program in the terminal's size; does nothing while one runs.
    bool startProcess(const QString& program, const QStringList& arguments, const QStringList& environment,
                      const QString& workingDirectory);
    // Bytes for the program's input, as if typed.
    void send(const QByteArray& bytes);
    // A new size for the emulator and the pty (the program is told with SIGWINCH).
    void resize(int rows, int columns, int pixelWidth = 0, int pixelHeight = 0);
    // Closes the pty and sends SIGTERM to the program; processEnded does not follow.
    void terminate();
    // The emulator back to its initial state.
    void reset();

Q_SIGNALS:
    void processEnded(int exitStatus);
    // The screen changed for the first time since the emulator's changes were last taken.
    void screenChanged();
    void titleChanged(const QString& title);
    void bell();

private:
    TerminalEmulator m_emulator;
    PtyProcess m_process;
};

} // namespace Pallesk
