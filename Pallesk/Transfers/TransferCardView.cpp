/*
 * Shows one transfer job as a card and passes the user's commands on to the queue. The constructor
 * creates the widgets, buildLayout() sorts them into sections, and update() copies the job's
 * present state into them, hiding what does not apply. Data flows one way: the card reads the job
 * but leaves changes to the queue or, for a schedule, to the onSchedule callback. No handler here
 * refreshes the card, so update() has to be called from outside after the job changes. The
 * sections are built once and later only filled, shown or hidden.
 */
#include "TransferCardView.h"

#include "ElidingLabel.h"
#include "FlowLayout.h"
#include "SmallPushButton.h"
#include "SpeedGraphView.h"
#include "SymbolIcons.h"
#include "TransferProgressValue.h"
#include "TransferQueue.h"
#include "TransferViewStyle.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Pallesk {

namespace Style = TransferViewStyle;
using Kind = TransferJob::State::Kind;

namespace {

constexpr int statusSide = 20;
constexpr int statusSymbolSide = 15;
constexpr int inset = 14;

// The switch has no default, so a compiler can warn when a new row lacks its caption; the empty
// text after it is only reached by a value outside the enumeration.
QString detailCaption(TransferCardView::DetailRow row)
{
    using Row = TransferCardView::DetailRow;
    switch (row) {
    case Row::files:
        return QStringLiteral("Files");
    case Row::currentFile:
        return QStringLiteral("Current file");
    case Row::scheduled:
        return QStringLiteral("Starts");
    case Row::started:
        return QStringLiteral("Started");
    case Row::elapsed:
        return QStringLiteral("Elapsed");
    case Row::averageSpeed:
        return QStringLiteral("Average speed");
    }
    return {};
}

// An amount, a place or a detail: small text cut in the middle. Places can be copied whole.
ElidingLabel* makeValueLabel(QWidget* parent, bool copyable)
{
    auto* label = new ElidingLabel(Qt::ElideMiddle, parent);
    label->setFont(Style::smallFont());
    if (copyable) {
        auto* copy = new QAction(QStringLiteral("Copy"), label);
        // The text is read when Copy is chosen, not when the action is made, so it is the label's
        // present text and uncut. Naming the label as context ends the connection with it.
        QObject::connect(copy, &QAction::triggered, label,
                         [label] { QApplication::clipboard()->setText(label->fullText()); });
        label->addAction(copy);
        label->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    return label;
}

QLabel* makeSecondaryLabel(QWidget* parent)
{
    auto* label = Style::makePlainLabel(parent);
    label->setFont(Style::smallFont());
    Style::setTextColor(label, Style::secondaryTextColor(label->palette()));
    return label;
}

// An amount, a time or a speed: small secondary text as wide as it is, cut at the end where the card is
// narrower.
ElidingLabel* makeFigureLabel(QWidget* parent)
{
    auto* label = new ElidingLabel(Qt::ElideRight, parent);
    label->setFont(Style::smallFont());
    // Preferred lets the layout squeeze the label below its size hint, which the cut at the end
    // relies on.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    Style::setTextColor(label, Style::secondaryTextColor(label->palette()));
    return label;
}

QGridLayout* makeGridLayout(QWidget* grid)
{
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(3);
    layout->setColumnStretch(1, 1);
    return layout;
}

// Writes a label and its tool tip together. No text counts as empty text; hiding the label is left
// to the caller. Unchanged text is skipped, which spares needless layout work, since update()
// sends its labels through here on each call.
void setLabelText(ElidingLabel* label, const std::optional<QString>& text)
{
    const QString shown = text.value_or(QString());
    if (shown == label->fullText())
        return;
    label->setFullText(shown);
    label->setToolTip(Style::plainToolTip(shown));
}

} // namespace

TransferCardView::TransferCardView(TransferJobPtr job, TransferQueue& queue, QWidget* parent)
    : QWidget(parent), m_job(std::move(job)), m_queue(queue), m_statusImageView(new QLabel(this)),
      m_titleLabel(new ElidingLabel(Qt::ElideMiddle, this)),
      m_stateLabel(new ElidingLabel(Qt::ElideRight, this)), m_progressIndicator(new QProgressBar(this)),
      m_amountLabel(makeFigureLabel(this)), m_remainingLabel(makeFigureLabel(this)),
      m_speedLabel(makeFigureLabel(this)), m_speedGraph(new SpeedGraphView(this)),
      m_pauseButton(new SmallPushButton(QStringLiteral("Pause"), this)),
      m_startNowButton(new SmallPushButton(QStringLiteral("Start Now"), this)),
      m_scheduleButton(new SmallPushButton(QStringLiteral("Schedule…"), this)),
      m_cancelButton(new SmallPushButton(QStringLiteral("Cancel"), this)),
      m_moreButton(new QToolButton(this)), m_separator(new QFrame(this)),
      m_sourceValueLabel(makeValueLabel(this, true)), m_destinationValueLabel(makeValueLabel(this, true))
{
    // The order matters: update() writes to the grids, captions and detail labels that
    // buildLayout() creates. Adding the widgets to layouts also moves them from the card to their
    // section's own widget, so hiding a section hides them too.
    buildLayout();
    update();
}

TransferCardView::~TransferCardView() = default;

void TransferCardView::buildLayout()
{
    auto* content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(8);
    content->addWidget(makeHeader());
    content->addWidget(makeLocationGrid());
    content->addWidget(makeProgressGroup());
    content->addWidget(makeSpeedStack());
    content->addWidget(makeDetailsGrid());
    content->addWidget(makeButtonRow());
    alignLabelColumns();

    m_separator->setFrameShape(QFrame::HLine);
    m_separator->setFrameShadow(QFrame::Sunken);

    auto* layout = new QVBoxLayout(this);
    // No margin at the bottom: the separator closes the card, 14 points below the content.
    layout->setContentsMargins(inset, 12, inset, 0);
    layout->setSpacing(14);
    layout->addLayout(content);
    layout->addWidget(m_separator);
}

QWidget* TransferCardView::makeHeader()
{
    auto* header = new QWidget(this);
    m_statusImageView->setFixedSize(statusSide, statusSide);
    m_statusImageView->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFont(Style::systemFont(0, QFont::DemiBold));
    m_titleLabel->setMaximumLines(2);
    m_stateLabel->setFont(Style::smallFont());
    // Three lines, because a failed job's error text appears here too.
    m_stateLabel->setMaximumLines(3);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_titleLabel);
    texts->addWidget(m_stateLabel);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Kept at the top, so the picture stays beside the title's first line when the texts wrap.
    layout->addWidget(m_statusImageView, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
    return header;
}

QWidget* TransferCardView::makeLocationGrid()
{
    m_locationGrid = new QWidget(this);
    auto* layout = makeGridLayout(m_locationGrid);
    m_sourceCaption = makeSecondaryLabel(m_locationGrid);
    m_sourceCaption->setText(QStringLiteral("From"));
    auto* destinationCaption = makeSecondaryLabel(m_locationGrid);
    destinationCaption->setText(QStringLiteral("To"));
    m_captions << m_sourceCaption << destinationCaption;
    layout->addWidget(m_sourceCaption, 0, 0, Qt::AlignRight);
    layout->addWidget(m_sourceValueLabel, 0, 1);
    layout->addWidget(destinationCaption, 1, 0, Qt::AlignRight);
    layout->addWidget(m_destinationValueLabel, 1, 1);
    return m_locationGrid;
}

QWidget* TransferCardView::makeProgressGroup()
{
    auto* group = new QWidget(this);
    m_progressIndicator->setRange(0, TransferProgressValue::steps);
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setMaximumHeight(6);
    m_remainingLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Both figures as wide as they are; in a narrow card each gives up room and is cut at its end.
    auto* amounts = new QHBoxLayout;
    amounts->setSpacing(6);
    amounts->addWidget(m_amountLabel);
    amounts->addStretch(1);
    amounts->addWidget(m_remainingLabel);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_progressIndicator);
    layout->addLayout(amounts);
    return group;
}

