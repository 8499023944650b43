#pragma once

#include "FileChecksums.h"
#include "FileItem.h"
#include "FileSystemProvider.h"
#include "Jobs.h"

#include <QDateTime>
#include <QMap>
#include <QWidget>

#include <optional>

class QProgressBar;
class QVBoxLayout;

namespace Pallesk {

// The inspector's "Checksums" section for one file: MD5, SHA-1 and SHA-256 from one read through the file's
// provider. Small regular files of this computer are hashed at once (a link by the size of what it leads to,
// looked up on a worker); others wait for Calculate. A device, pipe or socket of this computer, or a link to
// one, is never read (the checksum service's rule): the section says why it has no checksum, also when
// Calculate finds one. Results are
// kept for the whole process by the file's provider, path, size and date, and compared with a checksum on
// the clipboard. Main thread only.
class ChecksumsSectionView : public QWidget {
    Q_OBJECT
public:
    enum class State { calculate, computing, results, error, refused };

    ChecksumsSectionView(FileItem item, FileSystemProviderPtr provider, int rowLabelWidth = 64,
                         QWidget* parent = nullptr);
    ~ChecksumsSectionView() override;

    [[nodiscard]] State state() const { return m_state; }
    // The text of the note, error or clipboard row now shown (tests and accessibility).
    [[nodiscard]] QString messageText() const { return m_messageText; }
    [[nodiscard]] QProgressBar* progressBar() const { return m_progressBar; }

    void calculate();
    void stop();

    // Largest file of this computer hashed without asking.
    static constexpr qint64 automaticLimit = 100'000'000;
    // Whether the cache holds the item's checksums (tests).
    [[nodiscard]] static bool isCached(const FileItem& item, const FileSystemProvider& provider);

private:
    struct Key {
        QString providerID;
        QString path;
        std::optional<qint64> sizeInBytes;
        std::optional<QDateTime> modifiedAt;
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& key, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, key.providerID, key.path, key.sizeInBytes.has_value(),
                              key.sizeInBytes.value_or(0), key.modifiedAt.has_value(),
                              key.modifiedAt ? key.modifiedAt->toMSecsSinceEpoch() : 0);
        }
    };
    using Checksums = QMap<FileChecksum::Algorithm, QString>;
    // A calculation's answer: the checksums, or what kind of special file refused it.
    struct Outcome {
        Checksums checksums;
        std::optional<FileChecksum::NonFileKind> refusal;
    };
    static QHash<Key, Checksums>& cache();
    [[nodiscard]] static Key keyOf(const FileItem& item, const FileSystemProvider& provider);
    // A file with neither size nor date could never show a change: its results are not kept.
    [[nodiscard]] static bool isCacheable(const Key& key);

    void setContent(QWidget* content);
    void showCalculate();
    void showComputing();
    void showResults(const Checksums& checksums);
    void showError(const QString& description);
    void showRefusal(FileChecksum::NonFileKind special);
    void examineLinkTarget();
    bool event(QEvent* event) override;
    void cancelJob();

    FileItem m_item;
    FileSystemProviderPtr m_provider;
    int m_rowLabelWidth;
    QVBoxLayout* m_contentLayout = nullptr;
    QWidget* m_content = nullptr;
    QProgressBar* m_progressBar = nullptr;
    std::optional<JobHandle> m_job;
    int m_generation = 0;
    State m_state = State::calculate;
    QString m_messageText;
};

} // namespace Pallesk
