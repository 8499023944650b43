#pragma once

#include "FileItem.h"
#include "FileSystemProvider.h"
#include "FileVersioning.h"
#include "Jobs.h"

#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace Pallesk {

// The inspector's "Versions" section for one file of an object store: the file's stored versions with their
// dates and sizes (ten at most, then a line counting the older ones), "Current" and "Deleted" markers, and a
// Restore button on every earlier version, which copies that version over the current one at once. It loads
// its list itself and stays hidden unless the file has at least two versions. Main thread only.
class S3VersionsSectionView : public QWidget {
    Q_OBJECT
public:
    // The provider keeps versions (FileVersioning).
    S3VersionsSectionView(FileItem item, FileSystemProviderPtr provider, QWidget* parent = nullptr);
    ~S3VersionsSectionView() override;

    // A section for a file of a provider that keeps versions; none for folders (buckets too) and for other
    // providers.
    [[nodiscard]] static std::unique_ptr<S3VersionsSectionView>
    makeIfApplicable(const FileItem& item, const FileSystemProviderPtr& provider);

    // Lists the versions on a worker and shows them; a failure shows an empty list (the section hides).
    void load();
    // Rebuilds the rows from versions.
    void show(const QList<FileVersion>& versions);
    // The action of the Restore button of the row at index; stale indexes and a second restore while one
    // runs do nothing.
    void restoreVersion(int index);

    [[nodiscard]] const QList<FileVersion>& versions() const { return m_versions; }
    [[nodiscard]] QWidget* contentStack() const { return m_contentStack; }
    // The texts of the content's labels, top to bottom and row by row (tests and accessibility checks).
    [[nodiscard]] QStringList contentTexts() const;
    [[nodiscard]] QList<QPushButton*> restoreButtons() const;

    [[nodiscard]] static QString dateText(const std::optional<QDateTime>& date);

protected:
    void changeEvent(QEvent* event) override;

private:
    void clearContent();

    FileItem m_item;
    FileSystemProviderPtr m_provider;
    std::shared_ptr<FileVersioning> m_versioning;
    QWidget* m_contentStack = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QList<FileVersion> m_versions;
    std::optional<JobHandle> m_loadTask;
    bool m_restoring = false;
};

} // namespace Pallesk
