/*
 * Builds a fixed-width dialog once and afterwards only repaints it from the model. Clicks call the
 * model's methods, the model answers with changed(), and showModel writes its whole state back
 * into the widgets, so nothing about the conflict is stored here. The selection is what flows the
 * other way, and m_isShowing keeps a repaint from being taken for a user's choice. The dialog does
 * not close itself: reject only calls the host's callback, and the host ends the sheet with
 * done().
 */
#include "GitConflictsView.h"

#include "FileBadges.h"
#include "GitConflictsModel.h"
#include "SettingsIcon.h"
#include "Sheets.h"
#include "SymbolIcons.h"
#include "SystemColors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Pallesk {

namespace {

// The palette role is looked up when the label paints, so the dimmed colour follows a change of
// colour scheme, which a fixed colour would not.
QLabel* secondaryLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

// The model must not be null, as it is used here at once, and must live as long as the widgets can
// call it, since the slots reach it without a check. GitPaneCommands sees to that by making the
// view the model's parent.
GitConflictsView::GitConflictsView(GitConflictsModel* model, std::function<void()> onClose,
                                   OpenFiles openFiles, QWidget* parent)
    : QDialog(parent), m_model(model), m_onClose(std::move(onClose)), m_openFiles(std::move(openFiles))
{
    setWindowTitle(QStringLiteral("Resolve Conflicts"));
    setFixedWidth(620);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new SettingsIcon(QStringLiteral("arrow.triangle.merge"),
                                       QColor::fromRgba(SystemColors::red), 40, this),
                      0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_title = new QLabel(this);
    QFont headline = m_title->font();
    headline.setBold(true);
    m_title->setFont(headline);
    texts->addWidget(m_title);
    m_explanation = secondaryLabel(this);
    m_explanation->setWordWrap(true);
    texts->addWidget(m_explanation);
    header->addLayout(texts, 1);
    layout->addLayout(header);

    m_files = new QTreeWidget(this);
    m_files->setColumnCount(2);
    m_files->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Status")});
    m_files->setRootIsDecorated(false);
    m_files->setAlternatingRowColors(true);
    m_files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Cutting a long path in the middle keeps its first folders and the file name readable; the
    // tooltip set in fillRows has the whole path.
    m_files->setTextElideMode(Qt::ElideMiddle);
    m_files->header()->resizeSection(0, 400);
    connect(m_files, &QTreeWidget::itemSelectionChanged, this, [this] {
        // fillRows selects rows too, which raises this same signal. Without the guard a
        // half-filled table would be written to the model as the new selection.
        if (m_isShowing)
            return;
        QSet<QString> paths;
        for (auto* item : m_files->selectedItems())
            paths.insert(item->data(0, Qt::UserRole).toString());
        m_model->setSelectedPaths(std::move(paths));
    });
    connect(m_files, &QTreeWidget::itemDoubleClicked, this, [this] { openSelection(); });
    m_files->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_files, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        if (!m_files->itemAt(position))
            return;
        // The same condition as for the buttons in showModel, taken once as the menu opens. It
        // asks for files still in conflict, so a selection of resolved files leaves only Open
        // enabled.
        const bool canAct = !m_model->isWorking() && !m_model->selectedFiles().isEmpty();
        QMenu menu(this);
        menu.addAction(QStringLiteral("Use Yours"), m_model, [this] { m_model->takeVersion(false); })
            ->setEnabled(canAct);
        menu.addAction(QStringLiteral("Use Incoming"), m_model, [this] { m_model->takeVersion(true); })
            ->setEnabled(canAct);
        menu.addSeparator();
        menu.addAction(QStringLiteral("Open"), this, [this] { openSelection(); });
        menu.addAction(QStringLiteral("Mark as Resolved"), m_model, &GitConflictsModel::markResolved)
            ->setEnabled(canAct);
        // The signal gives the position in viewport coordinates, so the viewport has to map it;
        // the tree's own origin lies above the header.
        menu.exec(m_files->viewport()->mapToGlobal(position));
    });
    layout->addWidget(m_files);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    const auto addButton = [this, actions](const QString& title) {
        auto* button = new QPushButton(title, this);
        // Push buttons in a dialog are auto-default, so Return would press the focused one.
        // Turning that off here, on Abort and on Close leaves Return to the finishing button.
        button->setAutoDefault(false);
        actions->addWidget(button);
        return button;
    };
    m_useYours = addButton(QStringLiteral("Use Yours"));
    connect(m_useYours, &QPushButton::clicked, m_model, [this] { m_model->takeVersion(false); });
    m_useIncoming = addButton(QStringLiteral("Use Incoming"));
    connect(m_useIncoming, &QPushButton::clicked, m_model, [this] { m_model->takeVersion(true); });
    m_open = addButton(QStringLiteral("Open"));
    connect(m_open, &QPushButton::clicked, this, &GitConflictsView::openSelection);
    m_markResolved = addButton(QStringLiteral("Mark as Resolved"));
    connect(m_markResolved, &QPushButton::clicked, m_model, &GitConflictsModel::markResolved);
    actions->addStretch(1);
    m_progress = secondaryLabel(this);
    m_progress->setText(QStringLiteral("Working…"));
    actions->addWidget(m_progress);
    m_left = secondaryLabel(this);
    actions->addWidget(m_left);
    layout->addLayout(actions);

    m_failure = new QLabel(this);
    m_failure->setWordWrap(true);
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette red = m_failure->palette();
    red.setColor(QPalette::WindowText, QColor::fromRgba(SystemColors::red));
    m_failure->setPalette(red);
    layout->addWidget(m_failure);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    m_note = secondaryLabel(this);
    m_note->setWordWrap(true);
    layout->addWidget(m_note);
    auto* bottom = new QHBoxLayout;
    m_abort = new QPushButton(this);
    m_abort->setAutoDefault(false);
    connect(m_abort, &QPushButton::clicked, this, &GitConflictsView::confirmAbort);
    bottom->addWidget(m_abort);
    bottom->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &GitConflictsView::reject);
    bottom->addWidget(close);
    m_finish = new QPushButton(this);
    m_finish->setDefault(true);
    connect(m_finish, &QPushButton::clicked, m_model, &GitConflictsModel::finish);
    bottom->addWidget(m_finish);
    layout->addLayout(bottom);

    // Whatever the model held before this connection raised no signal here, so the first fill is
    // called by hand.
    connect(m_model, &GitConflictsModel::changed, this, &GitConflictsView::showModel);
    showModel();
}

