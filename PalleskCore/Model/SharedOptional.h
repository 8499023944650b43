#pragma once

#include <QHashFunctions>

#include <atomic>
#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>

namespace Pallesk {

// An optional value for fields that are mostly absent: one pointer wide, the value (when present) kept in a
// box that copies share. It reads and assigns like std::optional<T>, into which it converts; the value is
// never changed in place (assigning makes a new box), so a shared box stays as every holder saw it.
template <class T> class SharedOptional {
public:
    using value_type = T;

    SharedOptional() noexcept = default;
    SharedOptional(std::nullopt_t) noexcept {}
    SharedOptional(const std::optional<T>& value) : m_box(value ? new Box{{1}, *value} : nullptr) {}
    SharedOptional(std::optional<T>&& value) : m_box(value ? new Box{{1}, std::move(*value)} : nullptr) {}
    // The constraint keeps copies and moves away from it (clang-tidy's check reads only enable_if).
    template <class U = T>
    requires(std::constructible_from<T, U&&> && !std::same_as<std::remove_cvref_t<U>, SharedOptional> &&
             !std::same_as<std::remove_cvref_t<U>, std::optional<T>> &&
             !std::same_as<std::remove_cvref_t<U>, std::nullopt_t>)
        SharedOptional(U&& value) // NOLINT(bugprone-forwarding-reference-overload)
        : m_box(new Box{{1}, T(std::forward<U>(value))})
    {}
    SharedOptional(const SharedOptional& other) noexcept : m_box(other.m_box)
    {
        if (m_box)
            m_box->references.fetch_add(1, std::memory_order_relaxed);
    }
    SharedOptional(SharedOptional&& other) noexcept : m_box(std::exchange(other.m_box, nullptr)) {}
    ~SharedOptional() { release(); }

    SharedOptional& operator=(SharedOptional other) noexcept
    {
        std::swap(m_box, other.m_box);
        return *this;
    }

    [[nodiscard]] bool has_value() const noexcept { return m_box != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }
    [[nodiscard]] const T& operator*() const { return m_box->value; }
    [[nodiscard]] const T* operator->() const { return &m_box->value; }
    [[nodiscard]] const T& value() const
    {
        if (!m_box)
            throw std::bad_optional_access();
        return m_box->value;
    }
    template <class U> [[nodiscard]] T value_or(U&& fallback) const
    {
        return m_box ? m_box->value : T(std::forward<U>(fallback));
    }
    void reset() noexcept { SharedOptional().swap(*this); }
    void swap(SharedOptional& other) noexcept { std::swap(m_box, other.m_box); }

    operator std::optional<T>() const { return m_box ? std::optional<T>(m_box->value) : std::nullopt; }

    friend bool operator==(const SharedOptional& a, const SharedOptional& b)
    {
        if (!a || !b)
            return !a && !b;
        return a.m_box == b.m_box || *a == *b;
    }
    friend bool operator==(const SharedOptional& a, std::nullopt_t) noexcept { return !a; }
    friend bool operator==(const SharedOptional& a, const std::optional<T>& b)
    {
        return a ? b && *a == *b : !b;
    }
    template <class U>
    requires(!std::same_as<U, SharedOptional> && !std::same_as<U, std::optional<T>> &&
             !std::same_as<U, std::nullopt_t> && std::equality_comparable_with<T, U>) friend bool
    operator==(const SharedOptional& a, const U& b)
    {
        return a && *a == b;
    }

private:
    struct Box {
        std::atomic<int> references;
        T value;
    };

    void release() noexcept
    {
        if (m_box && m_box->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete m_box;
        m_box = nullptr;
    }

    Box* m_box = nullptr;
};

} // namespace Pallesk
