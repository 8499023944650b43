#pragma once

#include "Error.h"

#include <exception>
#include <type_traits>
#include <utility>
#include <variant>

namespace Pallesk {

// The one ending of a job: its value or the exception it threw.
template <class T> class JobResult {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    static JobResult success(Value value) { return JobResult(std::move(value)); }
    static JobResult failure(std::exception_ptr error) { return JobResult(std::move(error)); }

    [[nodiscard]] bool hasValue() const { return m_content.index() == 0; }
    [[nodiscard]] bool isCancelled() const { return !hasValue() && Pallesk::isCancellation(error()); }
    [[nodiscard]] std::exception_ptr error() const
    {
        return hasValue() ? std::exception_ptr() : std::get<1>(m_content);
    }

    // The value, or the job's exception rethrown.
    Value& get()
    {
        if (!hasValue())
            std::rethrow_exception(std::get<1>(m_content));
        return std::get<0>(m_content);
    }

    // The user-facing text of the failure; empty for a value or a cancellation.
    [[nodiscard]] QString errorText() const
    {
        if (hasValue() || isCancelled())
            return {};
        return errorDescription(error());
    }

private:
    explicit JobResult(Value value) : m_content(std::in_place_index<0>, std::move(value)) {}
    explicit JobResult(std::exception_ptr error) : m_content(std::in_place_index<1>, std::move(error)) {}

    std::variant<Value, std::exception_ptr> m_content;
};

} // namespace Pallesk
