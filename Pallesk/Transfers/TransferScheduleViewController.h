#pragma once

#include "TransferJob.h"

#include <QDateTime>
#include <QFrame>
#include <QTimeZone>

class QDateTimeEdit;
class QLabel;
class QPushButton;

namespace Pallesk {

class TransferQueue;

// The popover that sets when a job starts or continues: a date and time field, a Tonight at 2:00 AM
// shortcut, Cancel and Schedule. Scheduling goes through the queue (a running job pauses now and continues
// at the date). Its title and first date are fixed when it opens; it closes on Schedule, Cancel, Escape or a
// click elsewhere and is deleted when it closes.
class TransferScheduleViewController : public QFrame {
    Q_OBJECT
public:
    TransferScheduleViewController(TransferJobPtr job, TransferQueue& queue, QWidget* parent = nullptr);

    // The next full hour after now: 14:37 gives 15:00, 15:00 gives 16:00.
    [[nodiscard]] static QDateTime defaultStartDate(const QDateTime& now,
                                                    const QTimeZone& zone = QTimeZone::systemTimeZone());
    // The first 02:00 after now in zone (only a first occurrence counts where 02:00 comes twice); on a day
    // without 02:00 the first time after the gap.
    [[nodiscard]] static QDateTime tonightStartDate(const QDateTime& now,
                                                    const QTimeZone& zone = QTimeZone::systemTimeZone());

    // Shows the popover below anchor.
    void popUp(QWidget* anchor);

    void chooseTonight();
    void schedule();
    void dismiss();

    [[nodiscard]] QLabel* titleLabel() const { return m_titleLabel; }
    [[nodiscard]] QDateTimeEdit* datePicker() const { return m_datePicker; }
    [[nodiscard]] QPushButton* tonightButton() const { return m_tonightButton; }
    [[nodiscard]] QPushButton* cancelButton() const { return m_cancelButton; }
    [[nodiscard]] QPushButton* scheduleButton() const { return m_scheduleButton; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLayout();
    [[nodiscard]] QDateTime now() const;

    TransferJobPtr m_job;
    TransferQueue& m_queue;
    QLabel* m_titleLabel;
    QDateTimeEdit* m_datePicker;
    QPushButton* m_tonightButton;
    QPushButton* m_cancelButton;
    QPushButton* m_scheduleButton;
};

} // namespace Pallesk
