#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Pallesk {

// Hooks that other parts of the program add to an object that must not name them (a command set's
// handlers on a pane), called in the order they were added. Each addition lasts as long as the
// Registration it answers; a registration that outlives its list removes nothing. Main thread only.
template <typename Signature> class HookList {
public:
    using Hook = std::function<Signature>;

private:
    struct Entry {
        quint64 id;
        Hook hook;
    };
    using Entries = std::vector<Entry>;

public:
    class Registration {
    public:
        Registration() = default;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        Registration(Registration&& other) noexcept
            : m_entries(std::move(other.m_entries)), m_id(std::exchange(other.m_id, 0))
        {}
        Registration& operator=(Registration&& other) noexcept
        {
            if (this != &other) {
                reset();
                m_entries = std::move(other.m_entries);
                m_id = std::exchange(other.m_id, 0);
            }
            return *this;
        }
        ~Registration() { reset(); }

        // Takes the hook out of its list (nothing when the list is gone).
        void reset()
        {
            if (const auto entries = m_entries.lock())
                std::erase_if(*entries, [this](const Entry& entry) { return entry.id == m_id; });
            m_entries.reset();
            m_id = 0;
        }

    private:
        friend class HookList;
        Registration(std::weak_ptr<Entries> entries, quint64 id) : m_entries(std::move(entries)), m_id(id) {}

        std::weak_ptr<Entries> m_entries;
        quint64 m_id = 0;
    };

    [[nodiscard]] Registration add(Hook hook)
    {
        const quint64 id = ++m_lastID;
        m_entries->push_back(Entry{id, std::move(hook)});
        return Registration(m_entries, id);
    }

    [[nodiscard]] bool isEmpty() const { return m_entries->empty(); }

    // The hooks in the order they were added, as they stand when called (a hook may add or remove
    // others: those take effect from the next call).
    [[nodiscard]] std::vector<Hook> hooks() const
    {
        std::vector<Hook> hooks;
        hooks.reserve(m_entries->size());
        for (const auto& entry : *m_entries)
            hooks.push_back(entry.hook);
        return hooks;
    }

private:
    std::shared_ptr<Entries> m_entries = std::make_shared<Entries>();
    quint64 m_lastID = 0;
};

} // namespace Pallesk
