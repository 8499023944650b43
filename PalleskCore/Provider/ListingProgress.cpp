#include "ListingProgress.h"

#include <QLocale>

namespace Pallesk {

namespace {

thread_local ListingProgress::Counter* currentCounter = nullptr;

} // namespace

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
    if (currentCounter)
        currentCounter->store(itemsSoFar, std::memory_order_relaxed);
}

QString ListingProgress::tooManyItemsReason(qint64 limit)
{
    return QStringLiteral("It holds more than %1 items, more than Pallesk lists in one folder.")
        .arg(QLocale().toString(limit));
}

} // namespace Pallesk
