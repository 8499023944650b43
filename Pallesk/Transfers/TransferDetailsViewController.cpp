/*
 * Shows the jobs of one queue as cards and keeps them in step with it. Each change notification
 * runs reloadCards(), which drops the cards of jobs that have left, creates missing ones, restores
 * the queue's order and refreshes what surrounds them. m_cardsByJob maps a job's address to its
 * card, so a job keeps the same card while it stays in the queue, wherever it moves. Clear acts on
 * the queue alone and leaves the cards to the next notification.
 */
#include "TransferDetailsViewController.h"

#include "ElidingLabel.h"
#include "FlippedStackView.h"
#include "NotificationCenter.h"
#include "TitlebarStrip.h"
#include "TransferCardView.h"
#include "TransferQueue.h"
#include "TransferScheduleViewController.h"
#include "TransferViewStyle.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace Pallesk {

namespace Style = TransferViewStyle;
using Kind = TransferJob::State::Kind;

namespace {

constexpr int titleInset = 14;

} // namespace

TransferDetailsViewController::TransferDetailsViewController(QWidget* parent)
    : TransferDetailsViewController(TransferQueue::shared(), parent)
{}

TransferDetailsViewController::TransferDetailsViewController(TransferQueue& queue, QWidget* parent)
    : QWidget(parent), m_queue(queue), m_titleLabel(Style::makePlainLabel()),
      m_summaryLabel(new ElidingLabel(Qt::ElideRight, this)),
      m_clearButton(new QPushButton(QStringLiteral("Clear"), this)), m_cardsStack(new FlippedStackView(0)),
      m_scrollView(new QScrollArea(this)), m_emptyLabel(Style::makePlainLabel(this))
{
    buildLayout();
    connect(m_clearButton, &QPushButton::clicked, this, &TransferDetailsViewController::clearFinished);
    NotificationCenter::shared().observe(
        Notifications::transferQueueDidChange, this, [this](const Notification&) { reloadCards(); },
        &m_queue);
    // Notifications tell only of later changes, so the jobs already in the queue are read once
    // here.
    reloadCards();
}

TransferDetailsViewController::~TransferDetailsViewController()
{
    // The popover is created without a parent, so it is deleted here. If it is gone already, the
    // QPointer is null and the delete does nothing.
    delete m_schedulePopover;
}

void TransferDetailsViewController::buildLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_titleLabel->setText(QStringLiteral("Transfers"));
    m_titleLabel->setFont(Style::systemFont(2, QFont::Bold));
    pinToTitlebarStrip(m_titleLabel, titleInset, this);

    m_summaryLabel->setFont(Style::smallFont());
    Style::setTextColor(m_summaryLabel, Style::secondaryTextColor(palette()));
    m_clearButton->setFont(Style::smallFont());
    m_clearButton->setAutoDefault(false);
    // With Qt::TabFocus a click on Clear does not take the keyboard focus away from where it was.
    m_clearButton->setFocusPolicy(Qt::TabFocus);
    m_clearButton->setToolTip(QStringLiteral("Remove finished, failed and cancelled transfers"));
    auto* header = new QHBoxLayout;
    header->setContentsMargins(titleInset, 6, titleInset, 0);
    header->setSpacing(6);
    header->addWidget(m_summaryLabel, 1);
    header->addWidget(m_clearButton);
    layout->addLayout(header);
    layout->addSpacing(6);

    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes the stack follow the viewport's width. With the horizontal scroll bar off, anything
    // wider would be out of reach.
    m_scrollView->setWidgetResizable(true);
    m_scrollView->setWidget(m_cardsStack);
    m_scrollView->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns the background filling of its widget on.
    m_cardsStack->setAutoFillBackground(false);
    layout->addWidget(m_scrollView, 1);

    m_emptyLabel->setText(QStringLiteral(
        "Copies and moves between folders and servers show up here, with their speed, files and schedule."));
    m_emptyLabel->setWordWrap(true);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setContentsMargins(20, 0, 20, 0);
    Style::setTextColor(m_emptyLabel, Style::secondaryTextColor(palette()));
    // Ignored keeps the long text from asking for width of its own, so it wraps to whatever the
    // panel has.
    m_emptyLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    // Takes the same stretch as the scroll area, because reloadCards() shows just one of the two
    // at a time.
    layout->addWidget(m_emptyLabel, 1);
}

QList<TransferCardView*> TransferDetailsViewController::cards() const
{
    // The cast below holds because nothing but cards is put into m_cardsStack; another kind of
    // view there would break it.
    QList<TransferCardView*> cards;
    for (auto* view : m_cardsStack->arrangedViews())
        cards.append(static_cast<TransferCardView*>(view));
    return cards;
}

