#pragma once

#include "Error.h"
#include "Jobs.h"
#include "Sheets.h"

#include <QDateTime>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace Pallesk {

// An editor of one small UTF-8 text file of this computer in a text view, saving as the user types: one
// second after the last edit the text is written atomically (a new file renamed over the old one, its mode
// kept), after asking when another application changed the file meanwhile. Revert puts back the text first
// loaded, as one undoable change. The inspector embeds it for its text preview. Paths are read and written by
// their bytes, so names that are not UTF-8 are edited in place. Main thread only, except the reading of
// load().
class TextFileEditor : public QObject {
    Q_OBJECT
public:
    enum class State { unchanged, edited, saved, failed };
    static constexpr qint64 maximumBytes = 1'048'576;

    class LoadError : public Error {
    public:
        enum class Kind { tooLarge, notUTF8 };
        explicit LoadError(Kind kind);
        [[nodiscard]] Kind kind() const { return m_kind; }
        [[nodiscard]] QString description() const override;

    private:
        Kind m_kind;
    };

    using Loaded = std::function<void(std::unique_ptr<TextFileEditor> editor, std::exception_ptr error)>;
    // Reads the file off the main thread, then sets up the editor over view (editable, undo on) and hands it
    // to done on the main thread; errors: LoadError or the file system's. Dropped when view goes first.
    static JobHandle load(const QString& path, QPlainTextEdit* view, Loaded done);

    ~TextFileEditor() override;

    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] State state() const { return m_state; }
    // The message of the failed state.
    [[nodiscard]] const QString& failureMessage() const { return m_failureMessage; }
    [[nodiscard]] const QString& originalText() const { return m_originalText; }
    [[nodiscard]] QPlainTextEdit* textView() const { return m_view; }

    // Called after every change of the state.
    std::function<void(State state)> onStateChange;
    // Asks a question (a sheet on window, else an application alert); set for scripted answers.
    std::function<void(QWidget* window, const Sheets::Alert& alert, std::function<void(int)> done)> ask;
    // The delay after the last edit before the text is saved.
    int saveDelayMilliseconds = 1000;

    void revertChanges();
    // Saves now when the text differs from what is on disk; the embedder calls it when editing ends.
    void saveIfNeeded();
    // Lets go of the text view (the embedder shows other files in it from now on); a save that waits for the
    // user's answer still writes the text it was asked about.
    void releaseView();
    // Whether the view's text is not yet on disk (a save waits, failed, or waits for the user's answer).
    [[nodiscard]] bool hasUnsavedText() const;

private:
    struct Text {
        QString text;
        std::optional<QDateTime> modifiedAt;
    };
    TextFileEditor(QString path, QPlainTextEdit* view, Text text);
    [[nodiscard]] static Text readText(const QString& path);
    [[nodiscard]] static std::optional<QDateTime> modificationDate(const QString& path);
    [[nodiscard]] bool changedOnDisk() const;
    void textDidChange();
    void confirmOverwrite(const QString& text);
    void write(const QString& text);
    void reloadFromDisk();
    void setState(State state, QString message = {});
    void setTextQuietly(const QString& text);

    QString m_path;
    QPointer<QPlainTextEdit> m_view;
    QString m_originalText;
    QString m_savedText;
    std::optional<QDateTime> m_savedModificationDate;
    State m_state = State::unchanged;
    QString m_failureMessage;
    QTimer m_saveTimer;
    bool m_isSettingText = false;
};

} // namespace Pallesk