void GitConflictsView::fillRows()
{
    const QStringList& paths = m_model->relativePaths();
    // Rows are reused by position while their number stays the same, so a repaint keeps the scroll
    // position and the current row. With 5 rows for 3 paths the table is emptied and the loop
    // creates 3 new ones.
    if (m_files->topLevelItemCount() != paths.size())
        m_files->clear();
    for (int row = 0; row < paths.size(); ++row) {
        QTreeWidgetItem* item = m_files->topLevelItem(row);
        if (!item)
            item = new QTreeWidgetItem(m_files);
        const QString& path = paths.at(row);
        const auto resolution = m_model->resolution(path);
        item->setText(0, path);
        item->setToolTip(0, path);
        // The selection handler reads the path back from this role, so it does not depend on the
        // text shown.
        item->setData(0, Qt::UserRole, path);
        item->setIcon(
            0, FileBadges::gitStateImage(resolution ? GitFileState::modified : GitFileState::conflicted,
                                         std::nullopt, palette()));
        item->setText(1, resolution.value_or(QStringLiteral("In conflict")));
        // Both cases are written out because the item may be a reused one: the empty icon and the
        // dimmed brush wipe the check and the green of an earlier pass.
        item->setIcon(1, resolution ? SymbolIcons::icon(QStringLiteral("checkmark.circle.fill")) : QIcon());
        item->setForeground(1, resolution ? QBrush(QColor::fromRgba(SystemColors::green))
                                          : palette().brush(QPalette::PlaceholderText));
        item->setSelected(m_model->selectedPaths().contains(path));
    }
    // Room for 3 to 8 rows, after which the list scrolls: 2 files give 28 * 3 + 44 = 128, 5 give
    // 184 and 20 give 268.
    m_files->setFixedHeight(28 * std::clamp(int(paths.size()), 3, 8) + 44);
}

