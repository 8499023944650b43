/*
 * Carries a listing's item count to a counter through a thread-local pointer, which a Scope sets
 * and a Reporter copies so that another thread, where that pointer is a different one, reaches the
 * same counter.
 */
#include "ListingProgress.h"

#include <QLocale>

namespace Pallesk {

namespace {

thread_local ListingProgress::Counter* currentCounter = nullptr;

} // namespace

// The previous pointer is saved before the body replaces it, so nested scopes must end in reverse
// order.
ListingProgress::Scope::Scope(std::shared_ptr<Counter> counter)
    : m_counter(std::move(counter)), m_previous(currentCounter)
{
    currentCounter = m_counter.get();
}

ListingProgress::Scope::~Scope()
{
    currentCounter = m_previous;
}

void ListingProgress::report(qint64 itemsSoFar)
{
    // Relaxed is enough: the count stands alone and announces no other data.
    if (currentCounter)
        currentCounter->store(itemsSoFar, std::memory_order_relaxed);
}

void ListingProgress::Reporter::report(qint64 itemsSoFar) const
{
    if (m_counter)
        m_counter->store(itemsSoFar, std::memory_order_relaxed);
}

ListingProgress::Reporter ListingProgress::reporter()
{
    return Reporter(currentCounter);
}

QString ListingProgress::tooManyItemsReason(qint64 limit)
{
    return QStringLiteral("It holds more than %1 items, more than Pallesk lists in one folder.")
        .arg(QLocale().toString(limit));
}

FileSystemProviderError ListingProgress::tooManyItems(const QString& folderPath, qint64 limit)
{
    return FileSystemProviderError::operationFailed(folderPath, tooManyItemsReason(limit));
}

} // namespace Pallesk
