#pragma once

#include "FolderIndexContents.h"
#include "Jobs.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace Pallesk {

// The quick-open palette's search for folders anywhere on this computer by name. start() waits until the text
// has rested for 0.15 s (each start replaces the previous one), then asks the folder index, on a worker, for
// the folders whose names contain every word of the text (split at white space, letter case and diacritics
// folded, every character literal), and hands back at most 500 paths on the main thread. The closure is
// called at most once per start, and never after stop(), after a later start, or when the text holds no
// word. Keeps no results and no live updates. Lives on the main thread.
class SpotlightFolderSearch : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype resultLimit = 500;
    static constexpr std::chrono::milliseconds startDelay{150};

    using ResultHandler = std::function<void(const QStringList& paths)>;

    explicit SpotlightFolderSearch(std::shared_ptr<FolderIndexContents> index, QObject* parent = nullptr);
    ~SpotlightFolderSearch() override;

    void start(const QString& text, ResultHandler onResults);
    void stop();

    // The text's words: its pieces between white-space characters, empty ones dropped, case kept.
    [[nodiscard]] static QStringList words(const QString& text);

private:
    void runQuery();

    std::shared_ptr<FolderIndexContents> m_index;
    QTimer m_delay;
    QStringList m_words;
    ResultHandler m_onResults;
    JobHandle m_query;
    quint64 m_generation = 0;
};

} // namespace Pallesk
