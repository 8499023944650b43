#include "PaneTagCommands.h"

#include "FileSystemChange.h"
#include "FinderTagColors.h"
#include "Jobs.h"
#include "MainThread.h"
#include "PaneCommandHost.h"
#include "ProviderPath.h"
#include "TagMenuItemView.h"
#include "TagToggle.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>

namespace Pallesk {

PaneTagCommands::PaneTagCommands(PaneCommandHost& host, QObject* parent) : QObject(parent), m_host(host) {}

TagMenuItemView* PaneTagCommands::makeTagMenuItem(QWidget* parent)
{
    PALLESK_REQUIRE_MAIN_THREAD(nullptr);
    const auto selection = m_host.selectedItems();
    if (!m_host.provider()->isLocal() || m_host.isReadOnly() || selection.isEmpty())
        return nullptr;
    // The applied set stays as it was when the menu opened.
    const QSet<QString> applied = TagToggle::appliedTagNames(selection);
    QPointer<PaneTagCommands> self(this);
    return new TagMenuItemView(
        FinderTagColors::finderLabelColors(), applied,
        [self, applied](const FileTag& tag) {
            if (self)
                self->toggleTag(tag.name, tag.color, applied.contains(tag.name));
        },
        parent);
}

void PaneTagCommands::toggleTag(const QString& name, FileTagColor color, bool isApplied)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    (void)color;
    const QStringList paths = m_host.selectedItemPaths();
    if (paths.isEmpty())
        return;
    auto provider = m_host.provider();
    QSet<QString> folders{m_host.currentPath()};
    for (const auto& path : paths) {
        if (const auto parent = ProviderPath::parent(path))
            folders.insert(*parent);
    }
    QPointer<PaneTagCommands> self(this);
    Jobs::run(
        QCoreApplication::instance(),
        [name, isApplied, paths] {
            if (const auto error = TagToggle::applyToAll(name, isApplied, paths))
                std::rethrow_exception(error);
        },
        [self, provider, paths, folders](JobResult<void>& result) {
            if (self) {
                if (!result.hasValue())
                    self->m_host.presentError(result.error());
                self->m_host.setPathsToSelectAfterReload(QSet<QString>(paths.begin(), paths.end()));
            }
            FileSystemChange{provider->id(), folders}.post();
        });
}

bool PaneTagCommands::handles(const QString& id) const
{
    (void)id;
    return false;
}

void PaneTagCommands::perform(const Command& command)
{
    (void)command;
}

QList<ContextMenuEntry> PaneTagCommands::contextMenuEntries() const
{
    auto* self = const_cast<PaneTagCommands*>(this);
    return {ContextMenuEntry::widget([self]() -> QWidget* {
                return self->makeTagMenuItem();
            }).inGroup(ContextMenuGroups::itemTags, 0)};
}

} // namespace Pallesk
