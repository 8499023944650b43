/*
 * Shows the model's phase in a fixed set of widgets. The constructor builds three stacked pages
 * (spinner, table, status) and the button bar once; afterwards update() runs on every changed()
 * signal and only switches pages, texts and visibility. The selection travels the other way, from
 * the table into the model, whose signal then refreshes the summary and the Restore button. The
 * view never closes itself: Cancel, Done and reject() all go through the onClose callback.
 */
#include "RestoreDeletedFilesView.h"

#include "ByteCountFormatter.h"
#include "SettingsIcon.h"
#include "SymbolIcons.h"
#include "SystemColors.h"
#include "TransferViewStyle.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Pallesk {

namespace {

constexpr int sheetWidth = 520;
constexpr int contentHeight = 260;
constexpr int margin = 20;
const QString dash = QStringLiteral("—");

QProgressBar* makeSpinner(QWidget* parent, int width)
{
    auto* spinner = new QProgressBar(parent);
    // An empty range makes Qt show a busy animation instead of a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(width);
    return spinner;
}

// The colour is worked out from the label's palette once, when the label is made.
QLabel* secondaryLabel(const QString& text, QWidget* parent)
{
    auto* label = TransferViewStyle::makePlainLabel(parent);
    label->setText(text);
    TransferViewStyle::setTextColor(label, TransferViewStyle::secondaryTextColor(label->palette()));
    return label;
}

} // namespace

