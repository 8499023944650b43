/*
 * Builds the header, the terminal view and the ended state as child widgets and passes traffic
 * between them and the TerminalShell. Clicks and the pane's calls go down to the shell; its
 * runningChanged and folderLabelChanged signals come back to the update slots. Those slots ask the
 * shell for its present state, so no copy of it is kept here that could fall out of step. Requests
 * that concern the pane leave through the three callbacks, which may stay empty.
 */
#include "TerminalViewController.h"

#include "SymbolIcons.h"
#include "TerminalShell.h"
#include "TerminalView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pallesk {

namespace {

// A label that shortens its text in the middle when it lacks the room.
class MiddleElidingLabel final : public QLabel {
public:
    using QLabel::QLabel;

    // The zero width lets a layout squeeze the label to less than its text needs; QLabel's own
    // hint would hold the row open for a long path. The height stays QLabel's, so the line is not
    // cut.
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // Replaces QLabel's painting, which would cut the text off at the edge. The text is shortened
    // afresh from text() at each paint, so text() keeps the whole string and a resize needs no
    // extra work.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The same colour role that useSecondaryColor() changes, so the label follows it although
        // it paints itself.
        painter.setPen(palette().color(foregroundRole()));
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
        painter.drawText(contentsRect(), int(alignment()), shown);
    }
};

// Takes 1.5 points off the widget's font but stops at 7: 10 points become 8.5, while 8 would
// become 6.5 and is raised to 7. A font sized in pixels reports -1 as its point size and so gets 7
// as well.
QFont smallFont(const QWidget* widget, bool bold)
{
    QFont font = widget->font();
    font.setPointSizeF(std::max(7.0, font.pointSizeF() - 1.5));
    font.setBold(bold);
    return font;
}

// Works on a copy of the palette, as a widget's palette can't be changed in place. Without a
// colour group, setColor() writes the active, inactive and disabled groups alike, so the text
// keeps this colour when the window loses the focus.
void useSecondaryColor(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    widget->setPalette(palette);
}

QToolButton* makeHeaderButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIconSize(QSize(14, 14));
    // A click on a header button must not take the keyboard focus away from the terminal.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// The shell is made in the initializer list because the body depends on it: the view draws its
// session, and makeHeader() reads its follow setting.
TerminalViewController::TerminalViewController(QWidget* parent)
    : QWidget(parent), m_shell(new TerminalShell(this))
{
    resize(280, 600);
    m_terminalView = new TerminalView(&m_shell->session(), this);
    m_terminalView->resize(280, 400);
    m_terminalView->setAccessibleName(tr("Terminal"));
    connect(m_terminalView, &TerminalView::clicked, this, &TerminalViewController::terminalClicked);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(4);
    layout->addWidget(makeHeader());

    auto* body = new QGridLayout;
    body->setContentsMargins(6, 0, 2, 0);
    body->addWidget(m_terminalView, 0, 0);
    // Shares the grid cell of the terminal view, so both lie in the same spot;
    // updateRunningState() decides which of them shows.
    body->addWidget(makeEndedStack(), 0, 0, Qt::AlignCenter);
    // The stretch gives all spare height to the terminal and leaves the header at its own height.
    layout->addLayout(body, 1);

    // Connected last: the slots use the labels, the view and the ended stack without a null check,
    // so these must exist before the first signal.
    connect(m_shell, &TerminalShell::runningChanged, this, &TerminalViewController::updateRunningState);
    connect(m_shell, &TerminalShell::folderLabelChanged, this, &TerminalViewController::updateFolderLabel);
}

TerminalViewController::~TerminalViewController() = default;

