/*
 * Hashes the selected files on a worker thread, then either puts the checksums on the clipboard or
 * compares a single one with the checksum already there. A command's tag passes through perform to
 * copyChecksum, which checks index and selection before start launches the job. Progress and
 * completion come back to the main thread, where finish chooses between copying and comparing.
 * m_task says whether a run is on and m_generation which run it is; late reports are checked
 * against them.
 */
#include "PaneChecksumCommands.h"

#include "CommandRouter.h"
#include "Error.h"
#include "FilePasteboard.h"
#include "MainThread.h"
#include "PaneCommandHost.h"
#include "PaneCommands.h"
#include "PaneMenuQueries.h"
#include "ProgressThrottle.h"
#include "Sheets.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace Pallesk {

namespace {

// How often a file's progress may reach the status line.
constexpr double progressIntervalSeconds = 0.2;

// An exception_ptr can't be inspected directly, so it is rethrown and caught by type. The pointer
// must not be null.
QString describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorDescription(e);
    } catch (...) {
        return QStringLiteral("An unknown error occurred.");
    }
}

// A file that leads to a device, a pipe or a socket says so in the inspector's words; any other failure is
// one of reading.
QString failureMessage(const QString& fileName, const std::exception_ptr& error)
{
    // The specific type has to be caught first, or the general handler would word a refusal as a
    // reading failure.
    try {
        std::rethrow_exception(error);
    } catch (const FileChecksum::NotAFileError& refusal) {
        return refusal.description();
    } catch (...) {
        return ChecksumCommand::failureText(fileName, describe(error));
    }
}

} // namespace

// What a run hands back: the checksums of the files read, and the first file that could not be read.
struct PaneChecksumCommands::Outcome {
    // Holds the files hashed before any failure, in selection order. A null failure means that
    // every file was read; failedName has a meaning only beside a failure.
    QList<ChecksumCommand::Result> results;
    QString failedName;
    std::exception_ptr failure;
};

PaneChecksumCommands::PaneChecksumCommands(PaneCommandHost& host, QClipboard* clipboard, QObject* parent)
    : QObject(parent), m_host(host), m_clipboard(clipboard)
{}

PaneChecksumCommands::~PaneChecksumCommands()
{
    // The worker may still be reading when the pane goes. The status line is left alone here,
    // unlike in cancel().
    if (m_task)
        m_task->cancel();
}

QClipboard& PaneChecksumCommands::clipboard() const
{
    // The application's clipboard is asked for at each call, not stored, when none was given to
    // the constructor.
    return m_clipboard ? *m_clipboard : *QGuiApplication::clipboard();
}

bool PaneChecksumCommands::handles(const QString& id) const
{
    return id == PaneCommands::copyChecksum;
}

bool PaneChecksumCommands::isEnabled(const QString&) const
{
    // The id is ignored because handles() accepts just one.
    return !PaneMenuQueries::filesForChecksum(*m_host.provider(), m_host.selectedItems()).isEmpty();
}

void PaneChecksumCommands::perform(const Command& command)
{
    copyChecksum(command.tag);
}

QList<ContextMenuEntry> PaneChecksumCommands::contextMenuEntries() const
{
    if (PaneMenuQueries::filesForChecksum(*m_host.provider(), m_host.selectedItems()).isEmpty())
        return {};
    // The submenu is built from the selection at the time the function is called, so it can be
    // null even though the entry was offered. release() gives up ownership: whoever calls the
    // function must take over the menu.
    return {ContextMenuEntry::submenu(QStringLiteral("Copy Checksum"), [this] {
                return makeChecksumMenu().release();
            }).inGroup(ContextMenuGroups::copyChecksum, 10)};
}

