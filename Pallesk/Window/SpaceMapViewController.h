#pragma once

#include "FileSystemProvider.h"
#include "FolderSizes.h"
#include "Jobs.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QToolButton;

namespace Pallesk {

class FolderSizeScanner;
struct Notification;
class SpaceMapBlocksView;

// The space map of the inspector: the inspected pane's folder measured and drawn as blocks (largest first),
// with a running summary, a spinner, Measure Again and the usage of the folder's volume. Folders on this
// computer are measured by one scanner shared by every map (its sizes stay fresh for half an hour), its
// stream pulled on a thread of its own; a provider that reports folder sizes itself is asked on a worker;
// any other folder shows a message. Each measurement reaches the view only while it belongs to the current
// generation: a new show(), Measure Again and stopMeasuring() drop the running stream, which stops the scan.
// The sizes of the folder's subfolders go to onFolderSizesChange after every measurement.
//
// A file-system change of this computer makes the scanner forget the changed folders and measures again
// when one of them is the shown folder, above it or inside it (whole path components are compared); a change
// of the reporting provider measures its folder again.
class SpaceMapViewController : public QWidget {
    Q_OBJECT
public:
    explicit SpaceMapViewController(QWidget* parent = nullptr);
    ~SpaceMapViewController() override;

    std::function<void(const QString& path)> onSelect;
    std::function<void(const QString& path)> onOpen;
    // Folder sizes in bytes by path; empty when measuring stops.
    std::function<void(const QHash<QString, qint64>& sizes)> onFolderSizesChange;

    using QWidget::show;
    // Shows the folder of the pane and highlights the selected paths; measures unless the same folder of the
    // same source is already shown.
    void show(const QString& folderPath, const FileSystemProviderPtr& provider,
              const QSet<QString>& selectedPaths);
    // Cancels the running measurement, forgets the folder and reports empty sizes.
    void stopMeasuring();
    // Measures the shown folder again, the scanner's cache of it forgotten first.
    void measureAgain();

    [[nodiscard]] bool isMeasuring() const { return m_measuring; }
    [[nodiscard]] const std::optional<QString>& folderPath() const { return m_folderPath; }

    // The one scanner of every space map.
    static FolderSizeScanner& sharedScanner();

    // Whether path is changed, or lies above or below it, by whole path components.
    [[nodiscard]] static bool isRelated(const QString& path, const QString& changed);

    // For tests and the window.
    [[nodiscard]] SpaceMapBlocksView* blocksView() const { return m_blocksView; }
    [[nodiscard]] QLabel* titleLabel() const { return m_titleLabel; }
    [[nodiscard]] QLabel* summaryLabel() const { return m_summaryLabel; }
    [[nodiscard]] QLabel* messageLabel() const { return m_messageLabel; }
    [[nodiscard]] QLabel* volumeLabel() const { return m_volumeLabel; }
    [[nodiscard]] QLabel* volumeUsageLabel() const { return m_volumeUsageLabel; }
    [[nodiscard]] QProgressBar* volumeBar() const { return m_volumeBar; }
    [[nodiscard]] QProgressBar* progressIndicator() const { return m_progressIndicator; }
    [[nodiscard]] QToolButton* measureAgainButton() const { return m_measureAgainButton; }
    [[nodiscard]] QWidget* contentStack() const { return m_contentStack; }

Q_SIGNALS:
    // After every measurement applied (tests wait for it).
    void measurementApplied(const Pallesk::FolderSizes& sizes);

private:
    void buildView();
    void cancelMeasuring();
    void measureThroughProvider();
    void measureLocally();
    void showContent(const QString& title);
    void showMessage(const QString& text);
    void setMeasuringState(bool measuring);
    void apply(const FolderSizes& sizes);
    void showVolumeUsage(const QString& folderPath);
    void fileSystemDidChange(const Notification& notification);

    SpaceMapBlocksView* m_blocksView;
    QLabel* m_titleLabel;
    QLabel* m_summaryLabel;
    QProgressBar* m_progressIndicator;
    QToolButton* m_measureAgainButton;
    QLabel* m_volumeLabel;
    QLabel* m_volumeUsageLabel;
    QProgressBar* m_volumeBar;
    QLabel* m_messageLabel;
    QWidget* m_contentStack;

    std::optional<QString> m_folderPath;
    FileSystemProviderPtr m_sizeReporter;
    JobHandle m_measureJob;
    JobHandle m_volumeJob;
    quint64 m_generation = 0;
    bool m_measuring = false;
};

} // namespace Pallesk
