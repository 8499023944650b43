/*
 * Shows a pane's loading or failure overlay and switches it between those two faces. showProgress
 * and showFailure share showFace, which sets the texts, sizes the labels, shows the widget and
 * announces it; they then store the callbacks and title the left button. A button click takes its
 * callback out, hides the overlay through hide, which clears both callbacks and may run onHide,
 * and only then calls what it took. A spinning spinner also serves as the mark that the progress
 * face is the current one.
 */
#include "PaneProgressView.h"

#include "ProgressSpinner.h"
#include "SymbolIcons.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Pallesk {

namespace {

constexpr int labelWidth = 320;
constexpr int spinnerDiameter = 32;
constexpr int symbolSize = 24;

// A label colour of the secondary or tertiary kind: the text colour, faded.
QPalette fadedText(QPalette palette, qreal alpha)
{
    QColor colour = palette.color(QPalette::WindowText);
    colour.setAlphaF(alpha);
    palette.setColor(QPalette::WindowText, colour);
    return palette;
}

QLabel* makeWrappingLabel(QWidget* parent, qreal pointScale, qreal alpha)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setMaximumWidth(labelWidth);
    // Plain text shows a name with angle brackets as it stands; by default QLabel guesses whether
    // a text is rich.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * pointScale);
    label->setFont(font);
    label->setPalette(fadedText(label->palette(), alpha));
    return label;
}

QPushButton* makeButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setAutoDefault(false);
    QFont font = button->font();
    // A 13 point font becomes 11 points.
    font.setPointSizeF(font.pointSizeF() * 11.0 / 13.0);
    button->setFont(font);
    return button;
}

} // namespace

PaneProgressView::PaneProgressView(QWidget* parent)
    : QWidget(parent), m_spinner(new ProgressSpinner(spinnerDiameter, this)),
      m_failureImageView(new QLabel(this)), m_messageLabel(makeWrappingLabel(this, 1.0, 0.7)),
      m_detailLabel(makeWrappingLabel(this, 11.0 / 13.0, 0.45)),
      m_cancelButton(makeButton(QStringLiteral("Cancel"), this)),
      m_retryButton(makeButton(QStringLiteral("Try Again"), this))
{
    m_failureImageView->setPixmap(
        SymbolIcons::icon(QStringLiteral("exclamationmark.triangle")).pixmap(symbolSize, symbolSize));
    m_failureImageView->setAlignment(Qt::AlignCenter);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_retryButton);

    auto* stack = new QVBoxLayout;
    stack->setSpacing(8);
    stack->addWidget(m_spinner, 0, Qt::AlignHCenter);
    stack->addWidget(m_failureImageView, 0, Qt::AlignHCenter);
    stack->addWidget(m_messageLabel, 0, Qt::AlignHCenter);
    stack->addWidget(m_detailLabel, 0, Qt::AlignHCenter);
    stack->addSpacing(4);
    stack->addLayout(buttons);
    stack->setAlignment(buttons, Qt::AlignHCenter);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 0, 20, 0);
    outer->addStretch(1);
    outer->addLayout(stack);
    outer->addStretch(1);

    connect(m_cancelButton, &QPushButton::clicked, this, &PaneProgressView::cancelClicked);
    connect(m_retryButton, &QPushButton::clicked, this, &PaneProgressView::retryClicked);
    setAutoFillBackground(false);
}

void PaneProgressView::showFace(const QString& message, const std::optional<QString>& detail, bool isFailure)
{
    m_messageLabel->setText(message);
    m_detailLabel->setText(detail.value_or(QString()));
    m_detailLabel->setHidden(!detail.has_value());
    fitLabels();
    m_failureImageView->setHidden(!isFailure);
    m_retryButton->setHidden(!isFailure);
    m_cancelButton->setHidden(false);
    QWidget::show();
    raise();

    m_announcement = detail ? message + u' ' + *detail : message;
    // The name is set before the event is sent, so that assistive technology answering the alert
    // finds the new words on the label. With a detail the name holds both texts, so one alert
    // covers them.
    m_messageLabel->setAccessibleName(m_announcement);
    QAccessibleEvent announcement(m_messageLabel, QAccessible::Alert);
    QAccessible::updateAccessibility(&announcement);
}

void PaneProgressView::fitLabels()
{
    // The outer margins leave 20 points on either side.
    const int room = width() > 40 ? width() - 40 : labelWidth;
    for (QLabel* label : {m_messageLabel, m_detailLabel}) {
        const int oneLine = label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin() + 1;
        const int fitted = std::max(1, std::min({labelWidth, room, oneLine}));
        label->setFixedWidth(fitted);
        label->setFixedHeight(label->text().isEmpty() ? 0 : label->heightForWidth(fitted));
    }
}

void PaneProgressView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitLabels();
}

// The short path needs both tests: the failure face is showing too, but with its spinner stopped,
// so progress after a failure sets up the whole face again. The newest cancel replaces the earlier
// one even when only the words change.
void PaneProgressView::showProgress(const QString& message, std::function<void()> cancel)
{
    // A progress already shown only changes its words (a listing's growing count): no new announcement.
    if (!isHidden() && m_spinner->isSpinning()) {
        m_messageLabel->setText(message);
        m_messageLabel->setAccessibleName(message);
        fitLabels();
        onCancel = std::move(cancel);
        return;
    }
    showFace(message, std::nullopt, false);
    onCancel = std::move(cancel);
    onRetry = nullptr;
    m_cancelButton->setText(QStringLiteral("Cancel"));
    m_spinner->start();
}

void PaneProgressView::showFailure(const QString& message, const std::optional<QString>& detail,
                                   std::function<void()> retry)
{
    m_spinner->stop();
    showFace(message, detail, true);
    // With no callback stored, the "OK" button just hides the overlay.
    onCancel = nullptr;
    onRetry = std::move(retry);
    m_cancelButton->setText(QStringLiteral("OK"));
}

void PaneProgressView::hide()
{
    // isHidden looks at the overlay's own state, so one shown inside a hidden window still counts
    // as showing.
    const bool wasShowing = !isHidden();
    QWidget::hide();
    // The callbacks are cleared and the spinner is stopped before onHide runs, so an onHide that
    // shows a new face keeps what it sets.
    onCancel = nullptr;
    onRetry = nullptr;
    m_spinner->stop();
    if (wasShowing && onHide)
        onHide();
}

void PaneProgressView::cancelClicked()
{
    // Taken out before hide, which would clear it.
    auto action = std::move(onCancel);
    hide();
    if (action)
        action();
}

void PaneProgressView::retryClicked()
{
    auto action = std::move(onRetry);
    // Hiding comes before the action, so a retry that calls showProgress leaves the overlay on
    // screen; the other order would hide it again.
    hide();
    if (action)
        action();
}

// This fill is what makes the overlay opaque, since automatic background filling is off.
void PaneProgressView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect() & rect(), palette().color(QPalette::Base));
}

// QWidget ignores mouse events by default, which hands them on to the parent. Accepting the press,
// the release and the double click ends them here.
void PaneProgressView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void PaneProgressView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void PaneProgressView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

} // namespace Pallesk
