#pragma once

#include "TransferJob.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QToolButton;

namespace Pallesk {

class ElidingLabel;
class TransferQueue;

// One row of the transfers list: the job's status symbol, title, progress bar and state text, with a pause
// (or resume) and a cancel button beside the bar and the state text (never beside the title, which keeps the
// row's whole width). Keeps its job for life; update() fills it from the job's present state.
class TransferRowView : public QWidget {
    Q_OBJECT
public:
    TransferRowView(TransferJobPtr job, TransferQueue& queue, QWidget* parent = nullptr);

    [[nodiscard]] const TransferJobPtr& job() const { return m_job; }
    void update();

    void togglePause();
    void cancel();

    [[nodiscard]] QLabel* statusImageView() const { return m_statusImageView; }
    [[nodiscard]] ElidingLabel* titleLabel() const { return m_titleLabel; }
    [[nodiscard]] QProgressBar* progressIndicator() const { return m_progressIndicator; }
    [[nodiscard]] ElidingLabel* detailLabel() const { return m_detailLabel; }
    [[nodiscard]] QToolButton* pauseButton() const { return m_pauseButton; }
    [[nodiscard]] QToolButton* cancelButton() const { return m_cancelButton; }

private:
    void buildLayout();

    TransferJobPtr m_job;
    TransferQueue& m_queue;
    QLabel* m_statusImageView;
    ElidingLabel* m_titleLabel;
    QProgressBar* m_progressIndicator;
    ElidingLabel* m_detailLabel;
    QToolButton* m_pauseButton;
    QToolButton* m_cancelButton;
    QString m_pauseSymbol;
    TransferStatusSymbol m_statusSymbol;
};

} // namespace Pallesk
