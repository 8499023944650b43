/*
 * Puts successes and failures into one count and hands both lists to the stored callback when
 * their sum reaches the expected number.
 */
#include "PromisedFileCollector.h"

namespace Pallesk {

PromisedFileCollector::PromisedFileCollector(int expectedCount, Completion onComplete)
    : m_expectedCount(expectedCount), m_onComplete(std::move(onComplete))
{}

void PromisedFileCollector::record(const std::optional<QString>& path, std::exception_ptr error)
{
    if (path)
        m_receivedPaths << *path;
    if (error)
        m_errors << error;
    if (m_receivedPaths.size() + m_errors.size() == m_expectedCount && m_onComplete) {
        // Taken out and cleared before the call, so a record made from inside the callback cannot
        // run it twice.
        auto completion = std::move(m_onComplete);
        m_onComplete = nullptr;
        completion(m_receivedPaths, m_errors);
    }
}

} // namespace Pallesk
