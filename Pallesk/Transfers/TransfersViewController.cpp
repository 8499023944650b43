/*
 * Keeps a stack of row views in step with the jobs of a transfer queue and fits the list, and the
 * window around it, to the rows. The constructor, the queue's change notification and showEvent
 * lead to reloadRows, which drops rows of jobs that left, adds and updates the others, then sets
 * visibility and height. m_rowsByJob finds a row by its job while m_rowsStack holds the order
 * shown, so the two have to change together. The header's buttons pass their work on: to the
 * queue, to the command router, or to the owner's callback.
 */
#include "TransfersViewController.h"

#include "CommandRouter.h"
#include "FlippedStackView.h"
#include "NotificationCenter.h"
#include "SymbolIcons.h"
#include "TransferQueue.h"
#include "TransferRowView.h"
#include "TransferViewStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace Pallesk {

namespace Style = TransferViewStyle;

namespace {

constexpr int emptySymbolSide = 28;
constexpr int rowSpacing = 14;

QPushButton* makeHeaderButton(const QString& title, const QString& toolTip, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFont(Style::smallFont());
    button->setToolTip(toolTip);
    // In a dialog an auto-default button can be triggered by Return; this keeps the key from
    // pressing a header button.
    button->setAutoDefault(false);
    // Tab reaches the button, while a mouse click leaves the focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

TransfersViewController::TransfersViewController(QWidget* parent)
    : TransfersViewController(TransferQueue::shared(), parent)
{}

// The queue is held by reference, so it has to outlive this view. makeEmptyStateView runs while
// the members are still being initialised: it may use the QWidget base, but not m_rowsByJob, which
// is declared after m_emptyStateView and does not exist yet.
TransfersViewController::TransfersViewController(TransferQueue& queue, QWidget* parent)
    : QWidget(parent), m_queue(queue),
      m_clearButton(makeHeaderButton(
          QStringLiteral("Clear"), QStringLiteral("Remove finished, failed and cancelled transfers"), this)),
      m_showDetailsButton(
          makeHeaderButton(QStringLiteral("Show Details"),
                           QStringLiteral("Show speed, files and scheduling in the inspector"), this)),
      m_historyButton(
          makeHeaderButton(QStringLiteral("History"),
                           QStringLiteral("Show every transfer that ended, also after relaunching"), this)),
      m_rowsStack(new FlippedStackView(rowSpacing)), m_listScrollView(new QScrollArea(this)),
      m_emptyStateView(makeEmptyStateView())
{
    // Has to come before the first reloadRows, which calls layout() without a null check and
    // relies on the stack being inside the scroll area.
    buildLayout();
    connect(m_clearButton, &QPushButton::clicked, this, &TransfersViewController::clearFinished);
    connect(m_historyButton, &QPushButton::clicked, this, &TransfersViewController::showHistory);
    connect(m_showDetailsButton, &QPushButton::clicked, this, &TransfersViewController::showDetails);
    NotificationCenter::shared().observe(
        Notifications::transferQueueDidChange, this, [this](const Notification&) { reloadRows(); }, &m_queue);
    // Shows the jobs the queue held before this view began to observe it.
    reloadRows();
}

void TransfersViewController::buildLayout()
{
    auto* title = Style::makePlainLabel(this);
    title->setText(QStringLiteral("Transfers"));
    title->setFont(Style::systemFont(0, QFont::DemiBold));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(6);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(m_clearButton);
    header->addWidget(m_historyButton);
    header->addWidget(m_showDetailsButton);
    auto* headerView = new QWidget(this);
    headerView->setLayout(header);
    headerView->setFixedWidth(contentWidth);
    headerView->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_listScrollView->setFrameShape(QFrame::NoFrame);
    m_listScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_listScrollView->setWidgetResizable(true);
    // The stack was created without a parent; the scroll area takes ownership of it here.
    m_listScrollView->setWidget(m_rowsStack);
    m_listScrollView->viewport()->setAutoFillBackground(false);
    // setWidget turns on background filling for the widget it is given, so this has to follow that
    // call or it would be undone.
    m_rowsStack->setAutoFillBackground(false);
    m_listScrollView->setFixedWidth(contentWidth);
    // The list starts with no height; reloadRows sets the real one from the rows.
    m_listScrollView->setFixedHeight(0);

    auto* layout = new QVBoxLayout(this);
    // The side margins and contentWidth add up to the view's width: 16 + 308 + 16 = 340. Change
    // them together.
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(headerView, 0, Qt::AlignHCenter);
    layout->addWidget(m_listScrollView, 0, Qt::AlignHCenter);
    layout->addWidget(m_emptyStateView, 0, Qt::AlignHCenter);
    // The view takes the layout's size hint as its size, so it grows and shrinks when the list
    // height changes or the empty state is swapped in.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setFixedWidth(width);
}

QWidget* TransfersViewController::makeEmptyStateView()
{
    auto* view = new QWidget(this);
    auto* symbol = new QLabel(view);
    symbol->setPixmap(SymbolIcons::tintedIcon(QStringLiteral("arrow.up.arrow.down.circle"),
                                              Style::tertiaryTextColor(palette()), emptySymbolSide)
                          .pixmap(emptySymbolSide));
    symbol->setAlignment(Qt::AlignCenter);

    auto* title = Style::makePlainLabel(view);
    title->setText(QStringLiteral("No Transfers"));
    title->setFont(Style::systemFont(0, QFont::Medium));
    title->setAlignment(Qt::AlignCenter);
    Style::setTextColor(title, Style::secondaryTextColor(palette()));

    auto* explanation = Style::makePlainLabel(view);
    explanation->setText(QStringLiteral("Copies and moves between folders and servers show up here."));
    explanation->setFont(Style::smallFont());
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignCenter);
    // The height of a wrapped label depends on its width, so a fixed width gives the layout a
    // definite height to work with.
    explanation->setFixedWidth(240);
    Style::setTextColor(explanation, Style::tertiaryTextColor(palette()));

    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 8, 0, 4);
    layout->setSpacing(6);
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(explanation, 0, Qt::AlignHCenter);
    return view;
}