QWidget* TerminalViewController::makeHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(10, 0, 8, 0);
    row->setSpacing(8);

    m_titleLabel = new QLabel(tr("Terminal"), header);
    m_titleLabel->setFont(smallFont(this, true));
    useSecondaryColor(m_titleLabel);

    m_folderLabel = new MiddleElidingLabel(header);
    m_folderLabel->setFont(smallFont(this, false));
    // With the width ignored, the length of the folder text has no say in the layout. Together
    // with its stretch of 1 in the row, the label gets what the title and the buttons leave over.
    m_folderLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    useSecondaryColor(m_folderLabel);

    m_followButton = makeHeaderButton(header);
    m_followButton->setCheckable(true);
    // Set before toggled is connected, so that showing the initial state doesn't write it back to
    // the shell.
    m_followButton->setChecked(m_shell->followsTab());
    m_followButton->setText(tr("Follow Tab"));
    m_followButton->setFont(smallFont(this, false));
    m_followButton->setIcon(SymbolIcons::icon(QStringLiteral("link")));
    m_followButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_followButton->setToolTip(
        tr("Go to each folder this tab opens, whenever the shell is waiting at its prompt"));
    connect(m_followButton, &QToolButton::toggled, this, &TerminalViewController::toggleFollowing);

    m_hideButton = makeHeaderButton(header);
    m_hideButton->setIcon(SymbolIcons::icon(QStringLiteral("chevron.down")));
    m_hideButton->setAccessibleName(tr("Hide Terminal"));
    m_hideButton->setToolTip(tr("Hide Terminal (keeps running)"));
    connect(m_hideButton, &QToolButton::clicked, this, &TerminalViewController::hideClicked);

    m_closeButton = makeHeaderButton(header);
    m_closeButton->setIcon(SymbolIcons::icon(QStringLiteral("xmark")));
    m_closeButton->setAccessibleName(tr("Close Terminal"));
    m_closeButton->setToolTip(tr("Close Terminal (ends the shell)"));
    connect(m_closeButton, &QToolButton::clicked, this, &TerminalViewController::closeClicked);

    row->addWidget(m_titleLabel);
    row->addWidget(m_folderLabel, 1);
    row->addWidget(m_followButton);
    row->addWidget(m_hideButton);
    row->addWidget(m_closeButton);
    return header;
}

QWidget* TerminalViewController::makeEndedStack()
{
    m_endedStack = new QWidget(this);
    auto* stack = new QVBoxLayout(m_endedStack);
    stack->setSpacing(10);
    m_endedLabel = new QLabel(tr("The shell has ended."), m_endedStack);
    m_endedLabel->setAlignment(Qt::AlignCenter);
    useSecondaryColor(m_endedLabel);
    m_startButton = new QPushButton(tr("Start New Shell"), m_endedStack);
    connect(m_startButton, &QPushButton::clicked, this, &TerminalViewController::startNewShell);
    stack->addWidget(m_endedLabel);
    stack->addWidget(m_startButton, 0, Qt::AlignCenter);
    // Until the first runningChanged, the user sees the view and not the message that a shell has
    // ended.
    m_endedStack->hide();
    return m_endedStack;
}

void TerminalViewController::paneDidChangeFolder(const QString& path, bool isLocal)
{
    m_shell->paneDidChangeFolder(path, isLocal);
}

void TerminalViewController::startShell()
{
    m_shell->startShell();
}

void TerminalViewController::changeDirectory(const QString& path)
{
    m_shell->changeDirectory(path);
}

bool TerminalViewController::isShellRunning() const
{
    return m_shell->isShellRunning();
}

bool TerminalViewController::isRunningCommand() const
{
    return m_shell->isRunningCommand();
}

void TerminalViewController::terminateShell()
{
    m_shell->terminate();
}

void TerminalViewController::updateFolderLabel()
{
    m_folderLabel->setText(m_shell->folderLabelText());
    // No value means no change: the tool tip set before stays.
    if (const auto toolTip = m_shell->folderLabelToolTip())
        m_folderLabel->setToolTip(*toolTip);
    m_folderLabel->update();
}

// Shows exactly one of the two widgets in the shared cell. The folder label is refreshed too,
// since its text comes from the same shell.
void TerminalViewController::updateRunningState()
{
    const bool running = m_shell->isShellRunning();
    m_endedStack->setVisible(!running);
    m_terminalView->setVisible(running);
    updateFolderLabel();
}

// An empty std::function throws when called, hence the test here and in the other callbacks.
void TerminalViewController::hideClicked()
{
    if (onHide)
        onHide();
}

void TerminalViewController::closeClicked()
{
    if (onClose)
        onClose();
}

void TerminalViewController::terminalClicked()
{
    if (onFocus)
        onFocus();
}

// The toggled signal arrives when the button has already changed, so the test then finds nothing
// to do. Called with another value, setChecked() emits toggled and enters this slot again; the
// states now agree, which ends the recursion after one round.
void TerminalViewController::toggleFollowing(bool checked)
{
    if (m_followButton->isChecked() != checked)
        m_followButton->setChecked(checked);
    m_shell->setFollowsTab(checked);
}

// The shell is started before the focus is set, because the view stays hidden until
// updateRunningState() finds a shell running. onFocus is called even when the window is not
// visible.
void TerminalViewController::startNewShell()
{
    m_shell->startNewShell();
    if (window() && window()->isVisible())
        m_terminalView->setFocus(Qt::OtherFocusReason);
    if (onFocus)
        onFocus();
}

} // namespace Pallesk
