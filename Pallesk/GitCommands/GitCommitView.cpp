/*
 * Builds the sheet once and then keeps it in step with the model in both directions. Widgets hand
 * each edit to the model, whose changed() signal runs showModel(), which sets ticks, labels and
 * enabled states again from the model. The message text is the exception: it flows only from the
 * editor to the model. Because redrawing sets the same check boxes the user ticks, m_isShowing
 * marks a redraw so that it isn't taken for an edit.
 */
#include "GitCommitView.h"

#include "FileBadges.h"
#include "GitCommitModel.h"
#include "ProviderPath.h"
#include "SettingsIcon.h"
#include "SystemColors.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace Pallesk {

namespace {

// A folder "docs" reads "docs/"; a file renamed from "a.txt" to "b.txt" reads "b.txt   from
// a.txt".
QString rowText(const GitChange& change)
{
    QString text = change.relativePath + (change.isFolder ? QStringLiteral("/") : QString());
    if (change.originalRelativePath)
        text += QStringLiteral("   from ") + *change.originalRelativePath;
    return text;
}

} // namespace

GitCommitView::GitCommitView(GitCommitModel* model, std::function<void()> onCancel, QWidget* parent)
    : QDialog(parent), m_model(model), m_onCancel(std::move(onCancel))
{
    const GitStatus& status = m_model->status();
    setWindowTitle(QStringLiteral("Commit"));
    setFixedWidth(520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new SettingsIcon(QStringLiteral("arrow.triangle.branch"),
                                       QColor::fromRgba(SystemColors::orange), 40, this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Commit to ") + status.branch.value_or(QString()), this);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    titles->addWidget(title);
    auto* subtitle = new QLabel(QStringLiteral("Changes in “") +
                                    ProviderPath::lastComponent(status.repositoryPath) + QStringLiteral("”"),
                                this);
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    titles->addWidget(subtitle);
    header->addLayout(titles);
    header->addStretch(1);
    layout->addLayout(header);

    auto* files = new QVBoxLayout;
    files->setSpacing(6);
    auto* countRow = new QHBoxLayout;
    m_count = new QLabel(this);
    m_count->setForegroundRole(QPalette::PlaceholderText);
    countRow->addWidget(m_count);
    countRow->addStretch(1);
    m_selectAll = new QPushButton(this);
    m_selectAll->setFlat(true);
    // In a dialog an auto-default button becomes the default while it has the focus, so Return
    // would press it instead of Commit.
    m_selectAll->setAutoDefault(false);
    m_selectAll->setCursor(Qt::PointingHandCursor);
    connect(m_selectAll, &QPushButton::clicked, m_model, &GitCommitModel::toggleAllSelection);
    countRow->addWidget(m_selectAll);
    files->addLayout(countRow);
    m_changes = new QListWidget(this);
    m_changes->setAlternatingRowColors(true);
    m_changes->setFixedHeight(200);
    m_changes->setTextElideMode(Qt::ElideMiddle);
    m_changes->setSelectionMode(QAbstractItemView::NoSelection);
    // Filled before itemChanged is connected, since setting an item's flags, data and icon emits
    // that signal too.
    fillChanges();
    connect(m_changes, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_isShowing)
            m_model->setSelected(item->checkState() == Qt::Checked, item->data(Qt::UserRole).toString());
    });
    files->addWidget(m_changes);
    layout->addLayout(files);

    auto* messageBox = new QVBoxLayout;
    messageBox->setSpacing(4);
    messageBox->addWidget(new QLabel(QStringLiteral("Message"), this));
    m_message = new QPlainTextEdit(this);
    m_message->setPlaceholderText(QStringLiteral("What changed and why"));
    m_message->setTabChangesFocus(true);
    // The editor takes Return for itself, so the default button would never see it; eventFilter()
    // gets the key first.
    m_message->installEventFilter(this);
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
        m_model->setMessage(m_message->toPlainText());
        fitMessageHeight();
    });
    messageBox->addWidget(m_message);
    layout->addLayout(messageBox);
    // No textChanged has fired yet, so the starting height of three lines is set by hand.
    fitMessageHeight();

    m_failure = new QLabel(this);
    m_failure->setWordWrap(true);
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette red = m_failure->palette();
    red.setColor(QPalette::WindowText, QColor::fromRgba(SystemColors::red));
    m_failure->setPalette(red);
    m_failure->hide();
    layout->addWidget(m_failure);

    auto* buttons = new QHBoxLayout;
    m_push = new QCheckBox(QStringLiteral("Push after committing"), this);
    // clicked, unlike toggled, comes only from the user: setChecked() in showModel() does not emit
    // it and so does not write the setting.
    connect(m_push, &QCheckBox::clicked, m_model, &GitCommitModel::setPushesAfterCommitting);
    buttons->addWidget(m_push);
    m_progress = new QLabel(this);
    m_progress->setForegroundRole(QPalette::PlaceholderText);
    buttons->addWidget(m_progress);
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &GitCommitView::reject);
    buttons->addWidget(m_cancel);
    m_commit = new QPushButton(QStringLiteral("Commit"), this);
    m_commit->setDefault(true);
    connect(m_commit, &QPushButton::clicked, m_model, &GitCommitModel::commit);
    buttons->addWidget(m_commit);
    layout->addLayout(buttons);

    // Connected and called last, because showModel() touches nearly every widget made above.
    connect(m_model, &GitCommitModel::changed, this, &GitCommitView::showModel);
    showModel();
    m_message->setFocus();
}

