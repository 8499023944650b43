/*
 * Opens the selected files with an application, reached by three routes: a command that carries a
 * desktop file id, an item of the Open With submenu, or the chooser dialog behind "Other…". All
 * three end in openItemsWithApplication, which starts the application in a job and hands a failure
 * to the pane. Submenu items read the selection when they are triggered, whereas the chooser keeps
 * the items that were selected when it was asked for. Menus and dialogs can outlive this object,
 * so their callbacks reach it through guarded pointers or connections bound to it.
 */
#include "PaneOpenWithCommands.h"

#include "ApplicationChooserDialog.h"
#include "Jobs.h"
#include "MainThread.h"
#include "PaneCommandHost.h"
#include "PaneCommands.h"
#include "Sheets.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPointer>

#include <algorithm>

namespace Pallesk {

PaneOpenWithCommands::PaneOpenWithCommands(PaneCommandHost& host,
                                           std::optional<OpenWithApplications> applications, QObject* parent)
    : QObject(parent), m_host(host),
      m_applications(applications ? std::move(*applications) : OpenWithApplications())
{}

bool PaneOpenWithCommands::handles(const QString& id) const
{
    return id == PaneCommands::openWithApplication || id == PaneCommands::openWithOtherApplication;
}

void PaneOpenWithCommands::perform(const Command& command)
{
    // A represented object that is not a string is dropped silently, as it gives no desktop file
    // id to open with.
    if (command.id == PaneCommands::openWithOtherApplication)
        openWithOtherApplication();
    else if (command.representedObject.typeId() == QMetaType::QString)
        openItemsWithApplication(m_host.selectedItems(), command.representedObject.toString());
}

bool PaneOpenWithCommands::offersMenu() const
{
    const auto selection = m_host.selectedItems();
    // none_of is true for an empty list, so an empty selection needs its own test.
    return m_host.provider()->isLocal() && !selection.isEmpty() &&
           std::none_of(selection.begin(), selection.end(),
                        [](const FileItem& item) { return item.isFolder(); });
}

QList<ContextMenuEntry> PaneOpenWithCommands::contextMenuEntries() const
{
    if (!offersMenu())
        return {};
    // The submenu's items act through this set when chosen.
    QPointer<PaneOpenWithCommands> commands(const_cast<PaneOpenWithCommands*>(this));
    // The builder may run after this object is gone, hence the weak pointer. release() passes
    // ownership of the menu to the builder's caller, who gets null when the selection no longer
    // qualifies.
    return {ContextMenuEntry::submenu(QStringLiteral("Open With"), [commands]() -> QMenu* {
                return commands ? commands->makeOpenWithMenu().release() : nullptr;
            }).inGroup(ContextMenuGroups::itemOpen, 10)};
}

std::unique_ptr<QMenu> PaneOpenWithCommands::makeOpenWithMenu()
{
    PALLESK_REQUIRE_MAIN_THREAD(nullptr);
    // Asked again because the selection can change between the making of the entry and the opening
    // of its submenu.
    if (!offersMenu())
        return nullptr;
    QStringList paths;
    for (const auto& item : m_host.selectedItems())
        paths.append(item.path);
    const auto offered = m_applications.menu(paths);
    auto menu = std::make_unique<QMenu>();
    // The disabled line tells an empty result from a missing one; "Other…" below stays available
    // either way.
    if (offered.suggestions.isEmpty()) {
        menu->addAction(QStringLiteral("No Suggested Apps"))->setEnabled(false);
    } else {
        for (const auto& item : offered.suggestions)
            addApplicationItem(*menu, item);
    }
    if (offered.plainTextEditor) {
        menu->addSeparator();
        addApplicationItem(*menu, *offered.plainTextEditor);
    }
    menu->addSeparator();
    auto* other = menu->addAction(QStringLiteral("Other…"));
    connect(other, &QAction::triggered, this, &PaneOpenWithCommands::openWithOtherApplication);
    return menu;
}

QAction* PaneOpenWithCommands::addApplicationItem(QMenu& menu, const OpenWithApplications::Item& item)
{
    auto* action = menu.addAction(item.title);
    action->setData(item.desktopID);
    // An id without an entry, or an entry without an icon, still gives a working item with its
    // title alone.
    if (const auto entry = m_applications.entry(item.desktopID); entry && !entry->icon.isEmpty())
        action->setIcon(QIcon::fromTheme(entry->icon));
    // The item may move to the menu bar's submenu: it keeps its own action, guarded by this object.
    connect(action, &QAction::triggered, this, [this, action] {
        // The id and the selection are both read at the click, so the files opened are those
        // selected then, not those the menu was built for.
        const QVariant represented = action->data();
        if (represented.typeId() != QMetaType::QString)
            return;
        openItemsWithApplication(m_host.selectedItems(), represented.toString());
    });
    return action;
}

void PaneOpenWithCommands::openItemsWithApplication(const QList<FileItem>& items, const QString& desktopID)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    QStringList paths;
    for (const auto& item : items)
        paths.append(item.path);
    if (paths.isEmpty())
        return;
    // The job works on its own copies of the lookup, the id and the paths, so it reads no member
    // of this object from another thread.
    Jobs::run(
        this, [applications = m_applications, desktopID, paths] { applications.open(desktopID, paths); },
        [this](JobResult<void>& result) {
            if (!result.hasValue())
                m_host.presentError(result.error());
        });
}

void PaneOpenWithCommands::openWithOtherApplication()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    // These items travel through the job and the dialog to the final open, so a selection changed
    // meanwhile does not alter which files are opened.
    const auto items = m_host.selectedItems();
    if (items.isEmpty())
        return;
    QStringList names;
    for (const auto& item : items)
        names.append(item.name);
    // Reading every installed application entry is file work: it runs off the main thread.
    Jobs::run(
        this, [applications = m_applications] { return applications.allApplications(); },
        [this, items, names](JobResult<QList<OpenWithApplications::Item>>& result) {
            if (!result.hasValue()) {
                m_host.presentError(result.error());
                return;
            }
            showApplicationChooser(items, names, result.get());
        });
}

void PaneOpenWithCommands::showApplicationChooser(const QList<FileItem>& items, const QStringList& names,
                                                  const QList<OpenWithApplications::Item>& applications)
{
    auto* dialog = new ApplicationChooserDialog(ApplicationChooserDialog::message(names), applications);
    QPointer<PaneOpenWithCommands> guard(this);
    QPointer<ApplicationChooserDialog> chooser(dialog);
    Sheets::beginSheet(m_host.window(), dialog, [guard, chooser, items](int result) {
        if (!guard || !chooser || result != QDialog::Accepted)
            return;
        // Accepting without a chosen application opens nothing.
        if (const auto chosen = chooser->chosenApplication())
            guard->openItemsWithApplication(items, *chosen);
    });
}

} // namespace Pallesk