std::unique_ptr<QMenu> PaneChecksumCommands::makeChecksumMenu() const
{
    if (PaneMenuQueries::filesForChecksum(*m_host.provider(), m_host.selectedItems()).isEmpty())
        return nullptr;
    auto menu = std::make_unique<QMenu>(QStringLiteral("Copy Checksum"));
    const auto& algorithms = FileChecksum::allCases();
    // The position in allCases() becomes the command's tag, and copyChecksum uses it as an index
    // into the same list. The third item, for example, carries tag 2 and starts algorithms.at(2).
    for (int index = 0; index < algorithms.size(); ++index)
        CommandRouter::shared().bind(menu->addAction(FileChecksum::title(algorithms.at(index))),
                                     PaneCommands::copyChecksum, {}, index);
    return menu;
}

void PaneChecksumCommands::copyChecksum(int algorithmIndex)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    const auto files = PaneMenuQueries::filesForChecksum(*m_host.provider(), m_host.selectedItems());
    const auto& algorithms = FileChecksum::allCases();
    // Checked again here because the tag comes from outside and the selection may have changed
    // since the menu was built. start() relies on a list that isn't empty, as it reads
    // files.first().
    if (files.isEmpty() || algorithmIndex < 0 || algorithmIndex >= algorithms.size())
        return;
    start(files, algorithms.at(algorithmIndex));
}

void PaneChecksumCommands::start(const QList<FileItem>& files, FileChecksum::Algorithm algorithm)
{
    // Cancelling only asks the old worker to stop. What it still sends is turned away by the new
    // generation number below.
    if (m_task)
        m_task->cancel();
    const quint64 generation = ++m_generation;
    const auto count = files.size();
    // Names the first file at once, before the worker has reported anything.
    m_host.showStatusText(ChecksumCommand::progressText(
        ChecksumCommand::workingText(algorithm, files.first().name, count), std::nullopt, std::nullopt));

    // Reports from the worker go to an object of this thread and find this object (or not) here.
    QObject* anchor = Jobs::Detail::threadAnchor();
    QPointer<PaneChecksumCommands> guard(this);
    // Called on the worker thread, so it only posts the text; guard, generation and task are
    // looked at on the main thread.
    auto show = [anchor, guard, generation](QString text) {
        Jobs::deliver(anchor, [guard, generation, text = std::move(text)] {
            // Three conditions: the object still exists, the report belongs to the current run,
            // and that run has not ended. If run 3 replaces run 2, a waiting report of run 2
            // carries 2, finds 3 and is dropped. Without the task check, a report arriving late
            // could overwrite the result message.
            if (guard && guard->m_generation == generation && guard->m_task)
                guard->m_host.showStatusText(text);
        });
    };
    // The provider is fetched here, on the main thread, and captured with copies of the files, so
    // the worker never touches m_host or the live selection.
    m_task = Jobs::runOnThread(
        this,
        [files, algorithm, count, show, provider = m_host.provider()] {
            Outcome outcome;
            for (const auto& file : files) {
                // Stands outside the try block, so a cancellation between two files leaves the job
                // directly and is not taken for a file's failure.
                checkCancelled();
                const QString working = ChecksumCommand::workingText(algorithm, file.name, count);
                show(ChecksumCommand::progressText(working, std::nullopt, std::nullopt));
                // Each file gets a fresh throttle. It is shared by pointer so that copies of the
                // progress callback keep one common state.
                auto throttle = std::make_shared<ProgressThrottle>(progressIntervalSeconds);
                // A link's own size is not that of the file it leads to: its progress shows the bytes alone.
                const auto size = file.isSymbolicLink ? std::nullopt : file.sizeInBytes;
                try {
                    const QString sum = FileChecksum::checksum(
                        algorithm, file.path, *provider, [throttle, show, working, size](qint64 bytesRead) {
                            if (throttle->shouldUpdate())
                                show(ChecksumCommand::progressText(working, bytesRead, size));
                        });
                    outcome.results.append({file.name, sum});
                } catch (...) {
                    const auto error = std::current_exception();
                    // A read interrupted by cancelling may fail with some other error, so the
                    // job's own state is asked too. Both cases are rethrown to end the job as
                    // cancelled rather than blame the file.
                    if (isCancellation(error) || isCurrentJobCancelled())
                        throw;
                    outcome.failedName = file.name;
                    outcome.failure = error;
                    // The first unreadable file ends the run; later files are not tried.
                    return outcome;
                }
            }
            return outcome;
        },
        [this, generation, algorithm](JobResult<Outcome>& result) {
            // A replaced or cancelled run must not touch the status line or m_task, which may
            // already belong to its successor.
            if (generation != m_generation || result.isCancelled())
                return;
            if (!result.hasValue()) {
                showChecksumStatus(describe(result.error()));
                return;
            }
            const Outcome& outcome = result.get();
            // Tested before finish(), so the checksums of a run that broke off never reach the
            // clipboard. If the second of three files fails, the first one's sum is discarded.
            if (outcome.failure) {
                showChecksumStatus(failureMessage(outcome.failedName, outcome.failure));
                return;
            }
            finish(outcome.results, algorithm);
        });
}

