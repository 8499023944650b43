#pragma once

#include "Responder.h"
#include "TransferHistoryTableModel.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QUndoStack>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace Pallesk {

class Defaults;
class HistoryTableView;
class TransferHistory;

// The one window of the ended transfers the history keeps: search, sort by four columns, copy rows as text,
// delete rows and clear the history (both undoable in the window's own undo stack), and open a transfer's
// local destination folder in a new tab of the frontmost main window. It follows the history through
// "Pallesk.TransferHistoryDidChange" from its creation on, also while it is hidden; closing it only hides
// it. Its frame and columns are kept under the autosave name "TransferHistory". Main thread only.
class TransferHistoryWindowController : public QWidget, public Responder {
    Q_OBJECT
public:
    struct Services {
        // The history shown; the shared one when null.
        TransferHistory* history = nullptr;
        // Where the frame and columns are kept; the standard settings when null.
        Defaults* defaults = nullptr;
        // The moment "Today" and "Yesterday" of the Ended column count from.
        std::function<QDateTime()> now;
        // Opens a local folder in a new tab of the frontmost main window; the installed opener when empty.
        std::function<void(const QString& folderPath)> openFolder;
        // The system beep.
        std::function<void()> beep;
    };

    static inline const QString autosaveName = QStringLiteral("TransferHistory");

    // The shared window, created on first use; sharedIfExists() never creates it.
    static TransferHistoryWindowController& shared();
    static TransferHistoryWindowController* sharedIfExists();
    // How "Show in Pallesk" opens a folder (the application installs it, since the main windows lie above).
    static void setFolderOpener(std::function<void(const QString& folderPath)> opener);

    TransferHistoryWindowController();
    explicit TransferHistoryWindowController(Services services, QWidget* parent = nullptr);
    ~TransferHistoryWindowController() override;

    // Shows the window and brings it to the front as the active window.
    void showWindow();

    // The records an action works on: the clicked row alone when it is not part of the selection, else the
    // selected rows, in row order.
    [[nodiscard]] QList<TransferRecord> targetRecords() const;
    void reloadRecords();
    void deleteSelectedRecords();
    void clearHistory();
    // Copies the target records as text: per record the seven texts in the original column order, empty
    // ones dropped, joined with tabs; one line per record.
    void copy();
    // Opens the first target record's destination folder, or beeps when it has none that exists here.
    void showInPallesk();
    // The first target record's local destination when it exists as a folder.
    [[nodiscard]] std::optional<QString> existingFolder(const QList<TransferRecord>& targets) const;

    [[nodiscard]] HistoryTableView* tableView() const { return m_tableView; }
    [[nodiscard]] QLineEdit* searchField() const { return m_searchField; }
    [[nodiscard]] QLabel* countLabel() const { return m_countLabel; }
    [[nodiscard]] QPushButton* clearButton() const { return m_clearButton; }
    [[nodiscard]] QLabel* emptyStateLabel() const { return m_emptyStateLabel; }
    [[nodiscard]] QMenu* contextMenu() const { return m_contextMenu; }
    [[nodiscard]] TransferHistoryTableModel& model() { return m_model; }
    [[nodiscard]] QUndoStack& undoStack() { return m_undoStack; }

    [[nodiscard]] bool respondsToCommand(const QString& id) const override;
    void performCommand(const Command& command) override;
    bool validateCommand(CommandItem& item) override;

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildInterface();
    void buildTable();
    void buildContextMenu();
    void restoreFrameAndColumns();
    void saveFrameAndColumns();
    void sortIndicatorChanged(int section, Qt::SortOrder order);
    // Notes the selected records, applies a change of the search or the sort, reloads the history's records,
    // and selects the noted ones again.
    void reload(const std::function<void()>& changeOrder);
    void selectRecords(const QSet<QUuid>& ids);
    void updateFooter();
    // Puts removed records back among the history's current ones (records of jobs that ended since stay).
    void registerRestore(const QList<TransferRecord>& removed, const QString& actionName);
    [[nodiscard]] TransferHistory& history() const;

    Services m_services;
    TransferHistoryTableModel m_model;
    HistoryTableView* m_tableView = nullptr;
    QLineEdit* m_searchField = nullptr;
    QLabel* m_countLabel = nullptr;
    QPushButton* m_clearButton = nullptr;
    QLabel* m_emptyStateLabel = nullptr;
    QMenu* m_contextMenu = nullptr;
    QUndoStack m_undoStack;
    QTimer m_saving;
    bool m_isRestoring = false;
    bool m_hasBeenShown = false;
    int m_shownSortSection = -1;
};

} // namespace Pallesk
