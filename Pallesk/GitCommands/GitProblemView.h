#pragma once

#include "GitProblemReport.h"

#include <QDialog>

#include <functional>

class QPlainTextEdit;
class QTreeWidget;
class QVBoxLayout;

namespace Pallesk {

// The sheet of one problem report: the title and explanation under a warning tile, the files with their
// badges and problems (double-click or "Show in Pallesk" shows one in the pane), git's message behind a
// disclosure, and "Open in Terminal", the report's action and OK. The view never closes itself: OK and
// Escape call Callbacks::dismiss, and the host closes it. Main thread only.
class GitProblemView : public QDialog {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const QString& relativePath)> showFile;
        std::function<void()> openInTerminal;
        std::function<void()> dismiss;
    };

    GitProblemView(GitProblemReport report, Callbacks callbacks, QWidget* parent = nullptr);

    [[nodiscard]] const GitProblemReport& report() const { return m_report; }
    // The table's height for a number of files: 28 points a row for 3 to 8 rows, and 44 more.
    [[nodiscard]] static int tableHeight(int fileCount);
    // Null without files.
    [[nodiscard]] QTreeWidget* fileTable() const { return m_files; }
    // Null without git's message.
    [[nodiscard]] QPlainTextEdit* gitMessageView() const { return m_gitMessage; }

    // Escape asks the host to dismiss.
    void reject() override;

private:
    void addFileTable(QVBoxLayout* layout);
    void addGitMessage(QVBoxLayout* layout);
    void addButtons(QVBoxLayout* layout);
    void showFirstOf(const QStringList& relativePaths);

    GitProblemReport m_report;
    Callbacks m_callbacks;
    QTreeWidget* m_files = nullptr;
    QPlainTextEdit* m_gitMessage = nullptr;
};

} // namespace Pallesk