void PaneChecksumCommands::finish(const QList<ChecksumCommand::Result>& results,
                                  FileChecksum::Algorithm algorithm)
{
    // Read before anything is written, since writing would destroy the checksum to compare with.
    const QString onClipboard = clipboard().text();
    const auto clipboardChecksum = ChecksumCommand::comparisonChecksum(
        onClipboard.isEmpty() ? std::nullopt : std::optional<QString>(onClipboard), results.size(),
        algorithm);
    if (clipboardChecksum) {
        // Ends the run here because compare() does not pass through showChecksumStatus() on a
        // mismatch; otherwise isRunning() would stay true while the alert is open.
        m_task.reset();
        compare(results.first().first, algorithm, results.first().second, *clipboardChecksum);
        return;
    }
    clipboard().setMimeData(FilePasteboard::makeTextData(ChecksumCommand::clipboardText(results)));
    showChecksumStatus(ChecksumCommand::copiedText(algorithm, results));
}

void PaneChecksumCommands::compare(const QString& name, FileChecksum::Algorithm algorithm,
                                   const QString& fileChecksum, const QString& clipboardChecksum)
{
    // The comparison is case-sensitive, so both strings must already be in the same letter case.
    if (fileChecksum == clipboardChecksum) {
        showChecksumStatus(ChecksumCommand::matchText(name, algorithm));
        return;
    }
    // Removes the progress text, as the alert carries the result.
    m_host.updateStatusBar();
    const auto mismatch = ChecksumCommand::mismatch(name, algorithm, fileChecksum, clipboardChecksum);
    Sheets::Alert alert;
    alert.messageText = mismatch.message;
    alert.informativeText = mismatch.informativeText;
    alert.buttons = {QStringLiteral("OK"), ChecksumCommand::copyFileChecksumButtonTitle()};
    alert.style = Sheets::Alert::Style::warning;
    // Escape answers OK: only the button itself replaces the clipboard.
    alert.cancelButton = 0;
    // The answer may come after the pane is gone, hence the guard and the checksum captured by
    // value.
    QPointer<PaneChecksumCommands> guard(this);
    Sheets::showAlert(m_host.window(), alert, [guard, fileChecksum](int button) {
        // Buttons are numbered by their place in the list above: 0 is OK, 1 copies the file's
        // checksum.
        if (guard && button == 1)
            guard->clipboard().setText(fileChecksum);
    });
}

void PaneChecksumCommands::showChecksumStatus(const std::optional<QString>& message)
{
    // Cleared before the message is shown, so that waiting progress reports are ignored from here
    // on.
    m_task.reset();
    if (!message) {
        m_host.updateStatusBar();
        return;
    }
    m_host.showStatusText(*message);
    // The timer keeps the number of the run whose message it clears. If run 5 starts one second
    // after run 4's message, the timer finds 5 instead of 4 and leaves the new progress in place.
    QTimer::singleShot(messageMilliseconds, this, [this, generation = m_generation] {
        if (generation == m_generation && !m_task)
            m_host.updateStatusBar();
    });
}

bool PaneChecksumCommands::cancel()
{
    if (!m_task)
        return false;
    m_task->cancel();
    m_task.reset();
    // Makes a completion or report already on its way count as one of an earlier run.
    ++m_generation;
    m_host.updateStatusBar();
    return true;
}

} // namespace Pallesk
