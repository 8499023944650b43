#include "TerminalSession.h"

namespace Pallesk {

TerminalSession::TerminalSession(int rows, int columns, QObject* parent)
    : QObject(parent), m_emulator(rows, columns)
{
    m_emulator.onOutput = [this](const QByteArray& bytes) { m_process.send(bytes); };
    m_emulator.onChange = [this] { Q_EMIT screenChanged(); };
    m_emulator.onTitleChange = [this](const QString& title) { Q_EMIT titleChanged(title); };
    m_emulator.onBell = [this] { Q_EMIT bell(); };
    connect(&m_process, &PtyProcess::received, this,
            [this](const QByteArray& bytes) { m_emulator.write(bytes); });
    connect(&m_process, &PtyProcess::finished, this, &TerminalSession::processEnded);
}

TerminalSession::~TerminalSession()
{
    m_emulator.onOutput = nullptr;
    m_emulator.onChange = nullptr;
    m_emulator.onTitleChange = nullptr;
    m_emulator.onBell = nullptr;
}

bool TerminalSession::startProcess(const QString& program, const QStringList& arguments,
                                   const QStringList& environment, const QString& workingDirectory)
{
    if (m_process.isRunning())
        return false;
    PtyProcess::Launch launch;
    launch.program = program;
    launch.arguments = arguments;
    launch.environment = environment;
    launch.workingDirectory = workingDirectory;
    launch.rows = m_emulator.rows();
    launch.columns = m_emulator.columns();
    return m_process.start(launch);
}

void TerminalSession::send(const QByteArray& bytes)
{
    m_process.send(bytes);
}

void TerminalSession::resize(int rows, int columns, int pixelWidth, int pixelHeight)
{
    m_emulator.resize(rows, columns);
    m_process.setWindowSize(m_emulator.rows(), m_emulator.columns(), pixelWidth, pixelHeight);
}

void TerminalSession::terminate()
{
    m_process.terminate();
}

void TerminalSession::reset()
{
    m_emulator.reset();
}

} // namespace Pallesk
