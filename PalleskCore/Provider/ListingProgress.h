#pragma once

#include "FileSystemProviderError.h"

#include <QString>

#include <atomic>
#include <memory>

namespace Pallesk {

// How far the folder listing running on this thread has come, for whoever shows it while it runs (the
// pane's "Listing… 120,000 items"). The caller of contentsOfFolder installs a Scope with a counter of its
// own and reads the counter from another thread; a provider that gathers a listing in steps (pages of a
// server) reports the items it holds so far after each step. Without a scope, a report does nothing.
class ListingProgress {
public:
    using Counter = std::atomic<qint64>;

    // Makes counter the current thread's for the scope's lifetime, restoring the previous one after.
    class Scope {
    public:
        explicit Scope(std::shared_ptr<Counter> counter);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<Counter> m_counter;
        Counter* m_previous;
    };

    // The items the listing holds so far.
    static void report(qint64 itemsSoFar);

    // Reports into the counter of the thread that made it, from any thread that works for that listing
    // while the listing waits for it (a request run on a thread of its own). Made without a scope, it does
    // nothing; it must not outlive the scope.
    class Reporter {
    public:
        void report(qint64 itemsSoFar) const;

    private:
        friend class ListingProgress;
        explicit Reporter(Counter* counter) : m_counter(counter) {}
        Counter* m_counter;
    };
    [[nodiscard]] static Reporter reporter();

    // The most items one folder listing gathers: past them a listing ends with operationFailed and
    // tooManyItemsReason, so that a folder whose listing never ends (a server that keeps sending new keys)
    // cannot take all memory.
    static constexpr qint64 mostItems = 5'000'000;
    // The bytes a listing's answer may hold for each item it may list: 2 KiB, far above what a server sends
    // for an item of a long name (an FTP line or a WebDAV response of a few hundred bytes). Past that many
    // bytes an answer that never ends stops even when it names no usable item (lines that never end, names
    // that are refused, the same entry again).
    static constexpr qint64 answerBytesPerItem = 2048;
    // "It holds more than 5,000,000 items, more than Pallesk lists in one folder."
    [[nodiscard]] static QString tooManyItemsReason(qint64 limit = mostItems);
    // The failure of a listing of the folder that went past limit: operationFailed with tooManyItemsReason.
    [[nodiscard]] static FileSystemProviderError tooManyItems(const QString& folderPath,
                                                              qint64 limit = mostItems);
};

} // namespace Pallesk