QWidget* TransferCardView::makeSpeedStack()
{
    m_speedStack = new QWidget(this);
    auto* caption = makeSecondaryLabel(m_speedStack);
    caption->setText(QStringLiteral("Speed"));
    auto* row = new QHBoxLayout;
    row->addWidget(caption);
    row->addStretch(1);
    row->addWidget(m_speedLabel);
    auto* layout = new QVBoxLayout(m_speedStack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(row);
    layout->addWidget(m_speedGraph);
    return m_speedStack;
}

QWidget* TransferCardView::makeDetailsGrid()
{
    m_detailsGrid = new QWidget(this);
    auto* layout = makeGridLayout(m_detailsGrid);
    // Two different indexes: line is the place in the grid, following the order of detailRows,
    // while int(row) is the place in the arrays, where updateDetails() finds the widgets again.
    // The arrays must have room for the highest row value.
    int line = 0;
    for (const auto row : detailRows) {
        auto* caption = makeSecondaryLabel(m_detailsGrid);
        caption->setText(detailCaption(row));
        auto* value = makeValueLabel(m_detailsGrid, false);
        layout->addWidget(caption, line, 0, Qt::AlignRight);
        layout->addWidget(value, line, 1);
        m_detailCaptions[int(row)] = caption;
        m_detailValueLabels[int(row)] = value;
        m_captions << caption;
        ++line;
    }
    return m_detailsGrid;
}

QWidget* TransferCardView::makeButtonRow()
{
    m_buttonRow = new QWidget(this);
    m_moreButton->setAutoRaise(true);
    m_moreButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_moreButton->setIcon(
        SymbolIcons::tintedIcon(QStringLiteral("ellipsis.circle"), Style::secondaryTextColor(palette()), 16));
    m_moreButton->setAccessibleName(QStringLiteral("More actions"));
    m_moreButton->setToolTip(QStringLiteral("Move in the queue or remove the schedule"));
    connect(m_pauseButton, &QPushButton::clicked, this, &TransferCardView::togglePause);
    connect(m_startNowButton, &QPushButton::clicked, this, &TransferCardView::startNow);
    connect(m_scheduleButton, &QPushButton::clicked, this, &TransferCardView::schedule);
    connect(m_cancelButton, &QPushButton::clicked, this, &TransferCardView::cancel);
    connect(m_moreButton, &QToolButton::clicked, this, &TransferCardView::showMoreMenu);

    // The text buttons wrap onto a second line where the card is too narrow for them, so that each stays
    // whole and reachable; the more button keeps the trailing end of the first line.
    auto* buttons = new QWidget(m_buttonRow);
    auto* flow = new FlowLayout(6, buttons);
    for (auto* button : {m_pauseButton, m_startNowButton, m_scheduleButton, m_cancelButton})
        flow->addWidget(button);
    // The first line of buttons shares its middle with the (taller) more button.
    const int offset = (m_moreButton->sizeHint().height() - m_cancelButton->sizeHint().height()) / 2;
    // Half the height difference, at least 0: with a more button of 26 points and a Cancel button
    // of 20, the text buttons start 3 points lower. Size hints are used because nothing has been
    // laid out yet.
    flow->setContentsMargins(0, std::max(0, offset), 0, 0);
    auto* layout = new QHBoxLayout(m_buttonRow);
    // With the content's spacing, 12 points below the details.
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(buttons, 1);
    layout->addWidget(m_moreButton, 0, Qt::AlignTop);
    return m_buttonRow;
}

// Runs once, after both grids exist. Captions count whether or not their row will be shown, so the
// column does not shift when rows come and go. With captions 30, 52 and 90 points wide, both grids
// get a first column of at least 90.
void TransferCardView::alignLabelColumns()
{
    // The captions of both grids line up in one column as wide as the widest of them.
    int width = 0;
    for (auto* caption : m_captions)
        width = std::max(width, caption->sizeHint().width());
    for (auto* grid : {m_locationGrid, m_detailsGrid})
        static_cast<QGridLayout*>(grid->layout())->setColumnMinimumWidth(0, width);
}

// Takes the time from the queue's clock service rather than from the system, so the card's times
// follow whatever clock the queue was given.
QDateTime TransferCardView::now() const
{
    return m_queue.services().clock->currentDate();
}

// A waiting or paused job reads differently when it is scheduled, and a failed one shows its own
// error instead of a fixed text.
QString TransferCardView::stateText() const
{
    const TransferJob& job = *m_job;
    switch (job.state.kind()) {
    case Kind::waiting:
        return job.isScheduled() ? QStringLiteral("Scheduled") : QStringLiteral("Waiting for a free place…");
    case Kind::running:
        return QStringLiteral("In progress");
    case Kind::paused:
        return job.isScheduled() ? QStringLiteral("Paused until its scheduled time")
                                 : QStringLiteral("Paused");
    case Kind::cancelling:
        return QStringLiteral("Cancelling — removing the partial copy…");
    case Kind::finished:
        return QStringLiteral("Done");
    case Kind::cancelled:
        return QStringLiteral("Cancelled");
    case Kind::failed:
        return job.state.errorText();
    }
    return {};
}

// Copies the job's present state into the widgets. It hides QWidget::update(), so a call on the
// card refreshes its contents rather than asking for a repaint. Visibility is set in both
// directions, because a part that was hidden may be needed again.
void TransferCardView::update()
{
    const TransferJob& job = *m_job;
    // The picture is made again only when the symbol changes. The null test covers the first call,
    // when m_statusSymbol may already equal the job's symbol though no picture has been set.
    if (const auto symbol = job.statusSymbol();
        symbol != m_statusSymbol || m_statusImageView->pixmap().isNull()) {
        m_statusSymbol = symbol;
        m_statusImageView->setPixmap(Style::statusPixmap(symbol, palette(), statusSymbolSide));
    }
    setLabelText(m_titleLabel, job.title());
    setLabelText(m_stateLabel, stateText());
    Style::setTextColor(m_stateLabel, job.state.kind() == Kind::failed
                                          ? statusTintColor(StatusTint::red, palette())
                                          : Style::secondaryTextColor(palette()));

    setLabelText(m_sourceValueLabel, job.sourceLocation);
    m_sourceCaption->setHidden(!job.sourceLocation);
    m_sourceValueLabel->setHidden(!job.sourceLocation);
    setLabelText(m_destinationValueLabel, job.destinationLocation);

    updateProgress();
    updateSpeed();
    updateDetails();
    updateButtons();
}

void TransferCardView::updateProgress()
{
    const TransferJob& job = *m_job;
    m_progressIndicator->setHidden(job.state.isOneOf({Kind::cancelled, Kind::failed}));
    // No fraction can be shown while the partial copy is being removed, nor for a waiting job
    // whose total is still 0.
    const bool indeterminate = job.state.kind() == Kind::cancelling ||
                               (job.state.kind() == Kind::waiting && job.progress.totalItems == 0);
    TransferProgressValue::apply(m_progressIndicator, job, indeterminate);
    setLabelText(m_amountLabel, job.progress.totalItems > 0
                                    ? job.amountText() + QStringLiteral(" — ") + job.percentText()
                                    : QString());
    setLabelText(m_remainingLabel, job.remainingTimeText());
}

void TransferCardView::updateSpeed()
{
    const TransferJob& job = *m_job;
    const auto& samples = job.speedSamplesInBytesPerSecond;
    // The test for samples also protects the search for the peak below, which dereferences the
    // largest element and needs at least one.
    if (!job.state.isOneOf({Kind::running, Kind::paused}) || samples.isEmpty()) {
        // The graph keeps the samples it last got.
        m_speedStack->hide();
        return;
    }
    m_speedStack->show();
    m_speedGraph->samplesInBytesPerSecond = samples;
    m_speedGraph->update();
    QString current;
    if (job.state.kind() == Kind::paused)
        current = QStringLiteral("Paused");
    else if (const auto speed = job.currentSpeed())
        current = formatBytesPerSecond(*speed);
    // The peak is that of the samples in the graph, not of the whole job: for 2000, 5000 and 3000
    // it is 5000, the value that touches the top of the plot.
    const double peak = *std::max_element(samples.begin(), samples.end());
    setLabelText(m_speedLabel, current + QStringLiteral("  ·  peak ") + formatBytesPerSecond(peak));
    // Qt widgets have no accessibility value of their own; the description carries it.
    m_speedGraph->setAccessibleDescription(current);
}

// Gives the text of one detail row, or nothing, which makes updateDetails() hide the row. A row's
// condition for appearing therefore belongs here.
std::optional<QString> TransferCardView::detailText(DetailRow row) const
{
    const TransferJob& job = *m_job;
    switch (row) {
    case DetailRow::files:
        return job.fileCountText();
    case DetailRow::currentFile:
        if (!job.state.isOneOf({Kind::running, Kind::paused}))
            return std::nullopt;
        // The file's name comes first, else the item's; with neither, the row stays hidden.
        return job.progress.currentFileName ? job.progress.currentFileName : job.progress.currentItemName;
    case DetailRow::scheduled:
        return job.scheduledStartText(now());
    case DetailRow::started:
        if (!job.startedAt)
            return std::nullopt;
        return JobTextFormats::startDate(*job.startedAt, now());
    case DetailRow::elapsed:
        return job.elapsedTimeText(now());
    case DetailRow::averageSpeed:
        if (const auto speed = job.overallSpeed())
            return formatBytesPerSecond(*speed);
        return std::nullopt;
    }
    return std::nullopt;
}

void TransferCardView::updateDetails()
{
    bool anyShown = false;
    for (const auto row : detailRows) {
        const auto text = detailText(row);
        setLabelText(m_detailValueLabels[int(row)], text);
        m_detailValueLabels[int(row)]->setHidden(!text);
        m_detailCaptions[int(row)]->setHidden(!text);
        anyShown = anyShown || text;
    }
    // With all rows hidden the grid goes too, or the card would keep the spacing around an empty
    // section.
    m_detailsGrid->setHidden(!anyShown);
}

// Decides from the job's state which buttons make sense. Pause and Schedule also need canPause,
// while Start Now is for waiting jobs alone. For example, a paused job that can pause and is
// scheduled shows Resume, Reschedule…, Cancel and the more button.
void TransferCardView::updateButtons()
{
    const TransferJob& job = *m_job;
    const auto kind = job.state.kind();
    const bool pausable = job.canPause && job.state.isOneOf({Kind::running, Kind::paused});
    m_pauseButton->setVisible(pausable);
    m_pauseButton->setText(kind == Kind::paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    m_startNowButton->setVisible(kind == Kind::waiting);
    m_scheduleButton->setVisible(job.canPause &&
                                 job.state.isOneOf({Kind::waiting, Kind::running, Kind::paused}));
    m_scheduleButton->setText(job.isScheduled() ? QStringLiteral("Reschedule…")
                                                : QStringLiteral("Schedule…"));
    m_cancelButton->setVisible(job.state.isOneOf({Kind::waiting, Kind::running, Kind::paused}));
    m_moreButton->setVisible(kind == Kind::waiting || job.isScheduled());
    // The same states as for Cancel, so the row is never shown without it. It disappears as soon
    // as cancelling begins, which also hides the more button of a job that is still scheduled.
    m_buttonRow->setHidden(!job.state.isOneOf({Kind::waiting, Kind::running, Kind::paused}));
}

// MARK: Actions

void TransferCardView::togglePause()
{
    // The queue's controls run the rescheduling steps and post the change themselves.
    m_queue.togglePause(m_job);
}

void TransferCardView::startNow()
{
    // A paused job resumes; a waiting one loses its start date and starts beyond the limit.
    m_queue.startNow(m_job);
}

// The card does not choose a date itself: the callback gets the job and the button that was
// pressed. Without a callback the click does nothing.
void TransferCardView::schedule()
{
    if (onSchedule)
        onSchedule(m_job, m_scheduleButton);
}

void TransferCardView::cancel()
{
    m_queue.cancel(m_job);
}

// Builds a new menu each time, because the enabled entries depend on the job's place and schedule
// at that moment. The caller owns it. The entries are connected to the card, so they do nothing
// once the card is gone.
std::unique_ptr<QMenu> TransferCardView::makeMoreMenu()
{
    auto menu = std::make_unique<QMenu>();
    auto* up = menu->addAction(QStringLiteral("Move Up"), this, &TransferCardView::moveEarlierInQueue);
    up->setEnabled(m_queue.canMove(m_job, -1));
    auto* down = menu->addAction(QStringLiteral("Move Down"), this, &TransferCardView::moveLaterInQueue);
    down->setEnabled(m_queue.canMove(m_job, +1));
    menu->addSeparator();
    auto* remove =
        menu->addAction(QStringLiteral("Remove Schedule"), this, &TransferCardView::removeSchedule);
    remove->setEnabled(m_job->isScheduled());
    return menu;
}

void TransferCardView::showMoreMenu()
{
    // popup() returns at once, so the menu must outlive this method: ownership is released here
    // and Qt deletes the menu when it closes.
    auto* menu = makeMoreMenu().release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Its top-left corner 4 points below the button's bottom-left corner.
    menu->popup(m_moreButton->mapToGlobal(QPoint(0, m_moreButton->height() + 4)));
}

// The step of -1 is the one makeMoreMenu() tested with canMove(); the two must stay in agreement,
// as must +1 for moving down.
void TransferCardView::moveEarlierInQueue()
{
    m_queue.move(m_job, -1);
}

void TransferCardView::moveLaterInQueue()
{
    m_queue.move(m_job, +1);
}

void TransferCardView::removeSchedule()
{
    m_queue.removeSchedule(m_job);
}

} // namespace Pallesk
