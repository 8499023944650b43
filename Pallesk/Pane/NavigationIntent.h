#pragma once

#include "FileSystemProvider.h"

namespace Pallesk {

// How a pane reaches a folder. Only open carries a value: the provider that replaces the pane's own.
class NavigationIntent {
public:
    enum class Kind { open, visit, back, forward, reload, liveRefresh };

    [[nodiscard]] static NavigationIntent open(FileSystemProviderPtr provider) { return {Kind::open, std::move(provider)}; }
    [[nodiscard]] static NavigationIntent visit() { return {Kind::visit, nullptr}; }
    [[nodiscard]] static NavigationIntent back() { return {Kind::back, nullptr}; }
    [[nodiscard]] static NavigationIntent forward() { return {Kind::forward, nullptr}; }
    [[nodiscard]] static NavigationIntent reload() { return {Kind::reload, nullptr}; }
    [[nodiscard]] static NavigationIntent liveRefresh() { return {Kind::liveRefresh, nullptr}; }

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The provider of open; null for every other intent.
    [[nodiscard]] const FileSystemProviderPtr& provider() const { return m_provider; }
    // reload and liveRefresh list the shown folder again and keep filter, search and history.
    [[nodiscard]] bool isRefresh() const { return m_kind == Kind::reload || m_kind == Kind::liveRefresh; }
    // visit, back and forward move through the history of the same provider.
    [[nodiscard]] bool isHistoryMove() const
    {
        return m_kind == Kind::visit || m_kind == Kind::back || m_kind == Kind::forward;
    }

private:
    NavigationIntent(Kind kind, FileSystemProviderPtr provider) : m_kind(kind), m_provider(std::move(provider)) {}

    Kind m_kind;
    FileSystemProviderPtr m_provider;
};

} // namespace Pallesk
