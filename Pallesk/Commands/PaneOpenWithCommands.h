#pragma once

#include "Command.h"
#include "FileItem.h"
#include "OpenWithApplications.h"
#include "PaneCommandSet.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QAction;
class QMenu;

namespace Pallesk {

class PaneCommandHost;

// Open With for the pane's selection: the submenu of the applications that open every selected file (the
// first file's default first), the plain-text editor, and "Other…" to choose any application. Applications
// start from their desktop entries as argument vectors, never through a shell. Main thread only.
class PaneOpenWithCommands : public QObject, public PaneCommandSet {
    Q_OBJECT
public:
    // applications: the desktop's lookup (tests give one over their own folders); the environment's when
    // absent.
    explicit PaneOpenWithCommands(PaneCommandHost& host,
                                  std::optional<OpenWithApplications> applications = std::nullopt,
                                  QObject* parent = nullptr);

    // The pane commands handled here: opening the selection with an application (its desktop file id as the
    // represented object) and with another one, chosen in a dialog.
    [[nodiscard]] bool handles(const QString& id) const override;
    void perform(const Command& command) override;
    // The Open With submenu on the item menu, where makeOpenWithMenu offers one.
    [[nodiscard]] QList<ContextMenuEntry> contextMenuEntries() const override;

    // The submenu for the selection, or none: a provider that is not local, no selection, or a plain folder
    // among the selected items. Its items carry their own actions (they act on the selection of the moment).
    [[nodiscard]] std::unique_ptr<QMenu> makeOpenWithMenu();
    // Whether makeOpenWithMenu offers a menu for the present selection.
    [[nodiscard]] bool offersMenu() const;
    // Opens the items with the application (a desktop file id); a refusal is presented by the pane.
    void openItemsWithApplication(const QList<FileItem>& items, const QString& desktopID);
    // Asks for another application for the selected items, then opens them with it.
    void openWithOtherApplication();

    [[nodiscard]] const OpenWithApplications& applications() const { return m_applications; }

private:
    QAction* addApplicationItem(QMenu& menu, const OpenWithApplications::Item& item);
    void showApplicationChooser(const QList<FileItem>& items, const QStringList& names,
                                const QList<OpenWithApplications::Item>& applications);

    PaneCommandHost& m_host;
    OpenWithApplications m_applications;
};

} // namespace Pallesk
