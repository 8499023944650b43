#pragma once

#include "TransferJob.h"

#include <QList>
#include <QWidget>

#include <array>
#include <functional>
#include <iterator>
#include <memory>

class QFrame;
class QGridLayout;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace Pallesk {

class ElidingLabel;
class SpeedGraphView;
class TransferQueue;

// One job of the transfer details panel: status, title and state, where it copies from and to, progress
// with amounts and the remaining time, the current and peak speed over a graph of the last two minutes, up
// to six detail rows, and the buttons that act on the job through the queue. Keeps its job for life;
// update() fills it from the job's present state.
class TransferCardView : public QWidget {
    Q_OBJECT
public:
    enum class DetailRow { files, currentFile, scheduled, started, elapsed, averageSpeed };
    static constexpr DetailRow detailRows[] = {DetailRow::files,     DetailRow::currentFile,
                                               DetailRow::scheduled, DetailRow::started,
                                               DetailRow::elapsed,   DetailRow::averageSpeed};

    TransferCardView(TransferJobPtr job, TransferQueue& queue, QWidget* parent = nullptr);
    ~TransferCardView() override;

    // Set by the panel: called by Schedule with the job and the Schedule button.
    std::function<void(const TransferJobPtr& job, QWidget* anchor)> onSchedule;
    // Set by the panel: whether this is its last card.
    bool isLast = false;

    [[nodiscard]] const TransferJobPtr& job() const { return m_job; }
    void update();

    // The card's state line, by the job's state.
    [[nodiscard]] QString stateText() const;
    // The text of a detail row; none hides the row.
    [[nodiscard]] std::optional<QString> detailText(DetailRow row) const;

    void togglePause();
    void startNow();
    void schedule();
    void cancel();
    void showMoreMenu();
    // The more menu as it is built for each click: Move Up, Move Down, a separator, Remove Schedule.
    [[nodiscard]] std::unique_ptr<QMenu> makeMoreMenu();
    void moveEarlierInQueue();
    void moveLaterInQueue();
    void removeSchedule();

    [[nodiscard]] QLabel* statusImageView() const { return m_statusImageView; }
    [[nodiscard]] ElidingLabel* titleLabel() const { return m_titleLabel; }
    [[nodiscard]] ElidingLabel* stateLabel() const { return m_stateLabel; }
    [[nodiscard]] QWidget* locationGrid() const { return m_locationGrid; }
    [[nodiscard]] ElidingLabel* sourceValueLabel() const { return m_sourceValueLabel; }
    [[nodiscard]] ElidingLabel* destinationValueLabel() const { return m_destinationValueLabel; }
    [[nodiscard]] QProgressBar* progressIndicator() const { return m_progressIndicator; }
    [[nodiscard]] ElidingLabel* amountLabel() const { return m_amountLabel; }
    [[nodiscard]] ElidingLabel* remainingLabel() const { return m_remainingLabel; }
    [[nodiscard]] ElidingLabel* speedLabel() const { return m_speedLabel; }
    [[nodiscard]] SpeedGraphView* speedGraph() const { return m_speedGraph; }
    [[nodiscard]] QWidget* speedStack() const { return m_speedStack; }
    [[nodiscard]] QWidget* detailsGrid() const { return m_detailsGrid; }
    [[nodiscard]] ElidingLabel* detailValueLabel(DetailRow row) const
    {
        return m_detailValueLabels[int(row)];
    }
    [[nodiscard]] QPushButton* pauseButton() const { return m_pauseButton; }
    [[nodiscard]] QPushButton* startNowButton() const { return m_startNowButton; }
    [[nodiscard]] QPushButton* scheduleButton() const { return m_scheduleButton; }
    [[nodiscard]] QPushButton* cancelButton() const { return m_cancelButton; }
    [[nodiscard]] QToolButton* moreButton() const { return m_moreButton; }
    [[nodiscard]] QFrame* separator() const { return m_separator; }

private:
    void buildLayout();
    QWidget* makeHeader();
    QWidget* makeLocationGrid();
    QWidget* makeProgressGroup();
    QWidget* makeSpeedStack();
    QWidget* makeDetailsGrid();
    QWidget* makeButtonRow();
    void alignLabelColumns();
    void updateProgress();
    void updateSpeed();
    void updateDetails();
    void updateButtons();
    [[nodiscard]] QDateTime now() const;

    TransferJobPtr m_job;
    TransferQueue& m_queue;
    QLabel* m_statusImageView;
    ElidingLabel* m_titleLabel;
    ElidingLabel* m_stateLabel;
    QWidget* m_locationGrid = nullptr;
    QProgressBar* m_progressIndicator;
    ElidingLabel* m_amountLabel;
    ElidingLabel* m_remainingLabel;
    ElidingLabel* m_speedLabel;
    SpeedGraphView* m_speedGraph;
    QWidget* m_speedStack = nullptr;
    QWidget* m_detailsGrid = nullptr;
    QWidget* m_buttonRow = nullptr;
    QPushButton* m_pauseButton;
    QPushButton* m_startNowButton;
    QPushButton* m_scheduleButton;
    QPushButton* m_cancelButton;
    QToolButton* m_moreButton;
    QFrame* m_separator;
    ElidingLabel* m_sourceValueLabel;
    ElidingLabel* m_destinationValueLabel;
    std::array<ElidingLabel*, std::size(detailRows)> m_detailValueLabels{};
    std::array<QLabel*, std::size(detailRows)> m_detailCaptions{};
    QList<QLabel*> m_captions;
    QLabel* m_sourceCaption = nullptr;
    TransferStatusSymbol m_statusSymbol;
};

} // namespace Pallesk