// Makes one row per change, in the status's order. The model's status never changes, so this runs
// once and row n stays change n; showModel() relies on that when it walks the rows.
void GitCommitView::fillChanges()
{
    for (const auto& change : m_model->status().changes) {
        auto* item = new QListWidgetItem(rowText(change), m_changes);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // The bare path is the key into the model's selection; the visible text may carry "/" or
        // the old path and would not match.
        item->setData(Qt::UserRole, change.relativePath);
        item->setIcon(FileBadges::gitStateImage(change.state, std::nullopt, palette()));
        // The row's text doesn't name the state, so a screen reader gets it from the badge's
        // label.
        if (const auto badge = FileBadges::gitStateBadge(change.state))
            item->setData(Qt::AccessibleDescriptionRole, badge->label);
        item->setToolTip(rowText(change));
    }
}

// Draws the whole model state on every signal, so no caller has to say what changed. It leaves the
// message editor's text alone, which keeps the cursor where the user is typing.
void GitCommitView::showModel()
{
    // setCheckState() emits itemChanged at once, inside this call. Without the flag, a tick drawn
    // here would go back into setSelected() as if the user had made it.
    m_isShowing = true;
    const bool editing = m_model->phase() == GitCommitModel::Phase::editing;
    const int count = int(m_model->status().changes.size());
    for (int row = 0; row < count; ++row) {
        auto* item = m_changes->item(row);
        const bool ticked = m_model->selectedPaths().contains(item->data(Qt::UserRole).toString());
        // The first call also makes the check boxes appear: an item that is checkable but has no
        // check state shows none.
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_count->setText(m_model->countText());
    m_selectAll->setText(m_model->isAllSelected() ? QStringLiteral("Select None")
                                                  : QStringLiteral("Select All"));
    m_push->setChecked(m_model->pushesAfterCommitting());
    // The check box and the progress text take turns: exactly one of them is meant to show in any
    // phase.
    m_push->setVisible(editing);
    m_progress->setVisible(!editing);
    m_progress->setText(m_model->phase() == GitCommitModel::Phase::pushing ? QStringLiteral("Pushing…")
                                                                           : QStringLiteral("Committing…"));
    m_failure->setText(m_model->failureMessage().value_or(QString()));
    m_failure->setVisible(m_model->failureMessage().has_value());
    // canCommit() already includes the phase, so the button needs no place in the loop below.
    m_commit->setEnabled(m_model->canCommit());
    for (QWidget* control : std::initializer_list<QWidget*>{m_selectAll, m_changes, m_message, m_cancel})
        control->setEnabled(editing);
    m_isShowing = false;
}

// Grows the editor with its text and stops at both ends. With a line spacing of 16, a document
// margin of 4 and a frame of 1, the frame part is 10: one line gives 16 * 3 + 10 = 58, five give
// 90, and twelve are held at eight, 138.
void GitCommitView::fitMessageHeight()
{
    const int lines = std::clamp(m_message->document()->lineCount(), 3, 8);
    const QFontMetrics metrics(m_message->font());
    const int frame = int(m_message->document()->documentMargin() * 2) + m_message->frameWidth() * 2;
    m_message->setFixedHeight(metrics.lineSpacing() * lines + frame);
}

bool GitCommitView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_message && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Only Shift is looked at, so Return with Control commits as well. Key_Enter is the one on
        // the number pad.
        if (isReturn && !(key->modifiers() & Qt::ShiftModifier)) {
            // commit() checks canCommit() itself, so Return over a blank message does nothing; the
            // key is still swallowed and adds no line.
            m_model->commit();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Replaces QDialog's version without calling it, so the dialog doesn't hide itself here.
void GitCommitView::reject()
{
    // Disabling the Cancel button doesn't stop Escape, which QDialog sends straight to reject();
    // this keeps the sheet up while git works.
    if (m_model->phase() != GitCommitModel::Phase::editing)
        return;
    if (m_onCancel)
        m_onCancel();
}

} // namespace Pallesk
