#pragma once

#include "Jobs.h"
#include "PaneDisplayState.h"

#include <QString>
#include <QTimer>

#include <exception>
#include <functional>
#include <optional>

namespace Pallesk {

class PaneController;

// The pane's status line and the overlay over its rows. The status line shows the overlay's message, else
// the message of a pull or push the pane runs, else that of other work it runs, else a status notice, else
// the usual counts and free space (or "read-only"), with the Git branch capsule unless a progress message
// stands alone. The overlay names a load after 0.25 s, a long listing's count, a connection being made and
// its failure. Free space is read off the main thread after every listing and every three seconds while the
// pane is on screen. Main thread only; it announces its changes through the pane's signals.
class PaneStatusLine {
public:
    // How long a load runs before the overlay names it, and how often free space is refreshed.
    static constexpr int loadingIndicatorDelayMilliseconds = 250;
    static constexpr int availableSpaceIntervalMilliseconds = 3000;

    explicit PaneStatusLine(PaneController& pane);

    [[nodiscard]] const PaneStatus& status() const { return m_status; }
    void update();
    // A status text of the pane's own work ("Receiving 3 items…"); the next status update replaces it.
    void showText(const QString& text);
    // A status text about work the pane's files went through elsewhere ("Saved “a.txt” to …"): it stays
    // through reloads of the shown folder and free-space updates, and gives way to the overlay's message,
    // the next text or notice, a selection change and a move to another folder (clearNotice).
    void showNotice(const QString& text);
    void clearNotice() { m_notice.reset(); }
    // The message of work the pane runs until it ends ("Compressing “a.txt”… · Esc to cancel").
    void setRunningTaskMessage(std::optional<QString> message);
    [[nodiscard]] const std::optional<QString>& runningTaskMessage() const { return m_runningTaskMessage; }
    // An error shown in place of the status (red) until the next update.
    void showError(const std::exception_ptr& error);
    // The Git status changed: only the capsule follows, a text the line shows (a report, an error) stays.
    void gitStatusDidChange();
    [[nodiscard]] QString selectionStatusText() const;
    [[nodiscard]] QString readOnlyExplanation() const;

    // The overlay and its message, which the status line shows too.
    [[nodiscard]] const PaneOverlay& overlay() const { return m_overlay; }
    [[nodiscard]] const std::optional<QString>& progressMessage() const { return m_progressMessage; }
    void showOverlay(PaneOverlay overlay);
    void hideOverlay();
    // The overlay hid itself (its OK button); clears the message it showed.
    void overlayDidHide();
    [[nodiscard]] const std::optional<QString>& connectingServerName() const
    {
        return m_connectingServerName;
    }
    void showConnecting(const QString& serverName, std::function<void()> cancel);
    void showConnectionFailure(const QString& serverName, const std::exception_ptr& error,
                               std::function<void()> retry);

    // A navigation's load of path: named by the overlay after loadingIndicatorDelayMilliseconds (the path
    // control shows it meanwhile unless the load opens another provider); a long listing's count.
    void startLoadingIndicator(const QString& path, bool providerChanges);
    void stopLoadingIndicator();
    void showListingCount(const QString& text);
    [[nodiscard]] const std::optional<QString>& loadingFolderPath() const { return m_loadingFolderPath; }

    // Free space and whether the shown folder's volume is read-only.
    [[nodiscard]] std::optional<qint64> availableSpaceInBytes() const { return m_availableSpaceInBytes; }
    [[nodiscard]] bool isReadOnly() const { return m_isReadOnly; }
    [[nodiscard]] const std::optional<QString>& readOnlyFormatName() const { return m_readOnlyFormatName; }
    void refreshAvailableSpace();
    void startAvailableSpaceTimer() { m_availableSpaceTimer.start(); }
    void availableSpaceTimerDidFire();
    // The pane opens another provider: what was known of its volume goes.
    void forgetVolume();
    // The format of the local volume holding path ("NTFS"), or nothing. Blocking: reads the mount table.
    [[nodiscard]] static std::optional<QString> volumeFormatName(const QString& path);

    // Ends the overlay, the loading indicator and the free-space reads (the pane is torn down).
    void stop();

private:
    void clearProgressMessage();

    PaneController& m_pane;
    PaneStatus m_status;
    std::optional<QString> m_notice;
    std::optional<QString> m_runningTaskMessage;
    std::optional<QString> m_progressMessage;
    std::optional<QString> m_connectingServerName;
    PaneOverlay m_overlay;
    // A text shown by showText stands until the next status of the pane's own; the timed free-space
    // refresh keeps its answer for that status instead of replacing the text early.
    bool m_showsText = false;

    QTimer m_loadingIndicatorTimer;
    std::function<void()> m_loadingIndicatorFire;
    std::optional<QString> m_loadingFolderPath;

    std::optional<qint64> m_availableSpaceInBytes;
    bool m_isReadOnly = false;
    std::optional<QString> m_readOnlyFormatName;
    std::optional<JobHandle> m_availableSpaceTask;
    quint64 m_availableSpaceGeneration = 0;
    QTimer m_availableSpaceTimer;
};

} // namespace Pallesk
