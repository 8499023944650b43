#pragma once

#include <QList>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

namespace Pallesk {

// Counts the promised files of one drop as their readers report them, and calls onComplete once, when every
// expected file has arrived or failed. Main thread only.
class PromisedFileCollector {
public:
    using Completion =
        std::function<void(const QStringList& receivedPaths, const QList<std::exception_ptr>& errors)>;

    PromisedFileCollector(int expectedCount, Completion onComplete);

    // Adds what is given and completes the collector when the count is reached.
    void record(const std::optional<QString>& path, std::exception_ptr error);

    [[nodiscard]] int expectedCount() const { return m_expectedCount; }
    [[nodiscard]] const QStringList& receivedPaths() const { return m_receivedPaths; }
    [[nodiscard]] const QList<std::exception_ptr>& errors() const { return m_errors; }
    [[nodiscard]] bool isComplete() const
    {
        return m_receivedPaths.size() + m_errors.size() >= m_expectedCount;
    }

private:
    int m_expectedCount;
    Completion m_onComplete;
    QStringList m_receivedPaths;
    QList<std::exception_ptr> m_errors;
};

} // namespace Pallesk