// Returns the job's card, or creates one at the end of the stack and records it. The place is
// provisional: reloadCards() moves the card to where the queue has its job.
TransferCardView* TransferDetailsViewController::cardView(const TransferJobPtr& job)
{
    if (auto* card = m_cardsByJob.value(job.get()))
        return card;
    auto* card = new TransferCardView(job, m_queue);
    // The callback lives in the card and could be called after this controller is gone; the
    // QPointer is null by then and the click does nothing.
    const QPointer<TransferDetailsViewController> self(this);
    card->onSchedule = [self](const TransferJobPtr& job, QWidget* anchor) {
        if (self)
            self->presentSchedulePopover(job, anchor);
    };
    m_cardsByJob.insert(job.get(), card);
    m_cardsStack->addArrangedView(card);
    return card;
}

void TransferDetailsViewController::reloadCards()
{
    const auto& jobs = m_queue.jobs();
    QSet<const TransferJob*> present;
    for (const auto& job : jobs)
        present.insert(job.get());
    // Cards without a job go first, since the comparison of places further down would otherwise
    // count them. erase() returns the following entry, so the loop steps forward itself only for
    // cards that stay.
    for (auto entry = m_cardsByJob.begin(); entry != m_cardsByJob.end();) {
        if (present.contains(entry.key())) {
            ++entry;
            continue;
        }
        m_cardsStack->removeArrangedView(entry.value());
        entry = m_cardsByJob.erase(entry);
    }
    QList<TransferCardView*> ordered;
    for (const auto& job : jobs)
        ordered.append(cardView(job));
    // Cards follow the queue's order; a card moves only when its place differs.
    for (int index = 0; index < ordered.size(); ++index) {
        // With cards A, B, C and the queue C, A, B, the first step finds A at 0 and inserts C
        // there; A and B then match their places and stay. value() gives null past the end, which
        // counts as a difference.
        if (m_cardsStack->arrangedViews().value(index) != ordered[index])
            m_cardsStack->insertArrangedView(index, ordered[index]);
    }
    for (int index = 0; index < ordered.size(); ++index) {
        auto* card = ordered[index];
        // Set anew for every card, because the last one changes when jobs are added, removed or
        // moved. It comes before update(), so the card refreshes with the present value.
        card->isLast = index == ordered.size() - 1;
        card->separator()->setHidden(card->isLast);
        card->update();
    }
    m_scrollView->setHidden(jobs.isEmpty());
    m_emptyLabel->setHidden(!jobs.isEmpty());
    m_clearButton->setVisible(std::any_of(jobs.begin(), jobs.end(),
                                          [](const TransferJobPtr& job) { return job->state.isFinal(); }));
    m_summaryLabel->setFullText(summaryText(jobs));
}

// Counts each job once, in the first group that fits. The schedule is asked first, so a scheduled
// job is not counted under its kind as well; a cancelling job still counts as running, and any
// kind not named, such as failed, counts as done. Two running, one cancelling and one failed job
// give "3 running · 1 done", as empty groups are left out.
QString TransferDetailsViewController::summaryText(const QList<TransferJobPtr>& jobs)
{
    int running = 0, paused = 0, waiting = 0, scheduled = 0, done = 0;
    for (const auto& job : jobs) {
        const auto kind = job->state.kind();
        if (job->isScheduled())
            ++scheduled;
        else if (kind == Kind::running || kind == Kind::cancelling)
            ++running;
        else if (kind == Kind::paused)
            ++paused;
        else if (kind == Kind::waiting)
            ++waiting;
        else
            ++done;
    }
    QStringList parts;
    const std::pair<int, const char*> groups[] = {{running, "running"},
                                                  {paused, "paused"},
                                                  {waiting, "waiting"},
                                                  {scheduled, "scheduled"},
                                                  {done, "done"}};
    for (const auto& [count, word] : groups) {
        if (count > 0)
            parts.append(QString::number(count) + u' ' + QLatin1String(word));
    }
    if (parts.isEmpty())
        return QStringLiteral("Nothing to transfer");
    return parts.join(QStringLiteral(" · "));
}

void TransferDetailsViewController::presentSchedulePopover(const TransferJobPtr& job, QWidget* anchor)
{
    // One popover at a time: an open one is replaced. The QPointer also turns null when a popover
    // is destroyed elsewhere, so this never deletes twice.
    delete m_schedulePopover;
    auto* popover = new TransferScheduleViewController(job, m_queue);
    m_schedulePopover = popover;
    popover->popUp(anchor);
}

void TransferDetailsViewController::clearFinished()
{
    m_queue.clearFinished();
}

} // namespace Pallesk
