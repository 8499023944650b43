/*
 * Drives an inspector in a real window and reads back what it shows. The inspect helpers hand a
 * selection to the inspector and spin the event loop until its signal arrives, and settle() then
 * drains whatever work is left. The reading helpers walk the arranged views of the sections stack,
 * matching sections by accessible name and rows by the text in the grid's first column. The two
 * providers serve local files while counting calls, so tests can tell which lookups took place.
 */
#include "InspectorTestSupport.h"

#include "FlippedStackView.h"
#include "ProviderPath.h"
#include "QueuedCalls.h"
#include "SettledJobs.h"
#include "WrappingLabel.h"

#include <QGridLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace Pallesk::Testing {

FileDetails CountingLocalProvider::details(const QString& path)
{
    // Counted before the throw, so a failed lookup counts too.
    ++detailsCalls;
    if (failsDetails)
        throw FileSystemProviderError(FileSystemProviderError::Kind::permissionDenied, path);
    return LocalFileSystemProvider::details(path);
}

FileChunkStream RemoteFilesProvider::readContents(const QString& path)
{
    ++reads;
    return LocalFileSystemProvider::readContents(path);
}

QList<FileVersion> RemoteFilesProvider::versions(const QString&)
{
    if (!m_keepsVersions)
        return {};
    const auto now = QDateTime::currentDateTimeUtc();
    return {{QStringLiteral("v2"), now, 10, true, false},
            {QStringLiteral("v1"), now.addDays(-1), 8, false, false}};
}

void InspectorTest::SetUp()
{
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding it to the layout makes the window its parent and owner. services() is virtual and is
    // called here rather than in a constructor, so a derived fixture's override takes effect.
    inspector = new InspectorViewController(services());
    layout->addWidget(inspector);
    window->resize(280, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

void InspectorTest::TearDown()
{
    // Deletes the inspector along with the window; the raw inspector pointer must not be used
    // after this.
    window.reset();
}

InspectorViewController::Services InspectorTest::services()
{
    return InspectorViewController::Services::standard();
}

bool InspectorTest::waitFor(const std::function<bool()>& condition, int milliseconds)
{
    return QTest::qWaitFor(condition, milliseconds);
}

bool InspectorTest::settle()
{
    // Jobs go first, because their results may land as queued calls. If the jobs do not settle,
    // the queued calls are not run.
    return settleJobs() && runQueuedCalls();
}

FileItem InspectorTest::itemAt(const QString& path, const FileSystemProviderPtr& source) const
{
    return (source ? source : provider)->item(path);
}

void InspectorTest::inspect(const QStringList& paths, const FileSystemProviderPtr& source)
{
    const auto used = source ? source : FileSystemProviderPtr(provider);
    QList<FileItem> items;
    for (const auto& path : paths)
        items.append(used->item(path));
    QSignalSpy shown(inspector, &InspectorViewController::selectionShown);
    inspector->update(items, ProviderPath::parent(paths.value(0)).value_or(QStringLiteral("/")), used);
    // wait() counts just the signals that arrive after it starts, so this relies on update()
    // reporting the selection later, from the event loop. A failed ASSERT leaves this helper, not
    // the calling test.
    ASSERT_TRUE(shown.wait(30000));
}

void InspectorTest::inspectAndWaitForPreview(const QStringList& paths)
{
    QSignalSpy loaded(inspector, &InspectorViewController::previewDidLoad);
    inspect(paths);
    // The preview may load while inspect() is still waiting for the selection, so a signal already
    // recorded is accepted before waiting for another.
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(30000));
}

void InspectorTest::inspectFolder(const QString& path, const FileSystemProviderPtr& source)
{
    const auto used = source ? source : FileSystemProviderPtr(provider);
    QSignalSpy shown(inspector, &InspectorViewController::selectionShown);
    inspector->update({}, path, used);
    ASSERT_TRUE(shown.wait(30000));
}

QStringList InspectorTest::sectionTitles() const
{
    QStringList titles;
    for (auto* view : inspector->sectionsStack()->arrangedViews())
        titles.append(view->accessibleName().isEmpty() ? view->objectName() : view->accessibleName());
    return titles;
}

namespace {

QGridLayout* gridOf(QWidget* section)
{
    // findChild() looks below the section's layout: the grid must be nested in it, as a grid that
    // is itself the section's layout is not found.
    return section->layout() ? section->layout()->findChild<QGridLayout*>() : nullptr;
}

QString textOf(QLayoutItem* item)
{
    // itemAtPosition() gives null for an empty cell, which reads as empty text.
    if (!item || !item->widget())
        return {};
    if (auto* label = qobject_cast<QLabel*>(item->widget()))
        return label->text();
    if (auto* wrapping = qobject_cast<WrappingLabel*>(item->widget()))
        return wrapping->text();
    return {};
}

} // namespace

QStringList InspectorTest::rowLabels(const QString& title) const
{
    for (auto* view : inspector->sectionsStack()->arrangedViews()) {
        if (view->accessibleName() != title)
            continue;
        QStringList labels;
        if (auto* grid = gridOf(view)) {
            for (int row = 0; row < grid->rowCount(); ++row)
                labels.append(textOf(grid->itemAtPosition(row, 0)));
        }
        return labels;
    }
    return {};
}

std::optional<QString> InspectorTest::rowValue(const QString& title, const QString& label) const
{
    for (auto* view : inspector->sectionsStack()->arrangedViews()) {
        if (view->accessibleName() != title)
            continue;
        auto* grid = gridOf(view);
        for (int row = 0; grid && row < grid->rowCount(); ++row) {
            // A matching row with an empty value cell gives an empty string, while a missing row
            // gives nullopt. Without a match the search goes on to later sections of the same
            // title, unlike rowLabels(), which stops at the first.
            if (textOf(grid->itemAtPosition(row, 0)) == label)
                return textOf(grid->itemAtPosition(row, 1));
        }
    }
    return std::nullopt;
}

QString InspectorTest::noteText() const
{
    // The notes stand outside the titled sections.
    for (auto* view : inspector->sectionsStack()->arrangedViews()) {
        if (auto* note = qobject_cast<WrappingLabel*>(view))
            return note->text();
        if (!view->accessibleName().isEmpty())
            continue;
        if (auto* note = view->findChild<WrappingLabel*>())
            return note->text();
    }
    return {};
}

} // namespace Pallesk::Testing
