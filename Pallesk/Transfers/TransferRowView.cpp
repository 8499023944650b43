/*
 * Shows one transfer job as a row of widgets and passes its button clicks to the queue. The
 * constructor builds the widgets and their layout once, then update() copies the job's present
 * state into them and can be called again whenever the job changes. Texts and symbols are compared
 * with what is already shown, so an unchanged one is not set again. The row does not change the
 * job itself: pausing and cancelling go through the queue, which is held by reference and must
 * outlive the row.
 */
#include "TransferRowView.h"

#include "ElidingLabel.h"
#include "SymbolIcons.h"
#include "TransferProgressValue.h"
#include "TransferQueue.h"
#include "TransferViewStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

namespace Pallesk {

namespace Style = TransferViewStyle;
using Kind = TransferJob::State::Kind;

namespace {

// The symbol is smaller than its box, leaving 3 points on each side when centred.
constexpr int statusSide = 22;
constexpr int statusSymbolSide = 16;
constexpr int buttonSide = 22;
constexpr int buttonSymbolSide = 13;

QToolButton* makeSymbolButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(buttonSide, buttonSide);
    button->setIconSize(QSize(buttonSymbolSide, buttonSymbolSide));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The button can be reached with Tab, but a click does not take the focus from another widget.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

// The child widgets must exist before buildLayout() arranges them, and update() relies on both.
// Each has the row as its parent and is deleted with it.
TransferRowView::TransferRowView(TransferJobPtr job, TransferQueue& queue, QWidget* parent)
    : QWidget(parent), m_job(std::move(job)), m_queue(queue), m_statusImageView(new QLabel(this)),
      m_titleLabel(new ElidingLabel(Qt::ElideMiddle, this)), m_progressIndicator(new QProgressBar(this)),
      m_detailLabel(new ElidingLabel(Qt::ElideMiddle, this)), m_pauseButton(makeSymbolButton(this)),
      m_cancelButton(makeSymbolButton(this))
{
    buildLayout();
    update();
}

// Sets up what stays the same for the row's life; whatever depends on the job's state is left to
// update().
void TransferRowView::buildLayout()
{
    m_statusImageView->setFixedSize(statusSide, statusSide);
    m_statusImageView->setAlignment(Qt::AlignCenter);

    m_titleLabel->setFont(Style::systemFont(0, QFont::Medium));
    m_detailLabel->setFont(Style::smallFont());
    // The bar counts in fixed steps and not in bytes, since QProgressBar holds int values that
    // large transfers would exceed.
    m_progressIndicator->setRange(0, TransferProgressValue::steps);
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setMaximumHeight(6);

    const QColor tint = Style::tertiaryTextColor(palette());
    m_cancelButton->setIcon(
        SymbolIcons::tintedIcon(QStringLiteral("xmark.circle.fill"), tint, buttonSymbolSide));
    m_cancelButton->setAccessibleName(QStringLiteral("Cancel transfer"));
    m_cancelButton->setToolTip(QStringLiteral("Cancel"));
    connect(m_pauseButton, &QToolButton::clicked, this, &TransferRowView::togglePause);
    connect(m_cancelButton, &QToolButton::clicked, this, &TransferRowView::cancel);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    buttons->addWidget(m_pauseButton);
    buttons->addWidget(m_cancelButton);

    // The title runs to the row's trailing edge; the buttons of an active job sit beside the bar and the
    // state text, so a title that fits an ended row is never cut while its job runs.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(4);
    // The symbol spans all three rows in column 0. The title covers columns 1 and 2, while the
    // buttons take column 2 beside rows 1 and 2 only.
    layout->addWidget(m_statusImageView, 0, 0, 3, 1, Qt::AlignTop);
    layout->addWidget(m_titleLabel, 0, 1, 1, 2);
    layout->addWidget(m_progressIndicator, 1, 1);
    layout->addWidget(m_detailLabel, 2, 1);
    layout->addLayout(buttons, 1, 2, 2, 1, Qt::AlignVCenter);
    // Extra width goes to the middle column, so the bar and the state text grow and the buttons
    // stay at the trailing edge.
    layout->setColumnStretch(1, 1);
}

void TransferRowView::update()
{
    const TransferJob& job = *m_job;
    const auto kind = job.state.kind();

    // The null check forces the first drawing, even if the job's symbol equals the initial value
    // of m_statusSymbol.
    if (const auto symbol = job.statusSymbol();
        symbol != m_statusSymbol || m_statusImageView->pixmap().isNull()) {
        m_statusSymbol = symbol;
        m_statusImageView->setPixmap(Style::statusPixmap(symbol, palette(), statusSymbolSide));
    }

    const QString title = job.title();
    // Compared with the full text, because the visible one may be elided; the tooltip shows the
    // whole title.
    if (title != m_titleLabel->fullText()) {
        m_titleLabel->setFullText(title);
        m_titleLabel->setToolTip(Style::plainToolTip(title));
    }

    TransferProgressValue::apply(m_progressIndicator, job,
                                 job.state.isOneOf({Kind::waiting, Kind::cancelling}));
    m_progressIndicator->setVisible(job.state.isActive());

    // The time comes from the queue's clock, so the text can change between calls while the job's
    // state does not.
    const QString detail = job.stateText(m_queue.services().clock->currentDate());
    if (detail != m_detailLabel->fullText()) {
        m_detailLabel->setFullText(detail);
        m_detailLabel->setToolTip(Style::plainToolTip(detail));
    }
    // Set on every call so that the red of a failure gives way once the job is in another state.
    Style::setTextColor(m_detailLabel, kind == Kind::failed ? statusTintColor(StatusTint::red, palette())
                                                            : Style::secondaryTextColor(palette()));

    const bool paused = kind == Kind::paused;
    const QString pauseSymbol =
        paused ? QStringLiteral("play.circle.fill") : QStringLiteral("pause.circle.fill");
    // m_pauseSymbol starts empty, so the first call always sets the icon. Name and tooltip depend
    // on the same paused flag and change along with it.
    if (pauseSymbol != m_pauseSymbol) {
        m_pauseSymbol = pauseSymbol;
        m_pauseButton->setIcon(
            SymbolIcons::tintedIcon(pauseSymbol, Style::tertiaryTextColor(palette()), buttonSymbolSide));
        m_pauseButton->setAccessibleName(paused ? QStringLiteral("Resume transfer")
                                                : QStringLiteral("Pause transfer"));
        m_pauseButton->setToolTip(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    }
    // A waiting job can be cancelled but not paused. While a job is cancelling both buttons are
    // hidden, so cancel cannot be clicked twice.
    m_pauseButton->setVisible(job.canPause && job.state.isOneOf({Kind::running, Kind::paused}));
    m_cancelButton->setVisible(job.state.isOneOf({Kind::waiting, Kind::running, Kind::paused}));
}

void TransferRowView::togglePause()
{
    // The queue's controls run the rescheduling steps and post the change themselves.
    m_queue.togglePause(m_job);
}

// Only asks the queue; the row shows the result at its next update().
void TransferRowView::cancel()
{
    m_queue.cancel(m_job);
}

} // namespace Pallesk
