/*
 * Loads a small text file into a view and writes the view's text back after a pause in typing.
 * Each edit restarts a timer, whose timeout leads to saveIfNeeded; that writes directly, or asks
 * first when the file's date is no longer the one remembered. m_savedText and
 * m_savedModificationDate describe the file as last read or written and must change together,
 * since every decision to save compares against them. Pending edits need saveIfNeeded before
 * releaseView, which drops the timer and the view.
 */
#include "TextFileEditor.h"

#include "LocalFileWriter.h"
#include "LocalPath.h"
#include "MakeProviderError.h"
#include "ProviderPath.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTextCursor>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk {

namespace {

// The name shown in messages.
QString displayName(const QString& path)
{
    return LocalPath::displayText(ProviderPath::lastComponent(path));
}

void defaultAsk(QWidget* window, const Sheets::Alert& alert, std::function<void(int)> done)
{
    if (window)
        Sheets::showAlert(window, alert, std::move(done));
    else
        Sheets::showApplicationAlert(alert.style, alert.messageText, alert.informativeText, alert.buttons,
                                     std::move(done));
}

} // namespace

TextFileEditor::LoadError::LoadError(Kind kind) : m_kind(kind) {}

QString TextFileEditor::LoadError::description() const
{
    switch (m_kind) {
    case Kind::tooLarge:
        return QStringLiteral("Only files up to 1 MB can be edited here.");
    case Kind::notUTF8:
        return QStringLiteral("This file isn\u2019t UTF-8 text, so it can\u2019t be edited here.");
    }
    return {};
}

TextFileEditor::Text TextFileEditor::readText(const QString& path)
{
    // By the path's bytes, so a name that is not UTF-8 opens the file it names; without waiting, so a
    // named pipe is refused instead of blocking.
    const int fd = ::open(LocalPath::toBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        throw posixProviderError(errno, path);
    struct stat status {};
    // Checks the opened descriptor rather than the path, so the file tested is the file read;
    // folders, pipes and devices end here.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw posixProviderError(EINVAL, path);
    }
    if (status.st_size > maximumBytes) {
        ::close(fd);
        throw LoadError(LoadError::Kind::tooLarge);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // From a successful open on, QFile owns the descriptor and closes it on every way out,
    // including the throws below.
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw posixProviderError(EIO, path);
    }
    // One byte more than allowed tells a file that grew since its size was read.
    const QByteArray bytes = file.read(maximumBytes + 1);
    if (bytes.size() > maximumBytes)
        throw LoadError(LoadError::Kind::tooLarge);
    // Stateless makes a multi-byte character cut off at the end of the file an error, instead of a
    // remainder kept for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw LoadError(LoadError::Kind::notUTF8);
    return Text{text, modificationDate(path)};
}

std::optional<QDateTime> TextFileEditor::modificationDate(const QString& path)
{
    struct stat status {};
    if (::stat(LocalPath::toBytes(path).constData(), &status) != 0)
        return std::nullopt;
    // Nanoseconds are cut to milliseconds, so 5 s and 123,456,789 ns become 5123. Dates are
    // compared only with others made here, so both sides lose the same digits.
    return QDateTime::fromMSecsSinceEpoch(
        qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000, Qt::UTC);
}

JobHandle TextFileEditor::load(const QString& path, QPlainTextEdit* view, Loaded done)
{
    // A load cancelled while it read sets up nothing: the view keeps what it shows.
    auto handle = std::make_shared<JobHandle>();
    *handle = Jobs::run(
        view, [path] { return readText(path); },
        [path, view, handle, done = std::move(done)](JobResult<Text>& result) {
            if (handle->isCancelled()) {
                done(nullptr, std::make_exception_ptr(CancellationError()));
                return;
            }
            if (!result.hasValue()) {
                done(nullptr, result.error());
                return;
            }
            done(std::unique_ptr<TextFileEditor>(new TextFileEditor(path, view, result.get())), nullptr);
        });
    return *handle;
}

TextFileEditor::TextFileEditor(QString path, QPlainTextEdit* view, Text text)
    : m_path(std::move(path)), m_view(view), m_originalText(text.text), m_savedText(text.text),
      m_savedModificationDate(text.modifiedAt)
{
    ask = defaultAsk;
    m_saveTimer.setSingleShot(true);
    connect(&m_saveTimer, &QTimer::timeout, this, &TextFileEditor::saveIfNeeded);
    // The text goes in before textChanged is connected, so loading doesn't count as an edit.
    setTextQuietly(text.text);
    view->setReadOnly(false);
    view->setUndoRedoEnabled(true);
    connect(view, &QPlainTextEdit::textChanged, this, &TextFileEditor::textDidChange);
}

TextFileEditor::~TextFileEditor() = default;