void GitConflictsView::showModel()
{
    // Must be reset on every way out of this method, or the table's selection would no longer
    // reach the model.
    m_isShowing = true;
    fillRows();
    m_title->setText(m_model->title());
    m_explanation->setText(m_model->explanation());
    const bool working = m_model->isWorking();
    const bool canAct = !working && !m_model->selectedFiles().isEmpty();
    m_useYours->setEnabled(canAct);
    m_useIncoming->setEnabled(canAct);
    m_markResolved->setEnabled(canAct);
    // Looks at the selected paths and not at the files in conflict, and ignores running work: a
    // resolved file can still be opened.
    m_open->setEnabled(!m_model->selectedPaths().isEmpty());
    m_progress->setVisible(working);
    m_left->setText(m_model->leftText());
    m_failure->setText(m_model->failureMessage().value_or(QString()));
    m_failure->setVisible(m_model->failureMessage().has_value());
    const auto note = m_model->stashFinishNote();
    m_note->setText(note.value_or(QString()));
    m_note->setVisible(note.has_value());
    m_abort->setText(m_model->abortTitle());
    m_abort->setVisible(!m_model->abortTitle().isEmpty());
    m_abort->setEnabled(!working);
    m_finish->setText(m_model->finishTitle());
    // One file left in conflict keeps this disabled, and with it the Return key.
    m_finish->setEnabled(!working && m_model->state().files.isEmpty());
    m_isShowing = false;
    // Before the first show this is left to showEvent.
    if (isVisible())
        fitHeightToContent();
}

void GitConflictsView::fitHeightToContent()
{
    // The sheet is as tall as its content at its fixed width. A window only grows by itself, to what its
    // layout needs: without this a failure text, or a longer list, would leave its room behind when it goes.
    layout()->activate();
    // The wrapping labels make the height depend on the width. A layout without such a dependency
    // answers -1, and then the size hint decides.
    const int height = heightForWidth(width());
    resize(width(), height > 0 ? height : sizeHint().height());
}

void GitConflictsView::showEvent(QShowEvent* event)
{
    // Before the dialog centres itself over the window, at its final size.
    fitHeightToContent();
    QDialog::showEvent(event);
}

// Finds a button by the text it has now, which for Abort and the finishing button changes with the
// operation. isVisibleTo passes over a hidden Abort, yet finds buttons while the dialog itself is
// not shown.
QPushButton* GitConflictsView::button(const QString& title) const
{
    for (auto* candidate : findChildren<QPushButton*>()) {
        if (candidate->text() == title && candidate->isVisibleTo(this))
            return candidate;
    }
    return nullptr;
}

void GitConflictsView::openSelection()
{
    QStringList paths;
    // The model's paths are relative to the repository: "src/a.cpp" in "/home/me/app" becomes
    // "/home/me/app/src/a.cpp". They come from a set, so their order is not fixed.
    for (const auto& path : m_model->selectedPaths())
        paths.append(m_model->repositoryPath() + QLatin1Char('/') + path);
    if (!paths.isEmpty() && m_openFiles)
        m_openFiles(paths);
}

void GitConflictsView::confirmAbort()
{
    if (m_model->isWorking())
        return;
    Sheets::Alert alert;
    alert.messageText = QStringLiteral("Abort and go back?");
    alert.informativeText = m_model->abortMessage();
    QString title = m_model->abortTitle();
    // The alert's button drops the last character of the title that the Abort button shows.
    title.chop(1);
    alert.buttons = {title, QStringLiteral("Cancel")};
    alert.cancelButton = 1;
    alert.defaultButton = 1;
    // The alert can outlast the sheet and its model, so the answer goes through a guarded pointer.
    // Index 0 is the abort button; Cancel, index 1, is also the default, so Return aborts nothing.
    QPointer<GitConflictsModel> model(m_model);
    Sheets::showAlert(this, alert, [model](int button) {
        if (button == 0 && model)
            model->abort();
    });
}

// Escape and the window's close request arrive here as well as the Close button. The base method
// is deliberately not called: hiding the dialog is up to the host, whose done() does not pass
// through here again.
void GitConflictsView::reject()
{
    if (m_onClose)
        m_onClose();
}

} // namespace Pallesk
