#pragma once

#include "TransferJob.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace Pallesk {

class FlippedStackView;
class TransferQueue;
class TransferRowView;

// The compact transfers list of the toolbar's popover: a row per job of the queue (kept per job, in the
// order the jobs first appeared), a header with Clear, History and Show Details, and an empty state. It
// follows the queue's change notification, also while hidden, and sizes itself to its content: the list
// grows with its rows up to maximumListHeight and scrolls beyond.
class TransfersViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 340;
    static constexpr int contentWidth = 308;
    static constexpr int maximumListHeight = 360;
    // The command that opens the window of ended transfers; the application answers it.
    static inline const QString showTransferHistoryCommand = QStringLiteral("showTransferHistory");

    explicit TransfersViewController(TransferQueue& queue, QWidget* parent = nullptr);
    explicit TransfersViewController(QWidget* parent = nullptr);

    // Set by the popover's owner; called by Show Details.
    std::function<void()> onShowDetails;

    void reloadRows();
    [[nodiscard]] TransferRowView* rowView(const TransferJobPtr& job);

    void clearFinished();
    void showHistory();
    void showDetails();

    [[nodiscard]] QPushButton* clearButton() const { return m_clearButton; }
    [[nodiscard]] QPushButton* historyButton() const { return m_historyButton; }
    [[nodiscard]] QPushButton* showDetailsButton() const { return m_showDetailsButton; }
    [[nodiscard]] QScrollArea* listScrollView() const { return m_listScrollView; }
    [[nodiscard]] QWidget* emptyStateView() const { return m_emptyStateView; }
    [[nodiscard]] FlippedStackView* rowsStack() const { return m_rowsStack; }
    // The rows in the order shown.
    [[nodiscard]] QList<TransferRowView*> rows() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    [[nodiscard]] QWidget* makeEmptyStateView();
    void updateHistoryButton();

    TransferQueue& m_queue;
    QPushButton* m_clearButton;
    QPushButton* m_showDetailsButton;
    QPushButton* m_historyButton;
    FlippedStackView* m_rowsStack;
    QScrollArea* m_listScrollView;
    QWidget* m_emptyStateView;
    QHash<const TransferJob*, TransferRowView*> m_rowsByJob;
};

} // namespace Pallesk
