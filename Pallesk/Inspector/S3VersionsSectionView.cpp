/*
 * Lists the stored versions of one file and lets the user restore an older one. The constructor
 * starts load(), whose answer goes to show(), which rebuilds the rows; a click on a row's button
 * goes to restoreVersion(), which loads again after a success and redraws the kept list with an
 * error line after a failure. The buttons refer to versions by their index in m_versions, so rows
 * and list must change together. m_restoring lets one restore run at a time.
 */
#include "S3VersionsSectionView.h"

#include "ByteCountFormatter.h"
#include "FileSystemChange.h"
#include "ProviderPath.h"
#include "SystemColors.h"
#include "TransferViewStyle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pallesk {

namespace {

// The most rows that are built; versions beyond them are only counted in a line below.
constexpr int shownVersions = 10;

QLabel* smallLabel(const QString& text, QWidget* parent, bool secondary = true)
{
    auto* label = TransferViewStyle::makePlainLabel(parent);
    label->setText(text);
    label->setFont(TransferViewStyle::smallFont());
    if (secondary)
        TransferViewStyle::setTextColor(label, TransferViewStyle::secondaryTextColor(label->palette()));
    return label;
}

// The ignored width hint keeps a long text from forcing the section wider; it wraps at the width
// it is given.
QLabel* wrappingLabel(const QString& text, QWidget* parent)
{
    auto* label = smallLabel(text, parent);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// The provider's versions, sharing its ownership; null for a provider that keeps none.
std::shared_ptr<FileVersioning> versioningOf(const FileSystemProviderPtr& provider)
{
    // A null provider gives null here too, as dynamic_cast passes a null pointer through.
    auto* versioning = dynamic_cast<FileVersioning*>(provider.get());
    // The aliasing constructor points at the FileVersioning part but counts as an owner of the
    // provider, so a job that holds this pointer keeps the provider alive.
    return versioning ? std::shared_ptr<FileVersioning>(provider, versioning) : nullptr;
}

} // namespace

// Expects a provider that keeps versions, as makeIfApplicable() checks: load() runs at once and
// its job uses m_versioning without a test. m_versioning is made from the member because the
// parameter has been moved from, so m_provider must be declared before it in the class.
S3VersionsSectionView::S3VersionsSectionView(FileItem item, FileSystemProviderPtr provider, QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_provider(std::move(provider)),
      m_versioning(versioningOf(m_provider))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Hidden until show() gets a list worth showing, so no empty title appears while the versions
    // are loading.
    setVisible(false);
    auto* title = TransferViewStyle::makePlainLabel(this);
    title->setText(QStringLiteral("Versions"));
    title->setFont(TransferViewStyle::systemFont(0, QFont::Bold));
    m_contentStack = new QWidget(this);
    m_contentLayout = new QVBoxLayout(m_contentStack);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(6);
    layout->addWidget(title, 0, Qt::AlignLeft);
    layout->addWidget(m_contentStack);
    load();
}

S3VersionsSectionView::~S3VersionsSectionView()
{
    // Only the load is cancelled. A restore under way works on its own copies and reports to the
    // application.
    if (m_loadTask)
        m_loadTask->cancel();
}

// Gives null for directories and for providers without versions. The view has no parent yet and
// belongs to the caller, with its load already started.
std::unique_ptr<S3VersionsSectionView>
S3VersionsSectionView::makeIfApplicable(const FileItem& item, const FileSystemProviderPtr& provider)
{
    if (!versioningOf(provider) || item.isDirectory)
        return nullptr;
    return std::make_unique<S3VersionsSectionView>(item, provider);
}

QString S3VersionsSectionView::dateText(const std::optional<QDateTime>& date)
{
    return date ? QLocale().toString(date->toLocalTime(), QLocale::ShortFormat)
                : QStringLiteral("Unknown date");
}

void S3VersionsSectionView::load()
{
    // The worker gets copies of the pointer and the path, so it never reads the view's members.
    auto versioning = m_versioning;
    const QString path = m_item.path;
    // A load started before is replaced, not cancelled; its answer still arrives and is shown first.
    m_loadTask = Jobs::run(
        this, [versioning, path] { return versioning->versions(path); },
        [this](JobResult<QList<FileVersion>>& outcome) {
            // A cancelled load says nothing about the versions, so the section stays as it is.
            if (outcome.isCancelled())
                return;
            // Listing failures are not shown: the section hides.
            show(outcome.hasValue() ? outcome.get() : QList<FileVersion>{});
        });
}

void S3VersionsSectionView::clearContent()
{
    // takeAt() hands over the layout entry but not its widget, so both are deleted. Deleting the
    // grid takes its labels and buttons with it.
    while (auto* entry = m_contentLayout->takeAt(0)) {
        // Never called from a click on one of these rows, so they can go at once.
        delete entry->widget();
        delete entry;
    }
}

void S3VersionsSectionView::show(const QList<FileVersion>& versions)
{
    m_versions = versions;
    // A lone version leaves nothing to go back to. The old rows stay in place, hidden, until a
    // longer list replaces them.
    if (versions.size() < 2) {
        setVisible(false);
        return;
    }
    setVisible(true);
    clearContent();

    auto* grid = new QWidget(m_contentStack);
    grid->setObjectName(QStringLiteral("versionRows"));
    auto* rows = new QGridLayout(grid);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setVerticalSpacing(4);
    rows->setHorizontalSpacing(10);
    rows->setColumnStretch(0, 1);
    // Digits of equal width keep the right-aligned sizes in line.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSizeF(TransferViewStyle::smallFont().pointSizeF());
    const int count = int(std::min<qsizetype>(versions.size(), shownVersions));
    for (int index = 0; index < count; ++index) {
        const FileVersion& version = versions.at(index);
        auto* date = smallLabel(dateText(version.modifiedAt), grid, false);
        auto* size = smallLabel(
            version.isDeleteMarker ? QString() : ByteCountFormatter::string(version.sizeInBytes), grid);
        size->setFont(digits);
        QWidget* action = nullptr;
        // Tested first, so the latest version never gets a button, even when it is a delete
        // marker.
        if (version.isLatest) {
            action = smallLabel(QStringLiteral("Current"), grid);
        } else if (version.isDeleteMarker) {
            action = smallLabel(QStringLiteral("Deleted"), grid);
        } else {
            auto* button = new QPushButton(QStringLiteral("Restore"), grid);
            button->setFont(TransferViewStyle::smallFont());
            // The property marks the button as a restore button for restoreButtons() and tells
            // restoreVersion() which row it belongs to.
            button->setProperty("versionIndex", index);
            button->setAccessibleName(
                QStringLiteral("Restore the version from ") +
                (version.modifiedAt ? dateText(version.modifiedAt) : QStringLiteral("an unknown date")));
            // A load's answer can rebuild the rows during a restore; the new buttons must then
            // start disabled.
            button->setEnabled(!m_restoring);
            connect(button, &QPushButton::clicked, this, [this, index] { restoreVersion(index); });
            action = button;
        }
        rows->addWidget(date, index, 0, Qt::AlignLeft | Qt::AlignBaseline);
        rows->addWidget(size, index, 1, Qt::AlignRight | Qt::AlignBaseline);
        rows->addWidget(action, index, 2, Qt::AlignRight | Qt::AlignBaseline);
    }
    m_contentLayout->addWidget(grid);
    // With 12 versions, ten get rows and the line says "And 2 older versions."; with ten or fewer
    // this is not positive and the line is left out.
    const qsizetype older = versions.size() - shownVersions;
    if (older > 0)
        m_contentLayout->addWidget(wrappingLabel(older == 1
                                                     ? QStringLiteral("And 1 older version.")
                                                     : QStringLiteral("And %1 older versions.").arg(older),
                                                 m_contentStack));
    m_contentLayout->addWidget(wrappingLabel(
        QStringLiteral("Restoring a version keeps the current one as an earlier version."), m_contentStack));
}

void S3VersionsSectionView::restoreVersion(int index)
{
    // Only the clicked button is disabled below, so a click on another row during the restore is
    // stopped here.
    if (index < 0 || index >= m_versions.size() || m_restoring)
        return;
    // Copied, because a load's answer may replace m_versions while the job runs.
    const FileVersion version = m_versions.at(index);
    const QString folder = ProviderPath::parent(m_item.path).value_or(m_provider->rootPath());
    for (auto* button : restoreButtons()) {
        if (button->property("versionIndex").toInt() == index) {
            button->setEnabled(false);
            button->setText(QStringLiteral("Restoring…"));
        }
    }
    m_restoring = true;
    auto versioning = m_versioning;
    const QString providerID = m_provider->id();
    const QString path = m_item.path;
    // Becomes null when the view is destroyed, which the answer has to test before it touches any
    // member.
    QPointer<S3VersionsSectionView> self(this);
    // The application receives the answer, so the change is announced even when the section is gone.
    Jobs::run(
        QCoreApplication::instance(),
        [versioning, version, path] { versioning->restoreVersion(version, path); },
        [self, providerID, folder](JobResult<void>& outcome) {
            if (outcome.hasValue())
                FileSystemChange{providerID, {folder}}.post();
            if (!self)
                return;
            // Cleared before the rows are rebuilt, or their buttons would come out disabled.
            self->m_restoring = false;
            if (outcome.hasValue()) {
                self->load();
                return;
            }
            // Brings back the "Restore" label and removes an earlier error. It has to come before
            // the new error line is added, as show() clears the content.
            self->show(self->m_versions);
            auto* failure = wrappingLabel(
                QStringLiteral("Couldn’t restore the version: ") + outcome.errorText(), self->m_contentStack);
            failure->setObjectName(QStringLiteral("restoreFailure"));
            TransferViewStyle::setTextColor(failure, QColor(SystemColors::red));
            self->m_contentLayout->addWidget(failure);
        });
}

// Reads the content back as text: one entry per label and one per grid row, with cells joined by "
// | " and buttons in brackets, as in "Unknown date |  | Deleted" for a marker, whose size is
// empty.
QStringList S3VersionsSectionView::contentTexts() const
{
    QStringList texts;
    for (int at = 0; at < m_contentLayout->count(); ++at) {
        auto* widget = m_contentLayout->itemAt(at)->widget();
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            texts.append(label->text());
            continue;
        }
        auto* grid = widget ? qobject_cast<QGridLayout*>(widget->layout()) : nullptr;
        for (int row = 0; grid && row < grid->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < 3; ++column) {
                auto* cell =
                    grid->itemAtPosition(row, column) ? grid->itemAtPosition(row, column)->widget() : nullptr;
                if (auto* label = qobject_cast<QLabel*>(cell))
                    cells.append(label->text());
                else if (auto* button = qobject_cast<QPushButton*>(cell))
                    cells.append(QStringLiteral("[") + button->text() + QStringLiteral("]"));
            }
            texts.append(cells.join(QStringLiteral(" | ")));
        }
    }
    return texts;
}

QList<QPushButton*> S3VersionsSectionView::restoreButtons() const
{
    QList<QPushButton*> buttons;
    for (auto* button : m_contentStack->findChildren<QPushButton*>()) {
        // A property that was never set reads as an invalid QVariant, so other buttons are passed
        // over.
        if (button->property("versionIndex").isValid())
            buttons.append(button);
    }
    return buttons;
}

void S3VersionsSectionView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Taking the section out of its parent makes the pending list pointless. Moving it to another
    // parent leaves the load running.
    if (event->type() == QEvent::ParentChange && !parentWidget() && m_loadTask)
        m_loadTask->cancel();
}

} // namespace Pallesk
