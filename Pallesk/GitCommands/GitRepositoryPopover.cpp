/*
 * Builds the whole popup in the constructor from a model it keeps for itself, so an open popover
 * does not follow later changes in the repository. The usable widths are worked out first, and the
 * header and value texts are cut to them before they reach the layout, since the window's width is
 * fixed. Value labels carry their row's name as object name, which is how valueOf finds them,
 * while button goes by the visible text. The callbacks in Actions are wrapped by closingFirst, so
 * the popup closes before they run. showAt then sizes and places the finished window.
 */
#include "GitRepositoryPopover.h"

#include "GitRemoteAddress.h"
#include "LocalPath.h"
#include "ProviderPath.h"
#include "SettingsIcon.h"
#include "SymbolIcons.h"
#include "SystemColors.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Pallesk {

namespace {

// The grid's row labels.
constexpr const char* rowTitles[] = {"Branch", "Upstream", "Remote", "Last Commit", "Changes", "Stash"};

// Row titles pass false for selectable; values keep the default, so their text can be marked and
// copied with the mouse.
QLabel* label(const QString& text, QWidget* parent, bool selectable = true)
{
    auto* result = new QLabel(text, parent);
    if (selectable)
        result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return result;
}

// Changes the given label in place and returns it, so a call can wrap the label's creation.
QLabel* secondary(QLabel* label, bool caption)
{
    label->setForegroundRole(QPalette::PlaceholderText);
    if (caption) {
        QFont font = label->font();
        // A 10-point font becomes 8.5 points. fitOneLine measures with the label's font, so this
        // must happen before a text is fitted.
        font.setPointSizeF(font.pointSizeF() * 0.85);
        label->setFont(font);
    }
    return label;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The text broken into lines of at most width (at word boundaries where a word fits, anywhere where it does
// not), at most maxLines of them; when text is left over, the last line ends in "…".
QString fittedLines(const QString& text, const QFont& font, int width, int maxLines)
{
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    // Lines can be created only between beginLayout and endLayout.
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides where the line ends, so it is set before textStart and textLength are
        // used.
        line.setLineWidth(width);
        // With maxLines 2 and one line stored, everything from here on is the last line: it stays
        // whole if it fits the width and is elided otherwise.
        if (lines.size() == maxLines - 1) {
            lines.append(metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        // The spaces at a break belong to the line before it; they are dropped so that they do not
        // widen the label.
        QString part = text.mid(line.textStart(), line.textLength());
        while (part.endsWith(u' '))
            part.chop(1);
        lines.append(part);
    }
    layout.endLayout();
    return lines.join(u'\n');
}

// One line of at most width, cut with "…" where mode says.
void fitOneLine(QLabel* label, const QString& text, int width, Qt::TextElideMode mode)
{
    const QString shown = label->fontMetrics().elidedText(text, mode, width);
    label->setText(shown);
    // The tooltip gives the full text only where something was cut.
    if (shown != text)
        label->setToolTip(text);
}

} // namespace

GitRepositoryPopover::GitRepositoryPopover(GitRepositoryModel model, Actions actions, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_model(std::move(model)), m_actions(std::move(actions))
{
    // Closing also deletes the popover, so it has to be created with new, and a plain pointer to
    // it must not be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(380);
    const GitStatus& status = m_model.status;
    // The widths every text is fitted to: the header's beside the icon, and the grid's value column beside
    // the widest row label.
    const int innerWidth = 380 - 2 * 16;
    // 348 - 32 - 10 = 306: the icon's side and the header's spacing come off. These numbers repeat
    // those given to the layouts below and have to change with them.
    const int headerWidth = innerWidth - 32 - 10;
    // All the row titles are measured, Stash included even when its row is left out, so the
    // columns do not shift with the stash.
    int titleWidth = 0;
    for (const char* title : rowTitles)
        titleWidth = std::max(titleWidth, fontMetrics().horizontalAdvance(QString::fromLatin1(title)));
    // With a widest title of 80 pixels, 348 - 12 - 80 leaves 256 for the values; the 12 is the
    // grid's horizontal spacing.
    const int valueWidth = innerWidth - 12 - titleWidth;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new SettingsIcon(QStringLiteral("arrow.triangle.branch"),
                                       QColor::fromRgba(SystemColors::orange), 32, this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* name = label(QString(), this);
    QFont headline = name->font();
    headline.setBold(true);
    // The bold font is set before fitOneLine measures, as bold text is usually wider.
    name->setFont(headline);
    fitOneLine(name, ProviderPath::lastComponent(status.repositoryPath), headerWidth, Qt::ElideRight);
    titles->addWidget(name);
    auto* folder = new QPushButton(this);
    folder->setObjectName(QStringLiteral("repositoryFolder"));
    folder->setFlat(true);
    folder->setFocusPolicy(Qt::NoFocus);
    folder->setCursor(Qt::PointingHandCursor);
    folder->setToolTip(QStringLiteral("Show the repository’s top folder"));
    const QString shownPath = LocalPath::homeAbbreviated(status.repositoryPath);
    // Cutting in the middle keeps both the start of the path and its last folder in view.
    folder->setText(folder->fontMetrics().elidedText(shownPath, Qt::ElideMiddle, headerWidth));
    folder->setStyleSheet(QStringLiteral("text-align: left; padding: 0; color: palette(link);"));
    connect(folder, &QPushButton::clicked, this, closingFirst(m_actions.showRepositoryFolder));
    titles->addWidget(folder);
    header->addLayout(titles, 1);
    layout->addLayout(header);
    layout->addWidget(divider(this));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);

    auto* branchBox = new QWidget(this);
    auto* branchRow = new QHBoxLayout(branchBox);
    branchRow->setContentsMargins(0, 0, 0, 0);
    branchRow->setSpacing(6);
    auto* branch = label(QString(), branchBox);
    branch->setObjectName(QStringLiteral("Branch"));
    QFont medium = branch->font();
    medium.setWeight(QFont::Medium);
    branch->setFont(medium);
    branchRow->addWidget(branch);
    // Narrowed below when the copy button shares the row, which is why the branch text is fitted
    // only after that button exists.
    int branchWidth = valueWidth;
    if (status.branch) {
        auto* copy = new QToolButton(branchBox);
        copy->setAutoRaise(true);
        copy->setIcon(SymbolIcons::icon(QStringLiteral("doc.on.doc")));
        copy->setToolTip(QStringLiteral("Copy Branch Name"));
        copy->setAccessibleName(QStringLiteral("Copy Branch Name"));
        // Captures the full name, not the label's text, which may be cut. This click leaves the
        // popover open.
        connect(copy, &QToolButton::clicked, this,
                [name = *status.branch] { QApplication::clipboard()->setText(name); });
        branchRow->addWidget(copy);
        // With 256 pixels for values and a button 24 wide, 256 - 6 - 24 = 226 remain for the name.
        branchWidth -= branchRow->spacing() + copy->sizeHint().width();
    }
    fitOneLine(branch, status.branch.value_or(QStringLiteral("No branch checked out")), branchWidth,
               Qt::ElideRight);
    branchRow->addStretch(1);
    addRow(grid, QStringLiteral("Branch"), branchBox);

    auto* upstreamBox = new QWidget(this);
    auto* upstreamColumn = new QVBoxLayout(upstreamBox);
    upstreamColumn->setContentsMargins(0, 0, 0, 0);
    upstreamColumn->setSpacing(2);
    auto* upstream = label(QString(), upstreamBox);
    upstream->setObjectName(QStringLiteral("Upstream"));
    fitOneLine(upstream, status.upstreamBranch.value_or(QStringLiteral("Not pushed yet")), valueWidth,
               Qt::ElideRight);
    upstreamColumn->addWidget(upstream);
    // Without an upstream there is nothing to be ahead of or behind, so the Sync label is not
    // created.
    if (status.upstreamBranch) {
        auto* sync = secondary(label(QString(), upstreamBox), true);
        sync->setObjectName(QStringLiteral("Sync"));
        fitOneLine(sync, m_model.syncSummary(), valueWidth, Qt::ElideRight);
        upstreamColumn->addWidget(sync);
    }
    addRow(grid, QStringLiteral("Upstream"), upstreamBox);

    auto* remoteBox = new QWidget(this);
    auto* remoteColumn = new QVBoxLayout(remoteBox);
    remoteColumn->setContentsMargins(0, 0, 0, 0);
    remoteColumn->setSpacing(2);
    auto* remote = label(QString(), remoteBox);
    remote->setObjectName(QStringLiteral("Remote"));
    fitOneLine(remote, m_model.remoteText(), valueWidth, Qt::ElideMiddle);
    // Set even when the text fits, unlike the tooltip fitOneLine gives.
    remote->setToolTip(m_model.remoteText());
    remoteColumn->addWidget(remote);
    // Each step passes an absent value on: no remote, an address that does not parse, or one
    // without a web address or known site name all end without a link.
    const auto address =
        m_model.details.remoteURL ? GitRemoteAddress::parse(*m_model.details.remoteURL) : std::nullopt;
    const auto web = address ? address->webURL() : std::nullopt;
    const auto site = address ? address->hostDisplayName() : std::nullopt;
    // Web addresses of another scheme get no link either.
    if (web && site && web->scheme() == QStringLiteral("https")) {
        // The label holds rich text, so the address is percent-encoded for the attribute and the
        // site's name is HTML-escaped.
        auto* open = secondary(new QLabel(QStringLiteral("<a href=\"%1\">Open on %2</a>")
                                              .arg(web->toString(QUrl::FullyEncoded), site->toHtmlEscaped()),
                                          remoteBox),
                               true);
        open->setObjectName(QStringLiteral("OpenOnSite"));
        // Takes back the muted colour that secondary set and keeps its smaller font.
        open->setForegroundRole(QPalette::WindowText);
        // A QLabel does not open external links by default; the handler opens the captured address
        // and ignores the one in the signal.
        connect(open, &QLabel::linkActivated, this, [url = *web] { QDesktopServices::openUrl(url); });
        remoteColumn->addWidget(open);
    }
    addRow(grid, QStringLiteral("Remote"), remoteBox);

    if (!m_model.details.lastCommit) {
        auto* none = label(QStringLiteral("No commits yet"), this);
        none->setObjectName(QStringLiteral("Last Commit"));
        addRow(grid, QStringLiteral("Last Commit"), none);
    } else {
        auto* commitBox = new QWidget(this);
        auto* commitColumn = new QVBoxLayout(commitBox);
        commitColumn->setContentsMargins(0, 0, 0, 0);
        commitColumn->setSpacing(2);
        const QString& text = m_model.details.lastCommit->subject;
        auto* subject = label(fittedLines(text, font(), valueWidth, 2), commitBox);
        subject->setObjectName(QStringLiteral("Last Commit"));
        // The closing "…" is the only sign fittedLines gives that text was left out.
        if (subject->text().endsWith(QStringLiteral("…")))
            subject->setToolTip(text);
        commitColumn->addWidget(subject);
        auto* line = secondary(label(QString(), commitBox), true);
        line->setObjectName(QStringLiteral("CommitLine"));
        fitOneLine(line, m_model.lastCommitLine(QDateTime::currentDateTimeUtc()), valueWidth, Qt::ElideRight);
        commitColumn->addWidget(line);
        addRow(grid, QStringLiteral("Last Commit"), commitBox);
    }

    // As many lines as the counts take (six kinds at most).
    auto* changes = label(fittedLines(m_model.changesSummary(), font(), valueWidth, 6), this);
    changes->setObjectName(QStringLiteral("Changes"));
    if (m_model.hasConflicts()) {
        // Works on a copy of the label's palette, so only its text colour changes.
        QPalette red = changes->palette();
        red.setColor(QPalette::WindowText, QColor::fromRgba(SystemColors::red));
        changes->setPalette(red);
    }
    addRow(grid, QStringLiteral("Changes"), changes);
    // With no stash entries the row is missing altogether, and valueOf("Stash") returns null.
    if (m_model.details.stashCount >= 1) {
        auto* stash = label(QString(), this);
        stash->setObjectName(QStringLiteral("Stash"));
        fitOneLine(stash, m_model.stashText(), valueWidth, Qt::ElideRight);
        addRow(grid, QStringLiteral("Stash"), stash);
    }
    // Holds the columns at the widths the texts were fitted to, even when the shown values are
    // short.
    grid->setColumnMinimumWidth(0, titleWidth);
    grid->setColumnMinimumWidth(1, valueWidth);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addWidget(divider(this));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    const auto addButton = [this, buttons](const QString& title, bool enabled, std::function<void()> action) {
        auto* button = new QPushButton(title, this);
        button->setEnabled(enabled);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, closingFirst(std::move(action)));
        buttons->addWidget(button);
    };
    // Conflicts replace the commit button rather than disable it, and Resolve Conflicts is enabled
    // whatever canCommit says.
    if (m_model.hasConflicts())
        addButton(QStringLiteral("Resolve Conflicts…"), true, m_actions.resolveConflicts);
    else
        addButton(QStringLiteral("Commit…"), m_model.canCommit, m_actions.commit);
    addButton(QStringLiteral("Pull"), m_model.canPull, m_actions.pull);
    addButton(QStringLiteral("Push"), m_model.canPush, m_actions.push);
    buttons->addStretch(1);
    auto* terminal = new QToolButton(this);
    terminal->setIcon(SymbolIcons::icon(QStringLiteral("terminal")));
    terminal->setToolTip(QStringLiteral("Open in Terminal"));
    terminal->setAccessibleName(QStringLiteral("Open in Terminal"));
    terminal->setObjectName(QStringLiteral("Open in Terminal"));
    connect(terminal, &QToolButton::clicked, this, closingFirst(m_actions.openInTerminal));
    buttons->addWidget(terminal);
    layout->addLayout(buttons);
}

void GitRepositoryPopover::addRow(QGridLayout* grid, const QString& text, QWidget* value)
{
    // An empty QGridLayout already counts one row, so the first pair lands in row 1 and the others
    // follow in the order of the calls.
    const int row = grid->rowCount();
    grid->addWidget(secondary(label(text, this, false), false), row, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(value, row, 1, Qt::AlignLeft | Qt::AlignTop);
}

std::function<void()> GitRepositoryPopover::closingFirst(std::function<void()> action)
{
    // The action is held by the lambda, not read from m_actions at the click. WA_DeleteOnClose
    // defers the deletion to the event loop, so the lambda is still alive after close(). An empty
    // callback just closes the popover.
    return [this, action = std::move(action)] {
        close();
        if (action)
            action();
    };
}

void GitRepositoryPopover::showAt(QWidget* anchor)
{
    // The size must be settled before the window is shown, because the placement below uses
    // width() and height().
    adjustSize();
    const QPoint top = anchor->mapToGlobal(QPoint(anchor->width() / 2, 0));
    // Centred over the anchor: with its top centre at (600, 700) and a popover of 380 by 400, the
    // corner is (410, 300). With the top at 200 instead, y would be -200 and the popover moves
    // below the anchor.
    QPoint place(top.x() - width() / 2, top.y() - height());
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        if (place.y() < area.top())
            place.setY(anchor->mapToGlobal(QPoint(0, anchor->height())).y());
        // std::clamp needs its lower bound not above the upper one; the max ensures that on a
        // screen narrower than the popover, where the left edge wins.
        place.setX(std::clamp(place.x(), area.left(), std::max(area.left(), area.right() - width())));
    }
    move(place);
    show();
}

// The search is recursive, so it also finds labels nested in a row's box.
QLabel* GitRepositoryPopover::valueOf(const QString& rowLabel) const
{
    return findChild<QLabel*>(rowLabel);
}

// Matches the exact visible text, including "…". The terminal button is a QToolButton and is not
// found here.
QPushButton* GitRepositoryPopover::button(const QString& title) const
{
    for (auto* candidate : findChildren<QPushButton*>()) {
        if (candidate->text() == title)
            return candidate;
    }
    return nullptr;
}

} // namespace Pallesk
