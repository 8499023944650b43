/*
 * Builds the sheet for one problem report from top to bottom: header, file table, git's message,
 * buttons. The constructor decides from the report which of the optional parts exist, so the two
 * widget pointers stay null for parts that were left out. Clicks on files and buttons lead to the
 * host's callbacks or the report's action, and each callback is tested before it is called, so a
 * host may leave some unset. Closing is the host's job: reject() only passes the request on.
 */
#include "GitProblemView.h"

#include "FileBadges.h"
#include "SettingsIcon.h"
#include "SystemColors.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Pallesk {

namespace {

QLabel* wrappingLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// Both arguments are moved into members first, so the body must read m_report; the report
// parameter has been moved from by then.
GitProblemView::GitProblemView(GitProblemReport report, Callbacks callbacks, QWidget* parent)
    : QDialog(parent), m_report(std::move(report)), m_callbacks(std::move(callbacks))
{
    setWindowTitle(m_report.title);
    setFixedWidth(600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    // Keeps the sheet at the layout's size hint, so it grows and shrinks by itself when git's
    // message is shown or hidden. It also means that the contents, not only the fixed width above,
    // determine how wide the sheet is.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new SettingsIcon(QStringLiteral("exclamationmark.triangle.fill"),
                                       QColor::fromRgba(SystemColors::orange), 40, this),
                      0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = wrappingLabel(m_report.title, this);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    texts->addWidget(title);
    auto* explanation = wrappingLabel(m_report.explanation, this);
    explanation->setForegroundRole(QPalette::PlaceholderText);
    // What is left of 600 after the two side margins (20 + 20), the icon (40) and the gap beside
    // it (12): 508. Change it together with those values, or the header row no longer adds up to
    // the sheet's width.
    explanation->setFixedWidth(600 - 40 - 40 - 12);
    texts->addWidget(explanation);
    header->addLayout(texts, 1);
    layout->addLayout(header);

    if (!m_report.files.isEmpty())
        addFileTable(layout);
    if (m_report.gitMessage)
        addGitMessage(layout);
    addButtons(layout);
}

int GitProblemView::tableHeight(int fileCount)
{
    // One file gives 28 * 3 + 44 = 128, five give 184, and twenty stop at eight rows, 268, with
    // the rest reached by scrolling.
    return 28 * std::clamp(fileCount, 3, 8) + 44;
}

void GitProblemView::addFileTable(QVBoxLayout* layout)
{
    m_files = new QTreeWidget(this);
    m_files->setColumnCount(2);
    m_files->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Problem")});
    m_files->setRootIsDecorated(false);
    m_files->setAlternatingRowColors(true);
    m_files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_files->setTextElideMode(Qt::ElideMiddle);
    m_files->setFixedHeight(tableHeight(int(m_report.files.size())));
    m_files->header()->resizeSection(0, 330);
    for (const auto& file : m_report.files) {
        // Passing the tree as parent adds the row to it and makes the tree its owner.
        auto* row = new QTreeWidgetItem(m_files, {file.relativePath, file.problem});
        row->setIcon(0, FileBadges::gitStateImage(file.state, std::nullopt, palette()));
        row->setToolTip(0, file.relativePath);
        row->setToolTip(1, file.problem);
        // The double-click and menu handlers read the path back from this role, so it must hold
        // the unaltered path whatever the column displays.
        row->setData(0, Qt::UserRole, file.relativePath);
        // Gives assistive technology the state in words, since the icon alone shows it only as a
        // picture. A state without a badge gets an empty description.
        row->setData(0, Qt::AccessibleDescriptionRole,
                     FileBadges::gitStateBadge(file.state) ? FileBadges::gitStateBadge(file.state)->label
                                                           : QString());
        row->setForeground(1, palette().brush(QPalette::PlaceholderText));
    }
    connect(m_files, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item)
            showFirstOf({item->data(0, Qt::UserRole).toString()});
    });
    m_files->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_files, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        // The position is in viewport coordinates, which itemAt expects and which the menu's
        // mapToGlobal call below must use too. A click below the last row finds no item and opens
        // no menu.
        QTreeWidgetItem* clicked = m_files->itemAt(position);
        if (!clicked)
            return;
        // The clicked rows: the selection when the click fell on it, else the clicked row alone.
        QStringList paths;
        if (clicked->isSelected()) {
            for (auto* item : m_files->selectedItems())
                paths.append(item->data(0, Qt::UserRole).toString());
        } else {
            paths.append(clicked->data(0, Qt::UserRole).toString());
        }
        QMenu menu(this);
        // The paths are captured by value. Even with several rows selected, showFirstOf passes on
        // only the first of them, which need not be the row that was clicked.
        menu.addAction(QStringLiteral("Show in Pallesk"), this, [this, paths] { showFirstOf(paths); });
        menu.exec(m_files->viewport()->mapToGlobal(position));
    });
    auto* files = new QVBoxLayout;
    files->setSpacing(4);
    files->addWidget(m_files);
    auto* hint = new QLabel(QStringLiteral("Double-click a file to show it."), this);
    QFont caption = hint->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    hint->setFont(caption);
    hint->setForegroundRole(QPalette::PlaceholderText);
    files->addWidget(hint);
    layout->addLayout(files);
}