void TextFileEditor::setTextQuietly(const QString& text)
{
    m_isSettingText = true;
    m_view->setPlainText(text);
    m_isSettingText = false;
}

// The message is stored before the callback runs, so a listener can read it there. Leaving it out
// clears an earlier failure's message. The callback runs even when the state stays the same, as
// with each further keystroke.
void TextFileEditor::setState(State state, QString message)
{
    m_state = state;
    m_failureMessage = std::move(message);
    if (onStateChange)
        onStateChange(m_state);
}

void TextFileEditor::textDidChange()
{
    if (m_isSettingText)
        return;
    setState(State::edited);
    // Starting a running timer begins the delay anew: with 1000 ms, edits at 0, 400 and 800 ms
    // lead to one save at 1800 ms.
    m_saveTimer.start(saveDelayMilliseconds);
}

void TextFileEditor::saveIfNeeded()
{
    // Stopped first, because a direct call would otherwise be followed by the timer's own.
    m_saveTimer.stop();
    if (!m_view)
        return;
    const QString text = m_view->toPlainText();
    if (text != m_savedText) {
        if (changedOnDisk())
            confirmOverwrite(text);
        else
            write(text);
        return;
    }
    // Text typed and deleted again matches the file, so the state settles without a write; a
    // failed state is left alone.
    if (m_state == State::edited)
        setState(State::saved);
}

bool TextFileEditor::changedOnDisk() const
{
    // A missing file has no date, which differs from a remembered one, so a deleted file also
    // leads to the question.
    return modificationDate(m_path) != m_savedModificationDate;
}

void TextFileEditor::confirmOverwrite(const QString& text)
{
    Sheets::Alert alert;
    alert.style = Sheets::Alert::Style::warning;
    alert.messageText = QStringLiteral("\u201C%1\u201D was changed by another app.").arg(displayName(m_path));
    alert.informativeText = QStringLiteral("Saving your edits replaces those changes.");
    alert.buttons = {QStringLiteral("Save Anyway"), QStringLiteral("Keep Other Changes")};
    // A view that is itself the top-level window yields null, which the default ask answers with
    // an application alert.
    QWidget* window = m_view && m_view->window() != m_view ? m_view->window() : nullptr;
    // The answer may come after the editor is gone, hence the weak pointer. The text is captured,
    // so what gets written is what the question was about, even if the view has changed or been
    // released since.
    ask(window, alert, [self = QPointer<TextFileEditor>(this), text](int button) {
        if (!self)
            return;
        if (button == 0)
            self->write(text);
        else
            self->reloadFromDisk();
    });
}

void TextFileEditor::write(const QString& text)
{
    // A new file takes the old one's place only when whole, so a full disk leaves the old text intact; it
    // gets the old file's permissions. The path travels as its bytes.
    try {
        auto writer = LocalFileWriter::create(m_path);
        writer->write(text.toUtf8());
        writer->finish();
    } catch (const std::exception& error) {
        // m_savedText stays as it was, so hasUnsavedText remains true and the next saveIfNeeded
        // tries again.
        setState(State::failed, QStringLiteral("\u201C%1\u201D couldn\u2019t be saved. %2")
                                    .arg(displayName(m_path), errorDescription(error)));
        return;
    }
    m_savedText = text;
    // Read again after the write, or the editor's own save would look like another application's
    // change next time.
    m_savedModificationDate = modificationDate(m_path);
    setState(State::saved);
}

void TextFileEditor::reloadFromDisk()
{
    Text text;
    try {
        text = readText(m_path);
    } catch (...) {
        // The view and the remembered text are untouched on failure, so the user's edits stay on
        // screen.
        setState(State::failed, QStringLiteral("The file couldn\u2019t be read again."));
        return;
    }
    if (m_view) {
        setTextQuietly(text.text);
        m_view->document()->clearUndoRedoStacks();
    }
    // m_originalText isn't replaced, so a revert after this still goes back to the text first
    // loaded.
    m_savedText = text.text;
    m_savedModificationDate = text.modifiedAt;
    setState(State::unchanged);
}

void TextFileEditor::releaseView()
{
    m_saveTimer.stop();
    // Without the disconnect, typing in a view that now shows another file would restart this
    // editor's timer.
    if (m_view)
        m_view->disconnect(this);
    m_view = nullptr;
}

bool TextFileEditor::hasUnsavedText() const
{
    return m_view && m_view->toPlainText() != m_savedText;
}

void TextFileEditor::revertChanges()
{
    if (!m_view || m_view->toPlainText() == m_originalText)
        return;
    // Edits through a cursor because setPlainText would discard the undo history; the edit block
    // makes deletion and insertion one undo step. m_isSettingText is off, so the revert is saved
    // after the delay like typed text.
    QTextCursor cursor(m_view->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(m_originalText);
    cursor.endEditBlock();
}

} // namespace Pallesk
