#pragma once

#include "Command.h"
#include "FileItem.h"
#include "PaneCommandSet.h"
#include "Sheets.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QClipboard;
class QMenu;
class QWidget;

namespace Pallesk {

class FileRequestForm;
class PaneCommandHost;
class SavedServerStore;
class TransferQueue;

// A panel that chooses local files or folders, shown as a sheet.
struct LocalPathPanel {
    // Names the panel, so that it remembers its own last folder and size.
    QString identifier;
    bool canChooseFiles = true;
    bool canChooseFolders = false;
    bool allowsMultipleSelection = false;
    bool canCreateFolders = false;
    QString prompt;
    QString message;
};

// What the server commands go through; empty members mean the program's own.
struct PaneServerActionServices {
    TransferQueue* queue = nullptr;
    QClipboard* clipboard = nullptr;
    SavedServerStore* servers = nullptr;
    // Shows the panel on window and hands the chosen paths to done; none when it was cancelled.
    std::function<void(QWidget* window, const LocalPathPanel& panel,
                       std::function<void(std::optional<QStringList>)> done)>
        choosePaths;
    // Opens a web address in the default browser.
    std::function<void(const QUrl& url)> openURL;
    // Shows an alert with an accessory view on window (Sheets::showAccessoryAlert).
    std::function<void(QWidget* window, const Sheets::Alert& alert, QWidget* accessory,
                       std::function<void(int button)> done)>
        askWithAccessory;
    // Shows an alert that needs no answer (Sheets::showAlert).
    std::function<void(QWidget* window, const Sheets::Alert& alert)> tell;
    // The current time; the clock's by default.
    std::function<QDateTime()> now;
};

// The server commands of a pane: Upload…, Download To…, Copy Web URL, Open in Browser, Copy Download Link
// and Request Files…, with the rules that enable them. Uploads and downloads become jobs of the transfer
// queue; links are made off the main thread and copied one per line. Each command captures the shown
// folder, the provider and the selection when it starts, so navigating while a panel or question is open
// changes nothing. Main thread only.
class PaneServerActions final : public QObject, public PaneCommandSet {
    Q_OBJECT
public:
    using Services = PaneServerActionServices;

    static inline const QString registrationName = QStringLiteral("serverActions");

    explicit PaneServerActions(PaneCommandHost& host, Services services = {});

    // Gives every pane made from now on these commands.
    static void registerCommandSet(Services services = {});

    [[nodiscard]] static const QStringList& commandIDs();
    bool handles(const QString& id) const override;
    bool isEnabled(const QString& id) const override;
    void perform(const Command& command) override;
    // Upload… on a server's folder menu and Request Files… where its rule holds; Download To… for a
    // selection; Copy Web URL, Copy Download Link and Open in Browser among the copy entries where they can
    // run.
    [[nodiscard]] QList<ContextMenuEntry> contextMenuEntries() const override;

    // The enabling rules.
    [[nodiscard]] bool canUploadHere() const;
    [[nodiscard]] bool canDownloadSelection() const;
    [[nodiscard]] bool canRequestFiles() const;
    [[nodiscard]] bool canOpenWebURL() const;
    // The selected files of an S3 pane, in selection order; none elsewhere.
    [[nodiscard]] QList<FileItem> downloadLinkItems() const;
    // The shown folder's name in prompts: the provider's name at its root.
    [[nodiscard]] QString shownFolderName() const;

    void upload();
    void downloadSelection();
    void copyWebURL();
    void openInBrowser();
    void copyDownloadLink(qint64 lifetimeSeconds);
    void requestFiles();

    // The public addresses of the selected items (or the shown folder), in path order; done runs later on
    // the main thread (S3 addresses are looked up off it).
    void webURLsForSelection(std::function<void(QList<QUrl>)> done);

    // The texts of the commands' panels and alerts.
    [[nodiscard]] static QString downloadMessage(const QList<FileItem>& items);
    // The warning for links that stop working before the lifetime asked for; none when they don't.
    [[nodiscard]] static std::optional<Sheets::Alert>
    earlyExpiryWarning(const QList<QDateTime>& expiries, qint64 lifetimeSeconds, const QDateTime& now);
    [[nodiscard]] static Sheets::Alert uploadLinkAlert(const QString& folderName, const QDateTime& expiry);
    // An expiry as the user's locale writes it: the abbreviated date and the short time.
    [[nodiscard]] static QString expiryText(const QDateTime& date);

    // The "Copy Download Link" submenu: one item per lifetime, sending copyDownloadLink with the seconds as
    // its tag to the focused pane. Owned by the caller.
    [[nodiscard]] static QMenu* makeDownloadLinkMenu();

    // The most addresses Open in Browser opens at once.
    static constexpr int maximumOpenedURLs = 10;

private:
    [[nodiscard]] bool isServerPane() const;
    [[nodiscard]] QStringList selectedPathsOrCurrentFolder() const;
    void copyLines(const QStringList& lines) const;
    void chooseLocalPaths(QWidget* window, const LocalPathPanel& panel,
                          std::function<void(std::optional<QStringList>)> done) const;
    [[nodiscard]] TransferQueue& queue() const;
    [[nodiscard]] SavedServerStore& servers() const;
    [[nodiscard]] QDateTime now() const;

    PaneCommandHost& m_host;
    Services m_services;
};

} // namespace Pallesk
