#pragma once

#include "FileSystemProviderError.h"
#include "FileVersioning.h"
#include "InspectorViewController.h"
#include "LocalFileSystemProvider.h"
#include "PrivateHome.h"
#include "QtPrinters.h"

#include <QSignalSpy>
#include <QStringList>

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

namespace Pallesk::Testing {

// This computer's provider, counting its details lookups; it can be told to fail them.
class CountingLocalProvider : public LocalFileSystemProvider {
public:
    CountingLocalProvider() : LocalFileSystemProvider(QStringLiteral("local")) {}
    FileDetails details(const QString& path) override;

    std::atomic<int> detailsCalls = 0;
    std::atomic<bool> failsDetails = false;
    std::atomic<bool> listsObjects = false;
    [[nodiscard]] bool listsManagedObjects() const override { return listsObjects; }
};

// A source that is not this computer, serving one text file and counting every read of its contents.
class RemoteFilesProvider : public LocalFileSystemProvider, public FileVersioning {
public:
    explicit RemoteFilesProvider(bool keepsVersions = false)
        : LocalFileSystemProvider(QStringLiteral("remote")), m_keepsVersions(keepsVersions)
    {}
    [[nodiscard]] bool isLocal() const override { return false; }
    [[nodiscard]] QString displayName() const override { return QStringLiteral("Server"); }
    FileChunkStream readContents(const QString& path) override;
    QList<FileVersion> versions(const QString& path) override;
    void restoreVersion(const FileVersion&, const QString&) override {}

    std::atomic<int> reads = 0;

private:
    bool m_keepsVersions;
};

// An inspector in a visible window of 280 × 600 with a private home; the test's services.
class InspectorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows the items of the folder (paths in it) and waits for the result.
    void inspect(const QStringList& paths, const FileSystemProviderPtr& provider = nullptr);
    // The same, then waits for the preview's content.
    void inspectAndWaitForPreview(const QStringList& paths);
    void inspectFolder(const QString& folder, const FileSystemProviderPtr& provider = nullptr);
    [[nodiscard]] FileItem itemAt(const QString& path, const FileSystemProviderPtr& provider = nullptr) const;
    // Waits until condition holds (30 s at most).
    bool waitFor(const std::function<bool()>& condition, int milliseconds = 30000);
    // Waits until what the selection started on the pool (details, previews, sections, facts) has ended and
    // landed, and what it queued has run: the moment after which a preview, a read or a section that must
    // not come would have come. Whether it came to that.
    [[nodiscard]] bool settle();

    // The titles of the section views, in order (the object name of views without one).
    [[nodiscard]] QStringList sectionTitles() const;
    // The value of the row with that label in the section with that title; absent without one.
    [[nodiscard]] std::optional<QString> rowValue(const QString& section, const QString& label) const;
    [[nodiscard]] QStringList rowLabels(const QString& section) const;
    [[nodiscard]] QString noteText() const;

    virtual InspectorViewController::Services services();

    PrivateHome home;
    TemporaryFolder folder;
    std::shared_ptr<CountingLocalProvider> provider = std::make_shared<CountingLocalProvider>();
    std::unique_ptr<QWidget> window;
    InspectorViewController* inspector = nullptr;
};

} // namespace Pallesk::Testing
