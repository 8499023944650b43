// The preview bar and the in-place editing of small text files.
#include "InspectorViewController.h"

#include "InspectorPreviewBar.h"
#include "Sheets.h"
#include "TextFileEditor.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

namespace Pallesk {

void InspectorViewController::preparePreviewBar(const FileItem& item)
{
    if (item.isFolder())
        return;
    // The bar's other actions work from this copy: changing the mode and starting an edit both do
    // nothing while it is empty.
    m_previewedFile = item;
    // The second argument says that the file is too large to edit. A size of exactly the maximum
    // still passes, and an unknown size does not count as too large.
    m_previewBar->showForFile(m_types.isPlainText(item),
                              item.sizeInBytes && *item.sizeInBytes > TextFileEditor::maximumBytes);
}

void InspectorViewController::previewModeDidChange()
{
    if (!m_previewedFile)
        return;
    m_hexItem.reset();
    // Copied before the member is reset, since a reference into it would be left without its
    // object when the preview starts.
    const FileItem file = *m_previewedFile;
    m_previewedFile.reset();
    showPreview(file, true);
}

void InspectorViewController::startEditing()
{
    // One edit at a time: an open editor or a load still running makes a second request do
    // nothing.
    if (!m_previewedFile || m_textFileEditor || m_editLoad)
        return;
    // The text view now belongs to the edit. Cancelling stops the preview job, and the raised
    // number also turns away a result that was already on its way when it was cancelled.
    ++m_previewGeneration;
    if (m_previewJob)
        m_previewJob->cancel();
    m_previewJob.reset();
    const QString path = m_previewedFile->path;
    const QPointer<InspectorViewController> self(this);
    m_editLoad = TextFileEditor::load(
        path, m_textView, [self, path](std::unique_ptr<TextFileEditor> editor, std::exception_ptr error) {
            if (!self)
                return;
            // Cleared before anything else, so that a failed load does not block the next try at
            // the guard above.
            self->m_editLoad.reset();
            if (!editor) {
                if (!isCancellation(error))
                    self->m_previewBar->showError(errorDescription(error));
                return;
            }
            // Another file was chosen while this one loaded. The editor already has the text view,
            // so it is closed in the regular way, which lets go of the view.
            if (!self->m_previewedFile || self->m_previewedFile->path != path) {
                self->closeEditor(std::move(editor));
                return;
            }
            auto* raw = editor.get();
            self->m_textFileEditor = std::move(editor);
            self->m_previewBar->setEditing(true);
            // The callback is stored in the editor itself, so it holds only weak pointers to the
            // editor and the controller and tests both.
            const QPointer<TextFileEditor> weakEditor(raw);
            raw->onStateChange = [self, weakEditor](TextFileEditor::State state) {
                if (!self)
                    return;
                // Compares the texts, not whether anything was typed: a change that is typed and
                // then undone leaves nothing to revert.
                const bool canRevert = weakEditor && weakEditor->textView() &&
                                       weakEditor->textView()->toPlainText() != weakEditor->originalText();
                self->m_previewBar->showStatus(state, weakEditor ? weakEditor->failureMessage() : QString(),
                                               canRevert);
            };
            QTextCursor cursor = self->m_textView->textCursor();
            cursor.movePosition(QTextCursor::Start);
            self->m_textView->setTextCursor(cursor);
            self->m_textView->verticalScrollBar()->setValue(0);
            // Focus is taken only in a window that is on screen.
            if (self->m_textView->window()->isVisible())
                self->m_textView->setFocus();
            emit self->contentDidChange();
        });
}

bool InspectorViewController::closeEditor(std::unique_ptr<TextFileEditor> editor)
{
    // The steps depend on their order: the callback goes first, so that the save below no longer
    // writes to the bar, and the state is read only after the save has been tried.
    editor->onStateChange = nullptr;
    editor->saveIfNeeded();
    if (auto* view = editor->textView())
        view->setReadOnly(true);
    // The view shows other files from now on; none of that reaches this file.
    editor->releaseView();
    const auto tellFailure = [this](const TextFileEditor& failed) {
        // The bar that showed the edit's state goes back to previewing: the failure is said here.
        Sheets::Alert alert;
        alert.style = Sheets::Alert::Style::warning;
        alert.messageText = failed.failureMessage();
        Sheets::showAlert(window(), alert);
    };
    // True tells the caller that the view holds text which the file does not, so the file has to
    // be previewed again.
    if (editor->state() == TextFileEditor::State::failed) {
        tellFailure(*editor);
        return true;
    }
    if (editor->state() == TextFileEditor::State::edited) {
        // The file changed on disk and the user is asked what to keep: the editor lives until answered.
        // Unless the edits were then saved, the view holds text the file does not.
        auto* waiting = editor.release();
        // Ownership passes from the unique pointer to the controller as Qt parent, so the editor
        // is deleted with the controller if no answer ever comes.
        waiting->setParent(this);
        const QPointer<InspectorViewController> self(this);
        waiting->onStateChange = [self, waiting, tellFailure](TextFileEditor::State state) {
            // Still unanswered; the editor goes on waiting.
            if (state == TextFileEditor::State::edited)
                return;
            // Deferred, because this callback is called by the editor itself, and its message and
            // path are still read below.
            waiting->deleteLater();
            if (!self || state == TextFileEditor::State::saved)
                return;
            if (state == TextFileEditor::State::failed)
                tellFailure(*waiting);
            self->showPreviewedFileAgain(waiting->path());
        };
    }
    return false;
}

void InspectorViewController::showPreviewedFileAgain(const QString& path)
{
    // Previews again only if the same file is still chosen and no new edit has begun, so a late
    // answer does not disturb what the user has moved on to.
    if (m_textFileEditor || m_editLoad || !m_previewedFile || m_previewedFile->path != path)
        return;
    const FileItem file = *m_previewedFile;
    showPreview(file, true);
}

void InspectorViewController::finishEditing()
{
    // Read first, since ending the edit gives the editor away and the path with it.
    const QString path = m_textFileEditor ? m_textFileEditor->path() : QString();
    if (endEditing())
        showPreviewedFileAgain(path);
}

void InspectorViewController::endTextEditing()
{
    (void)endEditing();
}

bool InspectorViewController::endEditing()
{
    if (m_editLoad) {
        // A load still on its way is dropped: nothing of it is written.
        m_editLoad->cancel();
        m_editLoad.reset();
    }
    // With no editor open there is nothing unsaved, also when only a load was dropped.
    if (!m_textFileEditor)
        return false;
    // Asked before the editor is closed, while the view is still in the state the user left it in.
    const bool hadFocus = m_textView->hasFocus();
    // The move leaves the member empty, which lets the file be previewed again and a new edit be
    // started.
    const bool leftUnsaved = closeEditor(std::move(m_textFileEditor));
    m_previewBar->setEditing(false);
    if (hadFocus)
        m_textView->clearFocus();
    return leftUnsaved;
}

} // namespace Pallesk
