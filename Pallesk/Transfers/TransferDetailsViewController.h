#pragma once

#include "TransferJob.h"
#include "TransferScheduleViewController.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

namespace Pallesk {

class ElidingLabel;
class FlippedStackView;
class TransferCardView;
class TransferQueue;

// The transfers page of the inspector panel: the whole queue as a scrolling stack of cards in queue order,
// under the title "Transfers", a one-line summary and Clear; an explanation while the queue is empty. It
// follows the queue's change notification also while hidden, and opens the schedule popover for a card.
class TransferDetailsViewController : public QWidget {
    Q_OBJECT
public:
    explicit TransferDetailsViewController(TransferQueue& queue, QWidget* parent = nullptr);
    explicit TransferDetailsViewController(QWidget* parent = nullptr);
    ~TransferDetailsViewController() override;

    void reloadCards();
    [[nodiscard]] TransferCardView* cardView(const TransferJobPtr& job);
    // "2 running · 1 scheduled · 3 done", or "Nothing to transfer".
    [[nodiscard]] static QString summaryText(const QList<TransferJobPtr>& jobs);
    // Shows the schedule popover for job below anchor (the card's Schedule button).
    void presentSchedulePopover(const TransferJobPtr& job, QWidget* anchor);
    void clearFinished();

    [[nodiscard]] QLabel* titleLabel() const { return m_titleLabel; }
    [[nodiscard]] ElidingLabel* summaryLabel() const { return m_summaryLabel; }
    [[nodiscard]] QPushButton* clearButton() const { return m_clearButton; }
    [[nodiscard]] QScrollArea* scrollView() const { return m_scrollView; }
    [[nodiscard]] QLabel* emptyLabel() const { return m_emptyLabel; }
    // The cards in the order shown.
    [[nodiscard]] QList<TransferCardView*> cards() const;
    // The schedule popover while one is open.
    [[nodiscard]] TransferScheduleViewController* schedulePopover() const { return m_schedulePopover; }

private:
    void buildLayout();

    TransferQueue& m_queue;
    QLabel* m_titleLabel;
    ElidingLabel* m_summaryLabel;
    QPushButton* m_clearButton;
    FlippedStackView* m_cardsStack;
    QScrollArea* m_scrollView;
    QLabel* m_emptyLabel;
    QHash<const TransferJob*, TransferCardView*> m_cardsByJob;
    QPointer<TransferScheduleViewController> m_schedulePopover;
};

} // namespace Pallesk
