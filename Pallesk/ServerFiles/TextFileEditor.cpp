#include "TextFileEditor.h"

#include "MakeProviderError.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextCursor>

#include <cerrno>

namespace Pallesk {

namespace {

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
    const QFileInfo info(path);
    if (!info.exists())
        throw posixProviderError(ENOENT, path);
    if (info.size() > maximumBytes)
        throw LoadError(LoadError::Kind::tooLarge);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw posixProviderError(file.error() == QFileDevice::PermissionsError ? EACCES : EIO, path);
    // One byte more than allowed tells a file that grew since its size was read.
    const QByteArray bytes = file.read(maximumBytes + 1);
    if (bytes.size() > maximumBytes)
        throw LoadError(LoadError::Kind::tooLarge);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw LoadError(LoadError::Kind::notUTF8);
    return Text{text, modificationDate(path)};
}

std::optional<QDateTime> TextFileEditor::modificationDate(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    return info.lastModified().toUTC();
}

JobHandle TextFileEditor::load(const QString& path, QPlainTextEdit* view, Loaded done)
{
    return Jobs::run(
        view, [path] { return readText(path); },
        [path, view, done = std::move(done)](JobResult<Text>& result) {
            if (!result.hasValue()) {
                done(nullptr, result.error());
                return;
            }
            done(std::unique_ptr<TextFileEditor>(new TextFileEditor(path, view, result.get())), nullptr);
        });
}

TextFileEditor::TextFileEditor(QString path, QPlainTextEdit* view, Text text)
    : m_path(std::move(path)), m_view(view), m_originalText(text.text), m_savedText(text.text),
      m_savedModificationDate(text.modifiedAt)
{
    ask = defaultAsk;
    m_saveTimer.setSingleShot(true);
    connect(&m_saveTimer, &QTimer::timeout, this, &TextFileEditor::saveIfNeeded);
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
    m_saveTimer.start(saveDelayMilliseconds);
}

void TextFileEditor::saveIfNeeded()
{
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
    if (m_state == State::edited)
        setState(State::saved);
}

bool TextFileEditor::changedOnDisk() const
{
    return modificationDate(m_path) != m_savedModificationDate;
}

void TextFileEditor::confirmOverwrite(const QString& text)
{
    Sheets::Alert alert;
    alert.style = Sheets::Alert::Style::warning;
    alert.messageText =
        QStringLiteral("\u201C%1\u201D was changed by another app.").arg(QFileInfo(m_path).fileName());
    alert.informativeText = QStringLiteral("Saving your edits replaces those changes.");
    alert.buttons = {QStringLiteral("Save Anyway"), QStringLiteral("Keep Other Changes")};
    QWidget* window = m_view && m_view->window() != m_view ? m_view->window() : nullptr;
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
    // A new file takes the old one's place only when whole, so a full disk leaves the old text intact;
    // QSaveFile gives it the old file's permissions.
    QSaveFile file(m_path);
    const QByteArray bytes = text.toUtf8();
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        const QString reason = file.errorString();
        file.cancelWriting();
        setState(State::failed, QStringLiteral("\u201C%1\u201D couldn\u2019t be saved. %2")
                                    .arg(QFileInfo(m_path).fileName(), reason));
        return;
    }
    m_savedText = text;
    m_savedModificationDate = modificationDate(m_path);
    setState(State::saved);
}

void TextFileEditor::reloadFromDisk()
{
    Text text;
    try {
        text = readText(m_path);
    } catch (...) {
        setState(State::failed, QStringLiteral("The file couldn\u2019t be read again."));
        return;
    }
    setTextQuietly(text.text);
    m_view->document()->clearUndoRedoStacks();
    m_savedText = text.text;
    m_savedModificationDate = text.modifiedAt;
    setState(State::unchanged);
}

void TextFileEditor::revertChanges()
{
    if (!m_view || m_view->toPlainText() == m_originalText)
        return;
    QTextCursor cursor(m_view->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(m_originalText);
    cursor.endEditBlock();
}

} // namespace Pallesk
