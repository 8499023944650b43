#include "TransferScheduleViewController.h"

#include "TransferQueue.h"
#include "TransferViewStyle.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <set>

namespace Pallesk {

namespace Style = TransferViewStyle;
using Kind = TransferJob::State::Kind;

namespace {

const QTime tonightTime(2, 0);

// The wall-clock reading of a moment in zone, as a plain date and time (in UTC only to compare them).
QDateTime wallClock(const QDateTime& moment, const QTimeZone& zone)
{
    const QDateTime local = moment.toTimeZone(zone);
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

// The first moment whose wall-clock reading in zone is day at time; where the clock skips that time, the
// first moment after the gap. Every offset the zone has around that day is tried, so both occurrences of a
// repeated time are found and the earlier one wins.
std::optional<QDateTime> firstMoment(QDate day, QTime time, const QTimeZone& zone)
{
    const QDateTime wanted(day, time, Qt::UTC);
    const QDateTime from = wanted.addDays(-2);
    const QDateTime to = wanted.addDays(2);
    std::set<int> offsets{zone.offsetFromUtc(from), zone.offsetFromUtc(wanted), zone.offsetFromUtc(to)};
    const auto transitions = zone.transitions(from, to);
    for (const auto& transition : transitions) {
        offsets.insert(transition.offsetFromUtc);
        offsets.insert(zone.offsetFromUtc(transition.atUtc.addSecs(-1)));
    }
    std::optional<QDateTime> first;
    for (const int offset : offsets) {
        const QDateTime moment = wanted.addSecs(-offset);
        if (wallClock(moment, zone) == wanted && (!first || moment < *first))
            first = moment;
    }
    if (first)
        return first;
    // A gap: the clock jumps over the time at a transition.
    for (const auto& transition : transitions) {
        const QDateTime before = wallClock(transition.atUtc.addSecs(-1), zone);
        const QDateTime after = wallClock(transition.atUtc, zone);
        if (before < wanted && wanted <= after)
            return transition.atUtc;
    }
    return std::nullopt;
}

QPushButton* makeButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TransferScheduleViewController::TransferScheduleViewController(TransferJobPtr job, TransferQueue& queue,
                                                               QWidget* parent)
    : QFrame(parent, Qt::Popup), m_job(std::move(job)), m_queue(queue),
      m_titleLabel(Style::makePlainLabel(this)), m_datePicker(new QDateTimeEdit(this)),
      m_tonightButton(makeButton(QStringLiteral("Tonight at 2:00 AM"), this)),
      m_cancelButton(makeButton(QStringLiteral("Cancel"), this)),
      m_scheduleButton(makeButton(QStringLiteral("Schedule"), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    buildLayout();
    connect(m_tonightButton, &QPushButton::clicked, this, &TransferScheduleViewController::chooseTonight);
    connect(m_cancelButton, &QPushButton::clicked, this, &TransferScheduleViewController::dismiss);
    connect(m_scheduleButton, &QPushButton::clicked, this, &TransferScheduleViewController::schedule);
}

void TransferScheduleViewController::buildLayout()
{
    m_titleLabel->setText(m_job->state.kind() == Kind::running ? QStringLiteral("Pause, then continue at:")
                                                               : QStringLiteral("Start at:"));
    m_titleLabel->setFont(Style::systemFont(0, QFont::DemiBold));

    // Minutes only: the locale's short date and a 24-hour or 12-hour clock as the locale writes it.
    QString format =
        QLocale().dateFormat(QLocale::ShortFormat) + u' ' + QLocale().timeFormat(QLocale::ShortFormat);
    format.remove(QStringLiteral(":ss"));
    m_datePicker->setDisplayFormat(format);
    m_datePicker->setCalendarPopup(false);
    const QDateTime opened = now().toLocalTime();
    m_datePicker->setMinimumDateTime(opened);
    m_datePicker->setDateTime(m_job->scheduledStartAt ? m_job->scheduledStartAt->toLocalTime()
                                                      : defaultStartDate(opened).toLocalTime());
    m_datePicker->setAccessibleName(QStringLiteral("Start date and time"));

    m_tonightButton->setFont(Style::smallFont());
    m_scheduleButton->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_scheduleButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_datePicker, 0, Qt::AlignLeft);
    layout->addWidget(m_tonightButton, 0, Qt::AlignLeft);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    setMinimumWidth(260 + 32);
}

QDateTime TransferScheduleViewController::now() const
{
    return m_queue.services().clock->currentDate();
}

QDateTime TransferScheduleViewController::defaultStartDate(const QDateTime& now, const QTimeZone& zone)
{
    const QDateTime later = now.addSecs(3600);
    const QTime local = later.toTimeZone(zone).time();
    // Back to the start of that hour on the wall clock, counted in seconds so a repeated hour stays itself.
    return later.addMSecs(-qint64(local.minute() * 60 + local.second()) * 1000 - local.msec());
}

QDateTime TransferScheduleViewController::tonightStartDate(const QDateTime& now, const QTimeZone& zone)
{
    const QDate today = now.toTimeZone(zone).date();
    for (int days = 0; days <= 2; ++days) {
        if (const auto moment = firstMoment(today.addDays(days), tonightTime, zone); moment && *moment > now)
            return moment->toTimeZone(now.timeZone());
    }
    return defaultStartDate(now, zone);
}

void TransferScheduleViewController::popUp(QWidget* anchor)
{
    adjustSize();
    QPoint position = anchor->mapToGlobal(QPoint(0, anchor->height()));
    if (const auto* screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        position.setX(std::clamp(position.x(), room.left(), std::max(room.left(), room.right() - width())));
        if (position.y() + height() > room.bottom())
            position.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height());
    }
    move(position);
    show();
    m_datePicker->setFocus();
}

void TransferScheduleViewController::chooseTonight()
{
    m_datePicker->setDateTime(tonightStartDate(now()).toLocalTime());
}

void TransferScheduleViewController::schedule()
{
    // A date that passed while the popover was open means now; the queue leaves an ended job alone.
    const QDateTime chosen = m_datePicker->dateTime();
    const QDateTime current = now();
    m_queue.schedule(m_job, std::max(chosen.toUTC(), current.toUTC()));
    close();
}

void TransferScheduleViewController::dismiss()
{
    close();
}

void TransferScheduleViewController::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        schedule();
        return;
    case Qt::Key_Escape:
        dismiss();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

} // namespace Pallesk