RestoreDeletedFilesView::RestoreDeletedFilesView(RestoreDeletedFilesModel* model,
                                                 std::function<void()> onClose, QWidget* parent)
    : QDialog(parent), m_model(model), m_onClose(std::move(onClose))
{
    setWindowTitle(QStringLiteral("Restore Deleted Files"));
    setFixedWidth(sheetWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(margin, margin, margin, 0);
    header->setSpacing(12);
    header->addWidget(
        new SettingsIcon(QStringLiteral("arrow.uturn.backward"), QColor(SystemColors::blue), 40, this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = TransferViewStyle::makePlainLabel(this);
    title->setText(QStringLiteral("Restore Deleted Files"));
    title->setFont(TransferViewStyle::systemFont(0, QFont::Bold));
    auto* subtitle = secondaryLabel(QStringLiteral("Deleted from “") + m_model->folderName() +
                                        QStringLiteral("”, and still kept by the bucket."),
                                    this);
    subtitle->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    layout->addLayout(header);

    // The order in which pages are added matters: the table page becomes index 1, and update()
    // selects it by that number, while the other two are selected by pointer.
    m_content = new QStackedWidget(this);
    m_content->setMinimumHeight(contentHeight);

    m_loadingPage = new QWidget(m_content);
    auto* loading = new QVBoxLayout(m_loadingPage);
    loading->addStretch();
    loading->addWidget(makeSpinner(m_loadingPage, 120), 0, Qt::AlignHCenter);
    loading->addWidget(secondaryLabel(QStringLiteral("Looking for deleted files…"), m_loadingPage), 0,
                       Qt::AlignHCenter);
    loading->addStretch();
    m_content->addWidget(m_loadingPage);

    auto* tablePage = new QWidget(m_content);
    auto* tableLayout = new QVBoxLayout(tablePage);
    tableLayout->setContentsMargins(margin, margin, margin, 0);
    m_table = new QTreeWidget(tablePage);
    m_table->setRootIsDecorated(false);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Deleted"), QStringLiteral("Size")});
    // Eliding in the middle keeps both the start of a long name and its extension readable.
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_table->setFixedHeight(contentHeight);
    // With the last section not stretching, Name takes what the other columns leave. The table is
    // 520 - 2 * 20 = 480 wide, so Name gets about 480 - 150 - 70 = 260, less the frame and any
    // scroll bar.
    m_table->header()->setStretchLastSection(false);
    m_table->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->header()->resizeSection(1, 150);
    m_table->header()->resizeSection(2, 70);
    m_table->header()->setMinimumSectionSize(60);
    tableLayout->addWidget(m_table);
    m_content->addWidget(tablePage);
    connect(m_table, &QTreeWidget::itemSelectionChanged, this, [this] {
        // fillTable() clears and reselects rows, which raises this signal too. Without the flag,
        // clearing the table would write an empty selection into the model before the rows are
        // selected again.
        if (m_updatingSelection)
            return;
        QSet<QString> paths;
        // The path stored in the row identifies the item; the visible name need not be unique.
        for (const auto* row : m_table->selectedItems())
            paths.insert(row->data(0, Qt::UserRole).toString());
        m_model->setSelectedPaths(std::move(paths));
    });

    // One page serves nothingDeleted, noVersions and failed; showStatus() fills it for each of
    // them.
    m_statusPage = new QWidget(m_content);
    auto* status = new QVBoxLayout(m_statusPage);
    status->setContentsMargins(margin, 0, margin, 0);
    status->setSpacing(8);
    status->addStretch();
    m_statusSymbol = new QLabel(m_statusPage);
    m_statusTitle = TransferViewStyle::makePlainLabel(m_statusPage);
    m_statusTitle->setFont(TransferViewStyle::systemFont(0, QFont::Bold));
    m_statusMessage = secondaryLabel(QString(), m_statusPage);
    m_statusMessage->setWordWrap(true);
    m_statusMessage->setAlignment(Qt::AlignHCenter);
    status->addWidget(m_statusSymbol, 0, Qt::AlignHCenter);
    status->addWidget(m_statusTitle, 0, Qt::AlignHCenter);
    // Added without an alignment so that the label spans the whole width and wraps there; its text
    // is centred by the label itself.
    status->addWidget(m_statusMessage);
    status->addStretch();
    m_content->addWidget(m_statusPage);
    layout->addWidget(m_content);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(margin, margin, margin, margin);
    m_summary = secondaryLabel(QString(), this);
    // Shares the left end of the bar with the summary; update() shows the summary while choosing
    // and this one while restoring.
    m_restoring = new QWidget(this);
    auto* restoring = new QHBoxLayout(m_restoring);
    restoring->setContentsMargins(0, 0, 0, 0);
    restoring->addWidget(makeSpinner(m_restoring, 40));
    restoring->addWidget(secondaryLabel(QStringLiteral("Restoring…"), m_restoring));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_restore = new QPushButton(QStringLiteral("Restore"), this);
    m_done = new QPushButton(QStringLiteral("Done"), this);
    // Buttons in a QDialog are auto-default unless told otherwise, and Return could then press
    // whichever has the focus. With this off, Return goes to the button that update() makes the
    // default.
    for (auto* button : {m_cancel, m_restore, m_done})
        button->setAutoDefault(false);
    bar->addWidget(m_summary);
    bar->addWidget(m_restoring);
    bar->addStretch();
    bar->addWidget(m_cancel);
    bar->addWidget(m_restore);
    bar->addWidget(m_done);
    layout->addLayout(bar);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_onClose(); });
    connect(m_done, &QPushButton::clicked, this, [this] { m_onClose(); });
    connect(m_restore, &QPushButton::clicked, m_model, &RestoreDeletedFilesModel::restore);

    connect(m_model, &RestoreDeletedFilesModel::changed, this, &RestoreDeletedFilesView::update);
    // Shows the phase the model is already in, since changed() reports only what happens from now
    // on.
    update();
}

QStringList RestoreDeletedFilesView::rowTexts(const S3DeletedItem& item)
{
    // The order must match the header labels. A known size of zero is formatted as a size; only a
    // missing one becomes the dash.
    return {item.name,
            item.deletedAt ? QLocale().toString(item.deletedAt->toLocalTime(), QLocale::ShortFormat) : dash,
            item.sizeInBytes ? ByteCountFormatter::string(*item.sizeInBytes) : dash};
}

void RestoreDeletedFilesView::fillTable()
{
    // Held until all rows are selected, so that the model's selection is only read here and not
    // overwritten.
    m_updatingSelection = true;
    m_table->clear();
    QFont digits = m_table->font();
    // Digits of equal width line up in the right-aligned size column.
    digits.setStyleHint(QFont::Monospace);
    digits.setFamily(QStringLiteral("monospace"));
    const QColor secondary = TransferViewStyle::secondaryTextColor(m_table->palette());
    for (const auto& item : m_model->deletedItems()) {
        auto* row = new QTreeWidgetItem(m_table, rowTexts(item));
        // The selection handler reads the path back from this role of column 0.
        row->setData(0, Qt::UserRole, item.path);
        row->setIcon(0, SymbolIcons::icon(item.isFolder ? QStringLiteral("folder") : QStringLiteral("doc")));
        row->setForeground(1, secondary);
        row->setForeground(2, secondary);
        row->setFont(2, digits);
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        // The row already belongs to the table here, which it must for the selection to take
        // effect.
        row->setSelected(m_model->selectedPaths().contains(item.path));
    }
    m_updatingSelection = false;
}

void RestoreDeletedFilesView::showStatus(const QString& symbol, const QColor& color, const QString& title,
                                         const QString& message)
{
    m_statusSymbol->setPixmap(SymbolIcons::tintedIcon(symbol, color, 40).pixmap(40, 40));
    m_statusTitle->setText(title);
    m_statusMessage->setText(message);
    // A hidden label takes no room in the layout, so a status without a message leaves no gap
    // below its title.
    m_statusMessage->setVisible(!message.isEmpty());
    m_content->setCurrentWidget(m_statusPage);
}

// Hides QWidget::update(), so a plain update() call in this class refreshes the contents from the
// model and does not merely schedule a repaint.
void RestoreDeletedFilesView::update()
{
    using Kind = RestoreDeletedFilesModel::Phase::Kind;
    const auto& phase = m_model->phase();
    // In these phases nothing more can be done here, so Done is the one button left.
    const bool final =
        phase.kind == Kind::nothingDeleted || phase.kind == Kind::noVersions || phase.kind == Kind::failed;
    const QColor secondary = TransferViewStyle::secondaryTextColor(palette());
    switch (phase.kind) {
    case Kind::loading:
        m_content->setCurrentWidget(m_loadingPage);
        break;
    case Kind::choosing:
    case Kind::restoring:
        // Selection changes arrive here as well, and rebuilding the rows on each would disturb the
        // table the user is clicking in. With 4 items the empty table (0 rows) is filled once, and
        // later calls see 4 and 4 and skip it. A list of equal length counts as already shown.
        if (m_table->topLevelItemCount() != m_model->deletedItems().size())
            fillTable();
        m_content->setCurrentIndex(1);
        break;
    case Kind::nothingDeleted:
        showStatus(QStringLiteral("checkmark.circle"), secondary,
                   QStringLiteral("Nothing deleted here can be restored."), QString());
        break;
    case Kind::noVersions:
        showStatus(
            QStringLiteral("clock.badge.xmark"), secondary,
            QStringLiteral("This bucket doesn’t keep versions."),
            QStringLiteral("Files deleted from it are gone. Turn on versioning for the bucket, in the AWS "
                           "console or your storage service’s settings, and later deletions can be undone "
                           "here."));
        break;
    case Kind::failed:
        // The texts of a failure come from the model, because listing and restoring fail with
        // different titles.
        showStatus(QStringLiteral("exclamationmark.triangle.fill"), QColor(SystemColors::orange), phase.title,
                   phase.message);
        break;
    }
    // Locks the selection while a restore runs. The bar below follows the phase: loading shows
    // Cancel; choosing the summary, Cancel and Restore; restoring only the progress; the final
    // phases only Done.
    m_table->setEnabled(phase.kind == Kind::choosing);
    m_summary->setVisible(phase.kind == Kind::choosing);
    m_summary->setText(m_model->selectionSummary());
    m_restoring->setVisible(phase.kind == Kind::restoring);
    m_cancel->setVisible(phase.kind == Kind::loading || phase.kind == Kind::choosing);
    m_restore->setVisible(phase.kind == Kind::choosing);
    m_restore->setEnabled(!m_model->selectedPaths().isEmpty());
    // Restore and Done are never the default together, as choosing is not a final phase. With
    // nothing selected Restore stays the default but is disabled, so Return does not press it.
    m_restore->setDefault(phase.kind == Kind::choosing);
    m_done->setVisible(final);
    m_done->setDefault(final);
}

// QDialog calls this for Escape and when the window is closed. The base version is not called, so
// the callback has to end the dialog, and it must do so with done(): calling reject() from there
// would come straight back here.
void RestoreDeletedFilesView::reject()
{
    // A running restore cannot be left; every other phase offers Cancel or Done.
    if (m_model->phase().kind != RestoreDeletedFilesModel::Phase::Kind::restoring)
        m_onClose();
}

} // namespace Pallesk
