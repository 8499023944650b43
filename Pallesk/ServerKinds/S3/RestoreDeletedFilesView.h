#pragma once

#include "RestoreDeletedFilesModel.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace Pallesk {

// The Restore Deleted Files sheet over its model: a header naming the folder, then by phase a spinner, the
// table of deleted items (multiple selection, bound to the model's selected paths) or a status with its
// symbol, and a button bar. Cancel and Done call onClose; Restore calls the model. Escape closes it while
// loading or choosing; Return presses Restore or Done. Main thread only.
class RestoreDeletedFilesView : public QDialog {
    Q_OBJECT
public:
    RestoreDeletedFilesView(RestoreDeletedFilesModel* model, std::function<void()> onClose,
                            QWidget* parent = nullptr);

    // The formatted cells of one row: name, deletion date ("—" without one) and size ("—" without one).
    [[nodiscard]] static QStringList rowTexts(const S3DeletedItem& item);

    // Parts for tests.
    [[nodiscard]] QTreeWidget* table() const { return m_table; }
    [[nodiscard]] QLabel* summaryLabel() const { return m_summary; }
    [[nodiscard]] QLabel* statusTitleLabel() const { return m_statusTitle; }
    [[nodiscard]] QLabel* statusMessageLabel() const { return m_statusMessage; }
    [[nodiscard]] QPushButton* restoreButton() const { return m_restore; }
    [[nodiscard]] QPushButton* cancelButton() const { return m_cancel; }
    [[nodiscard]] QPushButton* doneButton() const { return m_done; }
    [[nodiscard]] QWidget* restoringIndicator() const { return m_restoring; }
    [[nodiscard]] QWidget* loadingPage() const { return m_loadingPage; }

    void reject() override;

private:
    void update();
    void fillTable();
    void showStatus(const QString& symbol, const QColor& color, const QString& title, const QString& message);

    RestoreDeletedFilesModel* m_model;
    std::function<void()> m_onClose;
    QStackedWidget* m_content = nullptr;
    QWidget* m_loadingPage = nullptr;
    QTreeWidget* m_table = nullptr;
    QWidget* m_statusPage = nullptr;
    QLabel* m_statusSymbol = nullptr;
    QLabel* m_statusTitle = nullptr;
    QLabel* m_statusMessage = nullptr;
    QLabel* m_summary = nullptr;
    QWidget* m_restoring = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_done = nullptr;
    bool m_updatingSelection = false;
};

} // namespace Pallesk