// The cast is unchecked and holds because rowView, the one place here that fills the stack, adds
// nothing but TransferRowView objects.
QList<TransferRowView*> TransfersViewController::rows() const
{
    QList<TransferRowView*> rows;
    for (auto* view : m_rowsStack->arrangedViews())
        rows.append(static_cast<TransferRowView*>(view));
    return rows;
}

// Looks the row up by the job's address; on a miss it creates one, appends it to the stack and
// records it. A first call for a job therefore changes the list, and later calls return the same
// row.
TransferRowView* TransfersViewController::rowView(const TransferJobPtr& job)
{
    if (auto* row = m_rowsByJob.value(job.get()))
        return row;
    auto* row = new TransferRowView(job, m_queue);
    m_rowsStack->addArrangedView(row);
    m_rowsByJob.insert(job.get(), row);
    return row;
}

void TransfersViewController::reloadRows()
{
    const auto& jobs = m_queue.jobs();
    QSet<const TransferJob*> present;
    for (const auto& job : jobs)
        present.insert(job.get());
    // erase returns the next entry, so the iterator is advanced by hand only for rows that stay.
    // With rows A, B, C and a queue now holding A, C, D, the row of B goes here and the loop below
    // appends D, giving A, C, D.
    for (auto entry = m_rowsByJob.begin(); entry != m_rowsByJob.end();) {
        if (present.contains(entry.key())) {
            ++entry;
            continue;
        }
        m_rowsStack->removeArrangedView(entry.value());
        entry = m_rowsByJob.erase(entry);
    }
    // Rows keep the place where they first appeared; new ones go to the end.
    for (const auto& job : jobs)
        rowView(job)->update();

    m_listScrollView->setHidden(jobs.isEmpty());
    m_emptyStateView->setHidden(!jobs.isEmpty());
    // Clear is offered only while at least one job has reached a final state; with an empty queue
    // any_of is false and the button hides.
    m_clearButton->setVisible(std::any_of(jobs.begin(), jobs.end(),
                                          [](const TransferJobPtr& job) { return job->state.isFinal(); }));
    updateHistoryButton();

    // Applies pending row changes at once, so that the height measured next belongs to the current
    // rows.
    m_rowsStack->layout()->activate();
    // Rows needing 200 give a list 200 high; rows needing 500 give 360, and the rest scrolls.
    const int listHeight = std::min(m_rowsStack->fittingHeight(), maximumListHeight);
    // setFixedHeight sets the minimum and maximum alike, so maximumHeight reads back the last
    // height set. Skipping an equal value avoids a needless relayout.
    if (m_listScrollView->maximumHeight() != listHeight)
        m_listScrollView->setFixedHeight(listHeight);
    // The outer layout has to take in the new list height before the window adjusts its size, or
    // the window would fit the old content. A view that is its own window is left out below.
    layout()->activate();
    // The popover takes the size of its content.
    if (auto* popover = window(); popover != this && popover->isVisible())
        popover->adjustSize();
}

// Asks the router with the same command id and the same starting object as showHistory uses, so
// the button's state matches what a click would ask for. Only reloadRows calls this, so a changed
// answer shows at the next reload.
void TransfersViewController::updateHistoryButton()
{
    CommandItem item;
    item.kind = CommandItem::Kind::toolbarItem;
    item.id = showTransferHistoryCommand;
    m_historyButton->setEnabled(CommandRouter::shared().validate(item, this));
}

// Reloading on show also refreshes the History button, whose answer from the router can change
// without any change in the queue.
void TransfersViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reloadRows();
}

// Touches no rows itself: they go when reloadRows next runs and no longer finds their jobs in the
// queue.
void TransfersViewController::clearFinished()
{
    m_queue.clearFinished();
}

void TransfersViewController::showHistory()
{
    Command command;
    command.id = showTransferHistoryCommand;
    command.sender = m_historyButton;
    CommandRouter::shared().perform(command, this);
}

void TransfersViewController::showDetails()
{
    // The callback may be unset, and calling an empty std::function throws.
    if (onShowDetails)
        onShowDetails();
}

} // namespace Pallesk
