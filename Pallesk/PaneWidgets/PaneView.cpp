/*
 * Assembles the pane's widgets into one column and lets the file area take the spare height.
 * Inside that area the file views, the no-results message and the progress overlay occupy the same
 * grid cell, so stacking order decides what is seen. The constructor sets that order up and
 * addFileView() restores it for each view added later. The Git branch button is painted by this
 * view's event filter instead of by the button.
 */
#include "PaneView.h"

#include "ActivePaneIndicatorView.h"
#include "FileTableView.h"
#include "PaneProgressView.h"
#include "PaneSearchBar.h"
#include "PathControl.h"
#include "StatusLabel.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pallesk {

namespace {

// The button starts hidden, so it takes no room in the status row until it is shown. Without a
// focus policy, clicking it leaves the keyboard focus where it was.
QToolButton* makeStatusButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->hide();
    return button;
}

} // namespace

PaneView::PaneView(ActivePaneIndicatorView* activeIndicator, QWidget* parent)
    : QWidget(parent), m_activeIndicator(activeIndicator), m_pathControl(new PathControl(this)),
      m_searchBar(new PaneSearchBar(this)), m_tableView(new FileTableView(this)),
      m_noResultsLabel(new QLabel(this)), m_progressView(new PaneProgressView(this)),
      m_statusLabel(new StatusLabel(this)), m_gitBranchButton(makeStatusButton(this)),
      m_hiddenTerminalButton(makeStatusButton(this))
{
    resize(480, 600);
    // The indicator is created by the caller and must not be null. Reparenting it here makes Qt
    // delete it together with this view.
    m_activeIndicator->setParent(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_activeIndicator);

    auto* pathRow = new QHBoxLayout;
    pathRow->setContentsMargins(8, 4, 8, 4);
    pathRow->addWidget(m_pathControl);
    layout->addLayout(pathRow);

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setFixedHeight(1);
    layout->addWidget(separator);

    // A hidden widget takes no space in the layout, so the files move up to the separator while
    // the bar is closed.
    m_searchBar->hide();
    layout->addWidget(m_searchBar);

    // The file views, the no-results message and the overlay share one frame; later ones lie above.
    auto* files = new QWidget(this);
    auto* stack = new QGridLayout(files);
    // Kept as members because addFileView() puts later views into the same widget and grid cell.
    m_fileArea = files;
    m_fileStack = stack;
    stack->setContentsMargins(0, 0, 0, 0);
    m_tableView->setParent(files);
    stack->addWidget(m_tableView, 0, 0);
    m_noResultsLabel->setParent(files);
    m_noResultsLabel->setWordWrap(true);
    m_noResultsLabel->setAlignment(Qt::AlignCenter);
    m_noResultsLabel->setContentsMargins(24, 0, 24, 0);
    m_noResultsLabel->setForegroundRole(QPalette::PlaceholderText);
    // Lets clicks pass through the message to the file view beneath it.
    m_noResultsLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_noResultsLabel->hide();
    stack->addWidget(m_noResultsLabel, 0, 0);
    m_progressView->setParent(files);
    m_progressView->hide();
    stack->addWidget(m_progressView, 0, 0);
    // The only stretch in the column, so extra height goes to the files while the other rows keep
    // their natural height.
    layout->addWidget(files, 1);

    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(10, 5, 10, 6);
    statusRow->setSpacing(10);
    // The status line takes the spare width, which keeps the buttons at the right edge.
    statusRow->addWidget(m_statusLabel, 1);
    statusRow->addWidget(m_gitBranchButton);
    statusRow->addWidget(m_hiddenTerminalButton);
    m_hiddenTerminalButton->setToolTip(QStringLiteral("Show this tab’s Terminal, which is still running"));
    m_hiddenTerminalButton->setAccessibleName(QStringLiteral("Show Terminal"));
    m_gitBranchButton->setAccessibleDescription(QStringLiteral("Shows the repository’s details"));
    // The capsule shows the branch and its tooltip, and a click shows the repository's details; it is drawn
    // without a button's frame.
    m_gitBranchButton->installEventFilter(this);
    layout->addLayout(statusRow);
}

bool PaneView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_gitBranchButton) {
        switch (event->type()) {
        case QEvent::Paint: {
            // The capsule alone, without the raised frame of a button under the mouse.
            QPainter painter(m_gitBranchButton);
            // The icon is drawn at the button's icon size and centred, so whoever sets the icon
            // also controls the capsule's extent through that size.
            const QSize size = m_gitBranchButton->iconSize();
            QRect place(QPoint(0, 0), size);
            place.moveCenter(m_gitBranchButton->rect().center());
            m_gitBranchButton->icon().paint(&painter, place);
            // Consumes the event, which keeps the button from painting its own frame over the
            // capsule. Other events fall through, so hovering, clicking and the tooltip still work
            // as usual.
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PaneView::addFileView(QWidget* view)
{
    // Reparenting hands the view to the file area, which then deletes it.
    view->setParent(m_fileArea);
    m_fileStack->addWidget(view, 0, 0);
    // A newly added child lies above its siblings and would cover both of these. The order
    // matters: the overlay is raised last so that it also stays above the message.
    m_noResultsLabel->raise();
    m_progressView->raise();
}

} // namespace Pallesk