// Dereferences m_report.gitMessage, so it may be called only when the report has one; the
// constructor checks this.
void GitProblemView::addGitMessage(QVBoxLayout* layout)
{
    auto* disclosure = new QToolButton(this);
    disclosure->setText(QStringLiteral("Git’s Message"));
    disclosure->setCheckable(true);
    disclosure->setChecked(false);
    disclosure->setAutoRaise(true);
    disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure->setArrowType(Qt::RightArrow);
    m_gitMessage = new QPlainTextEdit(*m_report.gitMessage, this);
    m_gitMessage->setReadOnly(true);
    m_gitMessage->setMaximumHeight(140);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_gitMessage->setFont(mono);
    m_gitMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_gitMessage->hide();
    // The arrow and the text's visibility change together here, starting from the unchecked,
    // hidden state set above.
    connect(disclosure, &QToolButton::toggled, this, [this, disclosure](bool shown) {
        disclosure->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
        m_gitMessage->setVisible(shown);
    });
    layout->addWidget(disclosure, 0, Qt::AlignLeft);
    layout->addWidget(m_gitMessage);
}

void GitProblemView::addButtons(QVBoxLayout* layout)
{
    auto* buttons = new QHBoxLayout;
    auto* terminal = new QPushButton(QStringLiteral("Open in Terminal"), this);
    // Push buttons in a dialog are auto-default and would take over Return when focused. Turning
    // this off here and on the action button leaves Return to OK.
    terminal->setAutoDefault(false);
    connect(terminal, &QPushButton::clicked, this, [this] {
        if (m_callbacks.openInTerminal)
            m_callbacks.openInTerminal();
    });
    buttons->addWidget(terminal);
    buttons->addStretch(1);
    if (m_report.action) {
        auto* action = new QPushButton(m_report.action->title, this);
        action->setAutoDefault(false);
        connect(action, &QPushButton::clicked, this, [this] {
            // The action closes the sheet itself; a copy outlives it.
            const auto perform = m_report.action->perform;
            if (perform)
                perform();
        });
        buttons->addWidget(action);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    // reject() is overridden, so OK takes the same path as Escape and ends in the dismiss
    // callback.
    connect(ok, &QPushButton::clicked, this, &GitProblemView::reject);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
}

void GitProblemView::showFirstOf(const QStringList& relativePaths)
{
    if (!relativePaths.isEmpty() && m_callbacks.showFile)
        m_callbacks.showFile(relativePaths.first());
}

void GitProblemView::reject()
{
    // QDialog::reject() is deliberately not called, as it would hide the sheet without the host.
    // Without a dismiss callback, OK and Escape do nothing.
    if (m_callbacks.dismiss)
        m_callbacks.dismiss();
}

} // namespace Pallesk
